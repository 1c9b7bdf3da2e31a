// Writes a document as interchange XML.

#include "vel/document/storage/serializer.h"
#include "vel/document/storage/xml_writer.h"

namespace tavex::vel::document {
namespace {

constexpr int kVersion = 2;

void writePages(XmlWriter& xml, const Document& document) {
  xml.open("Pages");
  for (const Page& page : document.getPages()) {
    // The reader recreates an unfilled slot from the ids of the pages behind it.
    if (page.isUnfilled()) continue;
    xml.start("Pag",
              {{"id", page.getPageIndex()}, {"wd", page.getWidth()}, {"ht", page.getHeight()}});
    const std::vector<std::string>& names = page.getPageImageFileNames();
    for (int version = 0; version < std::ssize(names); ++version) {
      if (names[version].empty()) continue;
      xml.empty("Img", {{"vs", version}, {"im", valueText(names[version])}});
    }
    xml.close("Pag");
  }
  xml.close("Pages");
}

void writeMetadata(XmlWriter& xml, const Document& document) {
  xml.open("Metadata");
  for (const auto& [key, value] : document.getAllMetadata()) {
    xml.leaf("Met", {{"nm", valueText(key)}}, valueText(value));
  }
  xml.close("Metadata");
}

void writeElements(XmlWriter& xml, const Document& document) {
  xml.open("Elements");
  for (const Element& element : document.getElements()) {
    xml.leaf("Elm",
             {{"id", element.getId()},
              {"pg", element.getPageIndex()},
              {"rt", element.getRectangle().toString()}},
             valueText(element.getToken()));
  }
  xml.close("Elements");
}

// Returns the id under which each field was written, kEmptyCell for those skipped.
std::vector<int> writeFields(XmlWriter& xml, const Document& document, bool valid_fields_only) {
  std::vector<int> written_ids;
  int next_id = 0;
  xml.open("Fields");
  for (const Field& field : document.getFields()) {
    if (valid_fields_only && !document.getIsFieldValid(field)) {
      written_ids.push_back(Table::kEmptyCell);
      continue;
    }
    xml.leaf("Fld",
             {{"id", next_id},
              {"pg", field.getPageIndex()},
              {"rt", field.getRectangle().toString()},
              {"lb", valueText(field.getLabel())},
              {"cf", valueText(field.getConfidence())}},
             valueText(field.getValue()));
    written_ids.push_back(next_id++);
  }
  xml.close("Fields");
  return written_ids;
}

void writeTables(XmlWriter& xml, const Document& document, const std::vector<int>& field_ids) {
  xml.open("Tables");
  for (Table table : document.getTables()) {
    table.remapCells(field_ids);
    xml.open("Tbl", {{"nm", valueText(table.getName())},
                     {"rs", table.getNumberOfRows()},
                     {"cs", table.getNumberOfColumns()}});
    for (const Table::Row& row : table.getRows()) {
      xml.open("Row");
      for (const int cell : row) {
        if (cell == Table::kEmptyCell) {
          xml.empty("Empt").endLine();
        } else {
          xml.leaf("Col", {{"fi", cell}}, "");
        }
      }
      xml.close("Row");
    }
    xml.close("Tbl");
  }
  xml.close("Tables");
}

}  // namespace

void Serializer::serialize(const Document& document, bool valid_fields_only, std::ostream& out) {
  XmlWriter xml(out, "utf-8");
  xml.open(
      "Document",
      {{"npages", std::ssize(document.getPages())}, {"version", kVersion}, {"encrypted", "false"}});
  writePages(xml, document);
  writeMetadata(xml, document);
  writeElements(xml, document);
  writeTables(xml, document, writeFields(xml, document, valid_fields_only));
  xml.close("Document");
  out.flush();
}

}  // namespace tavex::vel::document
