// Checks of the nodes of a parsed XML text, each format refusing in its own words.
#pragma once

#include <boost/property_tree/detail/rapidxml.hpp>
#include <string>

namespace tavex::vel::document {

using XmlNode = boost::property_tree::detail::rapidxml::xml_node<char>;

// A format's refusals. A wrong node reads
//   <missing|notElement|otherName>"Expected node '<name>', but " <reason> <end>
// where the reason for another name is "got " <foundQuote> <found> "'".
struct NodeTexts {
  const char* missing;
  const char* notElement;
  const char* otherName;
  const char* foundQuote;
  const char* end;
  const char* attributes;  // the whole text for an element without its single attribute
};

// The interchange format's: [05012], [05013] and [05014], each ending in ".".
extern const NodeTexts kDocumentNodeTexts;

// Returns the node, which must be an element called `name`.
const XmlNode& checkNodeName(const XmlNode* node, const char* name, const NodeTexts& texts);
const XmlNode& checkNodeName(const XmlNode* node, const char* name);

// The raw value of the element's only attribute, which must be called `name`.
const char* getSingleAttributeValue(const XmlNode* node, const char* name, const NodeTexts& texts);

// The element's name. Throws [05016] without a node and [05017] for one that is no element.
std::string getNodeName(const XmlNode* node);

}  // namespace tavex::vel::document
