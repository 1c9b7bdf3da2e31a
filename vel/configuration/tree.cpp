/*
 * Holds a configuration as a boost property tree and does the look-ups, reads and edits behind
 * Configuration's methods. A path is resolved name by name from the document element, an "inherit"
 * attribute may then redirect to another element, and the value is taken from there. Look-ups
 * return pointers into the tree, which stay usable only until the elements they point to are
 * erased or the tree is replaced. Writers go through the same look-ups, check the type and then
 * change the element in place. Absent attributes travel as a marker text, absent elements as null.
 */
#include "vel/configuration/tree.h"

#include <sys/stat.h>

#include <algorithm>
#include <boost/property_tree/xml_parser.hpp>
#include <sstream>
#include <stdexcept>

#include "jnx/utilities/io.h"
#include "jnx/utilities/xml_nesting.h"

namespace tavex::vel::configuration {
namespace {

namespace xml = boost::property_tree::xml_parser;
using jnx::utilities::Io;
using Tree = Configuration::Tree;
using Node = Tree::Node;
using Element = Tree::Element;

constexpr std::string_view kAttributes = "<xmlattr>";
// Around a value, as the reader leaves it.
constexpr std::string_view kWhiteSpace = " \t\r\n";

// The property tree keeps attributes, and text or comments where they get entries of their own,
// among an element's children under these reserved keys.
bool isElement(const Element& entry) {
  return entry.first != kAttributes && entry.first != "<xmltext>" && entry.first != "<xmlcomment>";
}

// An attribute that is there but empty counts as present.
bool isPresent(std::string_view attribute) { return attribute != Tree::kNotFound; }

// The "value" attribute, or else the text, without white space at its ends.
std::string ownValue(const Element& element) {
  std::string value = Tree::getAttribute(element, "value");
  // Only a missing attribute falls back to the text; value="" is an empty value even when the
  // element has text.
  if (!isPresent(value)) value = Tree::getText(element);
  Tree::trim(value, kWhiteSpace);
  return value;
}

}  // namespace

const Element* Tree::findChildByName(const Element& parent, std::string_view component) {
  // Among children of the same name the first one wins, and later ones cannot be reached by a
  // path.
  for (const Element& child : parent.second) {
    if (getAttribute(child, "name") == component) return &child;
  }
  return nullptr;
}

std::string Tree::getAttribute(const Element& element, std::string_view name) {
  for (const Element& entry : element.second) {
    if (entry.first != kAttributes) continue;
    for (const Element& attribute : entry.second) {
      if (attribute.first == name) return attribute.second.data();
    }
  }
  return std::string(kNotFound);
}

bool Tree::setExistingAttribute(const Element& element, std::string_view name,
                                const std::string& value) {
  // No attribute is ever added here; false lets assign() put the value in the text instead.
  const auto attributes = element.second.find(std::string(kAttributes));
  if (attributes == element.second.not_found()) return false;
  for (const Element& attribute : attributes->second) {
    if (attribute.first == name) {
      editable(attribute).data() = value;
      return true;
    }
  }
  return false;
}

void Tree::setText(const Element& element, const std::string& text) {
  editable(element).data() = text;
}

// A text of nothing but white space is a value in its own right, such as a separator, and is kept.
void Tree::trim(std::string& text, std::string_view set) {
  const size_t first = text.find_first_not_of(set);
  if (first == text.npos) return;
  // For "  a b \n" the first kept position is 2 and the last is 4, so 3 characters remain: "a b".
  // White space inside stays.
  text = text.substr(first, text.find_last_not_of(set) + 1 - first);
}

void Tree::verifyFileExists(const std::wstring& fileName) {
  struct stat status;
  // Only existence is tested; whether the file can be read shows when it is loaded.
  if (stat(Io::toUTF8(fileName).c_str(), &status) != 0) {
    throwException("[03001] File not found.", fileName);
  }
}

void Tree::throwException(std::string_view message, const std::wstring& detail) {
  throw std::runtime_error(std::string(message) + " (" + Io::toUTF8(detail) + ")");
}

void Configuration::Tree::read(const std::string& text) {
  // Has to come before the parse, because the parser recurses with the depth of the nesting.
  jnx::utilities::checkXmlNesting(text);
  std::istringstream stream(text);
  // Parsed into a local tree and swapped in at the end, so a text that fails to parse leaves the
  // present tree as it was.
  Node root;
  xml::read_xml(stream, root, xml::trim_whitespace);
  m_root.swap(root);
}

std::string Configuration::Tree::write() const {
  std::ostringstream stream;
  // An indent count of 0 makes the writer add no line breaks or indentation.
  xml::write_xml(stream, m_root, xml::xml_writer_make_settings<std::string>('\t', 0, "utf-8"));
  return stream.str();
}

const Element* Configuration::Tree::findNodeByPath(std::string_view path) const {
  // Comments may stand before the document element, so the first real element is searched for.
  const auto document = std::find_if(m_root.begin(), m_root.end(), isElement);
  const Element* element = document != m_root.end() ? &*document : nullptr;
  // "A.Debug" takes "A" from 0 to 1, then "Debug" from 2 to 7, and ends with start at 8. An empty
  // path yields the document element, and empty components are skipped, so "A..Debug" finds the
  // same element. A name that is not found ends the walk with null.
  for (size_t start = 0; element != nullptr && start < path.size();) {
    const size_t end = std::min(path.find('.', start), path.size());
    if (end > start) element = findChildByName(*element, path.substr(start, end - start));
    start = end + 1;
  }
  return element;
}

const Element* Configuration::Tree::findNodeByPath(const std::wstring& path) const {
  return findNodeByPath(Io::toUTF8(path));
}

const Element& Configuration::Tree::elementAt(const std::wstring& path) const {
  const Element* element = findNodeByPath(path);
  if (element == nullptr) throwException("[03004] Configuration path not found.", path);
  return *element;
}

std::vector<const Element*> Configuration::Tree::elementsOf(const Element& parent) {
  std::vector<const Element*> elements;
  for (const Element& entry : parent.second) {
    if (isElement(entry)) elements.push_back(&entry);
  }
  return elements;
}

// The element that supplies this one's type and value: itself, unless it inherits.
const Element* Configuration::Tree::findSource(const Element& element) const {
  const std::string inherited = getAttribute(element, "inherit");
  // The inherited path starts at the document element, not at this element. The target's own
  // "inherit" is not looked at, so a circular reference cannot loop.
  return isPresent(inherited) ? findNodeByPath(std::string_view(inherited)) : &element;
}

const Element& Configuration::Tree::sourceOf(const Element& element,
                                             const std::wstring& path) const {
  const Element* source = findSource(element);
  // Names the path that the caller asked for, not the inherited one that is absent.
  if (source == nullptr) throwException("[03005] Inherited configuration path not found.", path);
  return *source;
}

std::string Configuration::Tree::valueOf(const Element& element, const std::wstring& path) const {
  return ownValue(sourceOf(element, path));
}

auto Configuration::Tree::typedValueAt(const std::wstring& path) const
    -> std::optional<TypedValue> {
  // An absent path and a broken inheritance both come out as nullopt, without an exception.
  const Element* element = findNodeByPath(path);
  if (element != nullptr) element = findSource(*element);
  if (element == nullptr) return std::nullopt;

  // A "type" attribute takes precedence over the tag.
  if (std::string type = getAttribute(*element, "type"); isPresent(type)) {
    return TypedValue{std::move(type), ownValue(*element), true};
  }
  const std::string& tag = element->first;
  if (tag == "Section" || tag == "List") return TypedValue{tag, "", true};
  // The document element is tagged neither "Section" nor "List", but the empty path that names it
  // is reported as a section.
  if (path.empty()) return TypedValue{"Section", "", true};
  return TypedValue{};
}

// The look-ups serve readers and writers alike; a writer owns the tree that they point into.
Node& Configuration::Tree::editable(const Element& element) {
  return const_cast<Node&>(element.second);
}

void Configuration::Tree::assign(const Element& element, const std::wstring& path,
                                 std::string_view type, const std::string& value) {
  const std::string own_type = getAttribute(element, "type");
  // An untyped element counts as a string, so setting an int on it fails with [03007].
  if ((isPresent(own_type) ? std::string_view(own_type) : "string") != type) {
    throwException("[03007] Type mismatch while modifying a value.", path);
  }
  // Mirrors ownValue(): the value goes where it will be read from, the attribute if there is one
  // and otherwise the text.
  if (!setExistingAttribute(element, "value", value)) setText(element, value);
}

void Configuration::Tree::setValue(const std::wstring& path, std::string_view type,
                                   const std::string& value) {
  assign(elementAt(path), path, type, value);
}

void Configuration::Tree::setValues(const std::wstring& path, std::string_view type,
                                    const std::vector<std::string>& values) {
  Node& list = editable(elementAt(path));
  auto value = values.begin();
  // Existing items are reused in order, then the list is cut or extended. Two values for three
  // items overwrite two and erase the third; three values for one item overwrite it and append
  // two. A type mismatch throws midway, with the items before it already changed.
  for (auto item = list.begin(); item != list.end(); ++item) {
    // Steps over the list's own attributes, so its name neither uses up a value nor gets erased
    // with surplus items.
    if (!isElement(*item)) continue;
    if (value == values.end()) {
      list.erase(item, list.end());
      // The erase has invalidated `item`, so the loop must not go on.
      return;
    }
    // An item that inherits changes its source, and with it whatever else inherits from there.
    assign(sourceOf(*item, path), path, type, *value++);
  }
  for (; value != values.end(); ++value) {
    Node& item = list.add_child("Parm", Node());
    // put() creates the attribute entry on first use; the second call finds it and adds to it.
    item.put("<xmlattr>.type", std::string(type));
    item.put("<xmlattr>.value", *value);
  }
}

}  // namespace tavex::vel::configuration
