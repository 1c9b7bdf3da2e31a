// Composes XML tag by tag, for the interchange form and the legacy export.
#pragma once

#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "jnx/utilities/xml.h"

namespace tavex::vel::document {

// The escaped form of a text, wide ones in UTF-8, or the letter text of a float.
std::string valueText(const auto& value) {
  std::ostringstream text;
  jnx::utilities::Xml::xmlify(value, text);
  return text.str();
}

// Writes values and contents as they stand: the caller escapes them.
class XmlWriter {
 public:
  struct Attribute {
    Attribute(std::string_view key, std::string text) : name(key), value(std::move(text)) {}
    Attribute(std::string_view key, long long number) : name(key), value(std::to_string(number)) {}

    std::string_view name;
    std::string value;
  };
  using Attributes = std::initializer_list<Attribute>;

  // Starts with the XML declaration.
  XmlWriter(std::ostream& out, std::string_view encoding) : out_(out) {
    out_ << R"(<?xml version="1.0" encoding=")" << encoding << "\"?>\n";
  }

  // Tags that leave the line open.
  XmlWriter& start(std::string_view name, Attributes attributes = {}) {
    return tag(name, attributes, ">");
  }
  XmlWriter& empty(std::string_view name, Attributes attributes = {}) {
    return tag(name, attributes, "/>");
  }
  void endLine() { out_ << '\n'; }

  // Tags that end it.
  void open(std::string_view name, Attributes attributes = {}) {
    start(name, attributes).endLine();
  }
  void close(std::string_view name) { out_ << "</" << name << ">\n"; }
  void leaf(std::string_view name, Attributes attributes, std::string_view content) {
    start(name, attributes);
    out_ << content;
    close(name);
  }

 private:
  XmlWriter& tag(std::string_view name, Attributes attributes, std::string_view ending) {
    out_ << '<' << name;
    for (const Attribute& attribute : attributes) {
      out_ << ' ' << attribute.name << "=\"" << attribute.value << '"';
    }
    out_ << ending;
    return *this;
  }

  std::ostream& out_;
};

}  // namespace tavex::vel::document
