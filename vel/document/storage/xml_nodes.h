// Checks of the nodes of a parsed interchange text, failing as the reader does.
#pragma once

#include <boost/property_tree/detail/rapidxml.hpp>
#include <string>

namespace tavex::vel::document {

using XmlNode = boost::property_tree::detail::rapidxml::xml_node<char>;

// Returns the node, which must be an element called `name`: throws [05012] without a node,
// [05013] for one that is no element and [05014] for another name.
const XmlNode& checkNodeName(const XmlNode* node, const char* name);

// The element's name. Throws [05016] without a node and [05017] for one that is no element.
std::string getNodeName(const XmlNode* node);

}  // namespace tavex::vel::document
