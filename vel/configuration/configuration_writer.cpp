/*
 * Builds configuration XML as one growing string, with a stack of open tags that sets the
 * indentation and supplies the closing tags. The constructor writes the declaration and opens the
 * document element; sections and lists push and pop the stack, while parameters are single
 * self-closed lines. The calls return the writer so that they can be chained, and a section must
 * be begun before it is ended. The finished text is taken from a copy with its remaining tags
 * closed, and can be loaded straight into a Configuration.
 */
#include "vel/configuration/configuration_writer.h"

#include <sstream>
#include <stdexcept>

#include "jnx/utilities/io.h"
#include "jnx/utilities/xml.h"

namespace tavex::vel::configuration {
namespace {

constexpr size_t kIndentPerLevel = 4;

// The leading space lets attributes be strung together directly behind a tag name. Escaping works
// on a narrow stream, hence the conversion back from UTF-8.
std::wstring attribute(const std::wstring& name, const std::wstring& value) {
  std::ostringstream escaped;
  jnx::utilities::Xml::xmlify(value, escaped);
  return L" " + name + L"=\"" + jnx::utilities::Io::fromUTF8(escaped.str()) + L"\"";
}

}  // namespace

ConfigurationWriter::ConfigurationWriter(const std::wstring& name, Layout layout)
    : m_layout(layout) {
  // Written while no tag is open, so it gets no indentation.
  line(LR"(<?xml version="1.0" encoding="utf-8"?>)");
  open(L"Configuration", name);
}

void ConfigurationWriter::line(std::wstring_view markup) {
  const bool indented = m_layout == Layout::kIndented;
  // The depth is the number of open tags: a parameter in a section directly below the document
  // element has two, and gets 8 spaces.
  if (indented) m_text.append(kIndentPerLevel * m_openTags.size(), L' ');
  m_text += markup;
  if (indented) m_text += L'\n';
}

void ConfigurationWriter::open(std::wstring_view tag, const std::wstring& name) {
  line(L"<" + std::wstring(tag) + (name.empty() ? L"" : attribute(L"name", name)) + L">");
  // Pushed after its line is written, so that the tag stands at its parent's depth; close() pops
  // first for the same reason. The stack holds views, so `tag` must outlive the writer and its
  // copies, as the literals passed here do.
  m_openTags.push_back(tag);
}

void ConfigurationWriter::close() {
  const std::wstring tag(m_openTags.back());
  m_openTags.pop_back();
  line(L"</" + tag + L">");
}

ConfigurationWriter& ConfigurationWriter::beginSection(const std::wstring& name) {
  open(L"Section", name);
  return *this;
}

ConfigurationWriter& ConfigurationWriter::endSection() {
  // The last remaining tag is the document element, which is no section and is closed only by
  // text().
  if (m_openTags.size() == 1) throw std::logic_error("ConfigurationWriter: no section is open");
  close();
  return *this;
}

ConfigurationWriter& ConfigurationWriter::parameter(const std::wstring& name,
                                                    const std::wstring& type,
                                                    const std::wstring& value) {
  // Either tag reads back alike, since look-ups go by the "name" attribute.
  line((m_layout == Layout::kIndented ? L"<Param" : L"<Parm") + attribute(L"name", name) +
       attribute(L"type", type) + attribute(L"value", value) + L"/>");
  return *this;
}

ConfigurationWriter& ConfigurationWriter::string(const std::wstring& name,
                                                 const std::wstring& value) {
  return parameter(name, L"string", value);
}

ConfigurationWriter& ConfigurationWriter::flag(const std::wstring& name, bool value) {
  // Configuration's getters take "yes" as true.
  return parameter(name, L"bool", value ? L"yes" : L"no");
}

ConfigurationWriter& ConfigurationWriter::integer(const std::wstring& name, int value) {
  return parameter(name, L"int", std::to_wstring(value));
}

ConfigurationWriter& ConfigurationWriter::list(const std::wstring& name,
                                               const std::vector<std::wstring>& values,
                                               const std::wstring& type) {
  open(L"List", name);
  // Items carry no name: their order alone identifies them.
  for (const std::wstring& value : values) {
    const std::wstring item = L"<Param" + attribute(L"type", type) + attribute(L"value", value);
    line(m_layout == Layout::kIndented ? item + L"/>" : L"  " + item + L" />");
  }
  close();
  return *this;
}

std::wstring ConfigurationWriter::text() const {
  // Closing happens on a copy, so this writer keeps its open sections and can be added to
  // afterwards.
  ConfigurationWriter finished = *this;
  while (!finished.m_openTags.empty()) finished.close();
  return finished.m_text;
}

Configuration ConfigurationWriter::build() const {
  Configuration configuration;
  configuration.loadFromString(text());
  return configuration;
}

}  // namespace tavex::vel::configuration
