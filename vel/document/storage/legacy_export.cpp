// Writes the legacy XML export of a document, in ISO 8859-1.

#include <cstdint>
#include <fstream>

#include "vel/document/conversions.h"
#include "vel/document/document.h"
#include "vel/document/storage/xml_writer.h"

namespace tavex::vel::document {
namespace {

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// One byte for each character that the encoding has, a numeric reference for the others.
std::string escape(std::wstring_view text) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto code = static_cast<std::uint32_t>(text[i]);
    // Text from Java holds a character beyond U+FFFF as two surrogates, which XML cannot name.
    if (isHighSurrogate(code) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      code = 0x10000 + ((code & 0x3FF) << 10 | (text[++i] & 0x3FF));
    }
    escaped += code <= 0xFF ? valueText(std::string(1, static_cast<char>(code)))
                            : "&#" + std::to_string(code) + ';';
  }
  return escaped;
}

void writeField(XmlWriter& xml, const Field& field) {
  xml.leaf("Field",
           {{"id", field.getId()},
            {"page", field.getPageIndex()},
            {"rect", field.getRectangle().toString()},
            {"label", escape(field.getLabel())}},
           escape(field.getValue()));
}

void writeTable(XmlWriter& xml, const Table& table, const std::vector<Field>& fields) {
  xml.open("Table", {{"name", escape(table.getName())},
                     {"rows", table.getNumberOfRows()},
                     {"cols", table.getNumberOfColumns()}});
  for (const Table::Row& row : table.getRows()) {
    xml.open("Row");
    for (const int cell : row) {
      if (isPositionIn(cell, fields)) {
        writeField(xml, fields[cell]);
      } else {
        xml.empty("EmptyField").endLine();
      }
    }
    xml.close("Row");
  }
  xml.close("Table");
}

}  // namespace

void Document::writeXml(const std::string& path) const {
  std::ofstream file(path);
  XmlWriter xml(file, "iso-8859-1");
  xml.open("Document", {{"npages", std::ssize(pages_)}});

  xml.open("Pages");
  for (const Page& page : pages_) {
    xml.empty("Page", {{"index", page.getPageIndex()},
                       {"width", page.getWidth()},
                       {"height", page.getHeight()},
                       {"image", valueText(page.getPageImageFileName(0))}})
        .endLine();
  }
  xml.close("Pages");

  xml.open("Elements");
  for (const Element& element : elements_) {
    xml.leaf("Element",
             {{"id", element.getId()},
              {"page", element.getPageIndex()},
              {"rect", element.getRectangle().toString()}},
             escape(element.getToken()));
  }
  xml.close("Elements");

  xml.open("Fields");
  for (const Field& field : fields_) writeField(xml, field);
  xml.close("Fields");

  xml.open("Tables");
  for (const Table& table : tables_) writeTable(xml, table, fields_);
  xml.close("Tables");

  xml.close("Document");
}

}  // namespace tavex::vel::document
