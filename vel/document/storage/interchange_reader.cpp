// Reads a document from interchange XML.

#include <algorithm>
#include <boost/property_tree/detail/rapidxml.hpp>
#include <istream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "jnx/utilities/io.h"
#include "jnx/utilities/xml.h"
#include "jnx/utilities/xml_nesting.h"
#include "vel/document/storage/serializer.h"
#include "vel/document/storage/xml_nodes.h"

namespace tavex::vel::document {
namespace {

namespace rapidxml = boost::property_tree::detail::rapidxml;
using jnx::utilities::Io;
using jnx::utilities::Xml;
using Node = XmlNode;

// The attributes of one node, as they stand in the text. Of a repeated one the last counts.
class Attributes {
 public:
  // Throws `error` for an attribute that is not among the `known`.
  Attributes(const Node& node, std::initializer_list<std::string_view> known, const char* error)
      : node_(node) {
    for (auto* attribute = node.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute()) {
      if (std::find(known.begin(), known.end(), attribute->name()) == known.end()) {
        throw std::runtime_error(error);
      }
    }
  }

  // Null when absent.
  const char* find(const char* name) const {
    const auto* attribute = node_.first_attribute() ? node_.last_attribute(name) : nullptr;
    return attribute == nullptr ? nullptr : attribute->value();
  }

  std::string text(const char* name) const {
    const char* value = find(name);
    return value == nullptr ? "" : value;
  }

  int number(const char* name, int when_absent = 0) const {
    const char* value = find(name);
    return value == nullptr ? when_absent : Io::parseInt(value);
  }

 private:
  const Node& node_;
};

std::vector<const Node*> childrenOf(const Node& parent) {
  std::vector<const Node*> children;
  for (const Node* child = parent.first_node(); child != nullptr; child = child->next_sibling()) {
    children.push_back(child);
  }
  return children;
}

int readCell(const Node* cell) {
  const std::string name = getNodeName(cell);
  if (name == "Empt") return Table::kEmptyCell;
  if (name != "Col") {
    throw std::runtime_error("[05030] XML for document wrong (expected Empt or Col node)");
  }
  return Attributes(*cell, {"fi"}, "[05029] XML for document wrong (column attributes)")
      .number("fi", Table::kEmptyCell);
}

class Reader {
 public:
  Document read(const Node& root) {
    const Attributes attributes(
        root, {"npages", "version", "encrypted"},
        "[05019] Document deserialization: wrong arguments for <Document> node.");
    version_ = attributes.number("version", 1);
    encrypted_ = attributes.text("encrypted") == "true";

    next_list_ = root.first_node();
    for (const Node* page : takeList("Pages")) readPage(*page);
    if (version_ >= 2) {
      for (const Node* entry : takeList("Metadata")) readMetadata(*entry);
    }
    for (const Node* element : takeList("Elements")) readElement(*element);
    for (const Node* field : takeList("Fields")) readField(*field);
    for (const Node* table : takeList("Tables")) readTable(*table);
    document_.sortElements();
    return std::move(document_);
  }

 private:
  // The items of the next list, which may bear any names.
  std::vector<const Node*> takeList(const char* name) {
    const Node& list = checkNodeName(next_list_, name);
    next_list_ = list.next_sibling();
    return childrenOf(list);
  }

  std::wstring contentOf(const Node& node) const {
    const Node* content = node.first_node();
    return content == nullptr ? L"" : Xml::deXmlifyWEncrypted(content->value(), encrypted_);
  }

  void readPage(const Node& node) {
    const Attributes attributes(node, {"id", "wd", "ht", "im"},
                                "[05020] XML for document wrong (page attribues)");
    Page& page = document_.addPage(attributes.number("id"), attributes.number("wd"),
                                   attributes.number("ht"));
    if (version_ == 1) {
      page.setPageImageFileName(Xml::deXmlify(attributes.text("im")), 0);
      return;
    }
    for (const Node* child : childrenOf(node)) {
      const Attributes image(checkNodeName(child, "Img"), {"vs", "im"},
                             "[05021] XML for document wrong (page image file attribues)");
      page.setPageImageFileName(Xml::deXmlify(image.text("im")), image.number("vs"));
    }
  }

  void readMetadata(const Node& node) {
    const Attributes attributes(node, {"nm"}, "[05022] XML for document wrong (metadata)");
    document_.setMetadata(Xml::deXmlifyW(attributes.text("nm")), contentOf(node));
  }

  void readElement(const Node& node) {
    const Attributes attributes(node, {"id", "pg", "rt"},
                                "[05024] XML for document wrong (element attributes)");
    Rectangle rectangle;
    if (const char* text = attributes.find("rt"); text != nullptr && !rectangle.fromString(text)) {
      throw std::runtime_error("[05023] Error deserializing element rectangle");
    }
    const Element& element =
        document_.addElement(attributes.number("pg"), rectangle, contentOf(node));
    if (element.getId() != attributes.number("id")) {
      throw std::runtime_error("[05025] XML for document wrong (element id)");
    }
  }

  void readField(const Node& node) {
    const Attributes attributes(node, {"id", "pg", "rt", "lb", "cf"},
                                "[05026] XML for document wrong (field attributes)");
    Rectangle rectangle;
    if (!rectangle.fromString(attributes.text("rt"))) rectangle.clear();
    const float confidence = attributes.find("cf") ? Xml::deXmlifyFloat(attributes.text("cf")) : 1;
    const Field& field =
        document_.addField(attributes.number("pg"), rectangle,
                           Xml::deXmlifyW(attributes.text("lb")), contentOf(node), confidence);
    if (field.getId() != attributes.number("id")) {
      throw std::runtime_error("[05027] XML for document wrong (field id)");
    }
  }

  void readTable(const Node& node) {
    const Attributes attributes(node, {"nm", "rs", "cs"},
                                "[05028] XML for document wrong (table attributes)");
    Table& table = document_.addTable(Xml::deXmlifyW(attributes.text("nm")));
    for (const Node* row : childrenOf(node)) {
      Table::Row cells;
      for (const Node* cell : childrenOf(checkNodeName(row, "Row")))
        cells.push_back(readCell(cell));
      table.addRow(document_, cells);
    }
  }

  Document document_;
  const Node* next_list_ = nullptr;
  int version_ = 1;
  bool encrypted_ = false;
};

}  // namespace

Document Serializer::deserialize(char* text) {
  jnx::utilities::checkXmlNesting(text);
  // On the heap, as the tree carries 64 KB of node storage and Java's threads have small stacks.
  const auto tree = std::make_unique<rapidxml::xml_document<char>>();
  try {
    tree->parse<rapidxml::parse_trim_whitespace | rapidxml::parse_no_entity_translation>(text);
  } catch (const rapidxml::parse_error& error) {
    throw std::runtime_error(error.what());
  }
  return Reader().read(checkNodeName(tree->first_node(), "Document"));
}

Document Serializer::deserialize(std::istream& in) {
  in.unsetf(std::ios::skipws);
  if (!in.good()) throw std::runtime_error("[05018] Error reading document (deserialize)");
  std::string text(std::istreambuf_iterator<char>(in), {});
  return deserialize(text.data());
}

}  // namespace tavex::vel::document
