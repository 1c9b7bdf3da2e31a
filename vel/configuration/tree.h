// The XML tree behind a Configuration: paths, inheritance and value texts. Private to this folder.
//
// Texts are held as UTF-8, because Boost's reader turns character references into UTF-8 bytes
// even in a wide tree.
#pragma once

#include <boost/property_tree/ptree.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vel/configuration/configuration.h"

namespace tavex::vel::configuration {

class Configuration::Tree {
 public:
  using Node = boost::property_tree::ptree;
  using Element = Node::value_type;  // A tag and its node.

  // What getAttribute gives for an attribute that is missing, and so an attribute with this very
  // text counts as missing.
  static constexpr std::string_view kNotFound = "__notfound__";

  struct TypedValue {
    std::string type;  // Empty for a parameter that has none.
    std::string value;
    bool isTyped = false;
  };

  // Both pass on the XML library's exceptions.
  void read(const std::string& xml);
  std::string write() const;

  // Null when the path leads nowhere. The search starts at the document element, whatever
  // comments stand before it.
  const Element* findNodeByPath(const std::wstring& path) const;
  // Throws [03004] instead.
  const Element& elementAt(const std::wstring& path) const;

  // The node operations on which the readers and writers stand.

  // The first entry of `parent` whose "name" is `component`. Entries without a name, such as
  // comments, match only kNotFound.
  static const Element* findChildByName(const Element& parent, std::string_view component);
  // The value of the element's first attribute of that name, or kNotFound.
  static std::string getAttribute(const Element& element, std::string_view name);
  // Overwrites an attribute of the element's first attribute set. False, and nothing created,
  // when it has no such attribute.
  bool setExistingAttribute(const Element& element, std::string_view name,
                            const std::string& value);
  static const std::string& getText(const Element& element) { return element.second.data(); }
  void setText(const Element& element, const std::string& text);
  // Strips the characters of `set` from both ends. A text of nothing else is left as it is.
  static void trim(std::string& text, std::string_view set);
  // Throws [03001] when no file has that name.
  static void verifyFileExists(const std::wstring& fileName);
  // Throws std::runtime_error with "message (detail)".
  [[noreturn]] static void throwException(std::string_view message, const std::wstring& detail);
  // Leaves `text` as it is: no syntax of variables is defined, and nothing calls this.
  static void resolveVariables(std::wstring& text) { static_cast<void>(text); }

  // The elements inside one, without its attributes and comments.
  static std::vector<const Element*> elementsOf(const Element& parent);
  static std::string nameOf(const Element& element) { return getAttribute(element, "name"); }

  // The value of the element or of the one that it inherits; `path` is the detail of [03005].
  std::string valueOf(const Element& element, const std::wstring& path) const;
  // Nothing when the path, or the one that it inherits, leads nowhere.
  std::optional<TypedValue> typedValueAt(const std::wstring& path) const;

  void setValue(const std::wstring& path, std::string_view type, const std::string& value);
  void setValues(const std::wstring& path, std::string_view type,
                 const std::vector<std::string>& values);

 private:
  const Element* findNodeByPath(std::string_view path) const;
  const Element* findSource(const Element& element) const;
  const Element& sourceOf(const Element& element, const std::wstring& path) const;
  Node& editable(const Element& element);
  void assign(const Element& element, const std::wstring& path, std::string_view type,
              const std::string& value);

  Node m_root;
};

}  // namespace tavex::vel::configuration
