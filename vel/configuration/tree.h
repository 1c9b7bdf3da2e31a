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

// Throws std::runtime_error with "message (detail)".
[[noreturn]] void throwException(std::string_view message, const std::wstring& detail);

class Configuration::Tree {
 public:
  using Node = boost::property_tree::ptree;
  using Element = Node::value_type;  // A tag and its node.

  struct TypedValue {
    std::string type;  // Empty for a parameter that has none.
    std::string value;
    bool isTyped = false;
  };

  // Both pass on the XML library's exceptions.
  void read(const std::string& xml);
  std::string write() const;

  // Null when the path leads nowhere.
  const Element* findNodeByPath(const std::wstring& path) const;
  // Throws [03004] instead.
  const Element& elementAt(const std::wstring& path) const;

  // The elements inside one, without its attributes and comments.
  static std::vector<const Element*> elementsOf(const Element& parent);
  static std::string nameOf(const Element& element);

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
