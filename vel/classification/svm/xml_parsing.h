// Parsing of model texts in place, as every model reader does it: white space trimmed, entities
// left as they stand, and the nesting measured first because the parser recurses.
#pragma once

#include <boost/property_tree/detail/rapidxml.hpp>
#include <memory>
#include <stdexcept>

#include "jnx/utilities/xml_nesting.h"

namespace tavex::vel::classification::svm {

// Hands the document's first node to `read` and returns what it does. The parser's errors
// become std::runtime_error with its message.
template <class Read>
auto parseXmlInPlace(char* text, Read read) {
  namespace rapidxml = boost::property_tree::detail::rapidxml;
  jnx::utilities::checkXmlNesting(text);
  // On the heap, as the tree carries 64 KB of node storage and Java's threads have small stacks.
  const auto tree = std::make_unique<rapidxml::xml_document<char>>();
  try {
    tree->parse<rapidxml::parse_trim_whitespace | rapidxml::parse_no_entity_translation>(text);
  } catch (const rapidxml::parse_error& error) {
    throw std::runtime_error(error.what());
  }
  return read(tree->first_node());
}

}  // namespace tavex::vel::classification::svm
