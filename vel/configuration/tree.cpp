#include "vel/configuration/tree.h"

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
using Node = Configuration::Tree::Node;
using Element = Configuration::Tree::Element;

constexpr std::string_view kAttributes = "<xmlattr>";
// Stands for a missing name, and so an attribute with this very text counts as missing.
constexpr std::string_view kNotFound = "__notfound__";

bool isElement(const Element& entry) {
  return entry.first != kAttributes && entry.first != "<xmltext>" && entry.first != "<xmlcomment>";
}

// The node of an attribute, or null.
const Element* findAttribute(const Element& element, std::string_view name) {
  for (const Element& entry : element.second) {
    if (entry.first != kAttributes) continue;
    for (const Element& attribute : entry.second) {
      if (attribute.first == name) return &attribute;
    }
  }
  return nullptr;
}

std::optional<std::string_view> getAttribute(const Element& element, std::string_view name) {
  const Element* attribute = findAttribute(element, name);
  if (attribute == nullptr || attribute->second.data() == kNotFound) return std::nullopt;
  return attribute->second.data();
}

const Element* findChildByName(const Element& parent, std::string_view name) {
  for (const Element& child : parent.second) {
    if (getAttribute(child, "name").value_or(kNotFound) == name) return &child;
  }
  return nullptr;
}

// A text of nothing but white space is a value in its own right, such as a separator, and is kept.
std::string_view trim(std::string_view text) {
  constexpr std::string_view kWhiteSpace = " \t\r\n";
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == text.npos) return text;
  return text.substr(first, text.find_last_not_of(kWhiteSpace) + 1 - first);
}

std::string ownValue(const Element& element) {
  return std::string(trim(getAttribute(element, "value").value_or(element.second.data())));
}

}  // namespace

void throwException(std::string_view message, const std::wstring& detail) {
  throw std::runtime_error(std::string(message) + " (" + Io::toUTF8(detail) + ")");
}

void Configuration::Tree::read(const std::string& text) {
  jnx::utilities::checkXmlNesting(text);
  std::istringstream stream(text);
  Node root;
  xml::read_xml(stream, root, xml::trim_whitespace);
  m_root.swap(root);
}

std::string Configuration::Tree::write() const {
  std::ostringstream stream;
  xml::write_xml(stream, m_root, xml::xml_writer_make_settings<std::string>('\t', 0, "utf-8"));
  return stream.str();
}

const Element* Configuration::Tree::findNodeByPath(std::string_view path) const {
  const auto document = std::find_if(m_root.begin(), m_root.end(), isElement);
  const Element* element = document != m_root.end() ? &*document : nullptr;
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

std::string Configuration::Tree::nameOf(const Element& element) {
  return std::string(getAttribute(element, "name").value_or(kNotFound));
}

// The element that supplies this one's type and value: itself, unless it inherits.
const Element* Configuration::Tree::findSource(const Element& element) const {
  const auto inherited = getAttribute(element, "inherit");
  return inherited ? findNodeByPath(*inherited) : &element;
}

const Element& Configuration::Tree::sourceOf(const Element& element,
                                             const std::wstring& path) const {
  const Element* source = findSource(element);
  if (source == nullptr) throwException("[03005] Inherited configuration path not found.", path);
  return *source;
}

std::string Configuration::Tree::valueOf(const Element& element, const std::wstring& path) const {
  return ownValue(sourceOf(element, path));
}

auto Configuration::Tree::typedValueAt(const std::wstring& path) const
    -> std::optional<TypedValue> {
  const Element* element = findNodeByPath(path);
  if (element != nullptr) element = findSource(*element);
  if (element == nullptr) return std::nullopt;

  if (const auto type = getAttribute(*element, "type")) {
    return TypedValue{std::string(*type), ownValue(*element), true};
  }
  const std::string& tag = element->first;
  if (tag == "Section" || tag == "List") return TypedValue{tag, "", true};
  if (path.empty()) return TypedValue{"Section", "", true};
  return TypedValue{};
}

// The look-ups serve readers and writers alike; a writer owns the tree that they point into.
Node& Configuration::Tree::editable(const Element& element) {
  return const_cast<Node&>(element.second);
}

void Configuration::Tree::assign(const Element& element, const std::wstring& path,
                                 std::string_view type, const std::string& value) {
  if (getAttribute(element, "type").value_or("string") != type) {
    throwException("[03007] Type mismatch while modifying a value.", path);
  }
  const Element* attribute = findAttribute(element, "value");
  editable(attribute != nullptr ? *attribute : element).data() = value;
}

void Configuration::Tree::setValue(const std::wstring& path, std::string_view type,
                                   const std::string& value) {
  assign(elementAt(path), path, type, value);
}

void Configuration::Tree::setValues(const std::wstring& path, std::string_view type,
                                    const std::vector<std::string>& values) {
  Node& list = editable(elementAt(path));
  auto value = values.begin();
  for (auto item = list.begin(); item != list.end(); ++item) {
    if (!isElement(*item)) continue;
    if (value == values.end()) {
      list.erase(item, list.end());
      return;
    }
    assign(sourceOf(*item, path), path, type, *value++);
  }
  for (; value != values.end(); ++value) {
    Node& item = list.add_child("Parm", Node());
    item.put("<xmlattr>.type", std::string(type));
    item.put("<xmlattr>.value", *value);
  }
}

}  // namespace tavex::vel::configuration
