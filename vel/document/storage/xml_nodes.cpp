// Node checks of the XML readers.

#include "vel/document/storage/xml_nodes.h"

#include <stdexcept>
#include <string_view>

namespace tavex::vel::document {

namespace rapidxml = boost::property_tree::detail::rapidxml;

const NodeTexts kDocumentNodeTexts{"[05012] ", "[05013] ", "[05014] ",
                                   "'",        ".",        "XML for document wrong"};

const XmlNode& checkNodeName(const XmlNode* node, const char* name, const NodeTexts& texts) {
  const std::string expected = std::string("Expected node '") + name + "', but ";
  if (node == nullptr) {
    throw std::runtime_error(texts.missing + expected + "no node was available" + texts.end);
  }
  if (node->type() != rapidxml::node_element) {
    throw std::runtime_error(texts.notElement + expected + "the node was not of type element" +
                             texts.end);
  }
  if (std::string_view(node->name()) != name) {
    throw std::runtime_error(texts.otherName + expected + "got " + texts.foundQuote + node->name() +
                             "'" + texts.end);
  }
  return *node;
}

const XmlNode& checkNodeName(const XmlNode* node, const char* name) {
  return checkNodeName(node, name, kDocumentNodeTexts);
}

const char* getSingleAttributeValue(const XmlNode* node, const char* name, const NodeTexts& texts) {
  const auto* attribute = node != nullptr ? node->first_attribute() : nullptr;
  if (attribute == nullptr || std::string_view(attribute->name()) != name ||
      attribute->next_attribute() != nullptr) {
    throw std::runtime_error(texts.attributes);
  }
  return attribute->value();
}

std::string getNodeName(const XmlNode* node) {
  if (node == nullptr) {
    throw std::runtime_error("[05016] Expected a node , but no node was available");
  }
  if (node->type() != rapidxml::node_element) {
    throw std::runtime_error(
        "[05017] Expected an element node, but the node was not of type element");
  }
  return node->name();
}

}  // namespace tavex::vel::document
