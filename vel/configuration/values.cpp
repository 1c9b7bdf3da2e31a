// A configuration's typed getters and setters.

#include <optional>

#include "jnx/utilities/io.h"
#include "vel/configuration/configuration.h"
#include "vel/configuration/tree.h"

namespace tavex::vel::configuration {
namespace {

using jnx::utilities::Io;
using Tree = Configuration::Tree;

// How values of one type are named, read and written.
template <class Value>
struct Codec;

template <>
struct Codec<std::string> {
  static constexpr std::string_view kType = "string";
  static std::string read(const std::string& text) { return text; }
  static std::string write(const std::string& value) { return value; }
};

template <>
struct Codec<std::wstring> {
  static constexpr std::string_view kType = "string";
  static std::wstring read(const std::string& text) { return Io::fromUTF8(text); }
  static std::string write(const std::wstring& value) { return Io::toUTF8(value); }
};

template <>
struct Codec<bool> {
  static constexpr std::string_view kType = "bool";
  static bool read(const std::string& text) { return text == "yes" || text == "Yes"; }
  static std::string write(bool value) { return value ? "yes" : "no"; }
};

template <>
struct Codec<int> {
  static constexpr std::string_view kType = "int";
  static int read(const std::string& text) { return Io::parseInt(text); }
  static std::string write(int value) { return Io::format(value); }
};

template <>
struct Codec<float> {
  static constexpr std::string_view kType = "float";
  static float read(const std::string& text) { return static_cast<float>(Io::parseDouble(text)); }
  static std::string write(float value) { return Io::format(value, "%f"); }
};

template <class Value>
Value get(const Tree& tree, const std::wstring& path) {
  return Codec<Value>::read(tree.valueOf(tree.elementAt(path), path));
}

template <class Value>
bool tryGet(const Tree& tree, const std::wstring& path, Value& value) {
  const Tree::Element* element = tree.findNodeByPath(path);
  if (element != nullptr) value = Codec<Value>::read(tree.valueOf(*element, path));
  return element != nullptr;
}

template <class Value>
void appendItems(const Tree& tree, const std::wstring& path, std::vector<Value>& values) {
  for (const Tree::Element* item : Tree::elementsOf(tree.elementAt(path))) {
    values.push_back(Codec<Value>::read(tree.valueOf(*item, path)));
  }
}

template <class Value>
std::vector<Value> getList(const Tree& tree, const std::wstring& path) {
  std::vector<Value> values;
  appendItems(tree, path, values);
  return values;
}

template <class Value>
bool tryGetList(const Tree& tree, const std::wstring& path, std::vector<Value>& values) {
  if (tree.findNodeByPath(path) == nullptr) return false;
  values = getList<Value>(tree, path);
  return true;
}

template <class Value>
void set(Tree& tree, const std::wstring& path, const Value& value,
         std::string_view type = Codec<Value>::kType) {
  tree.setValue(path, type, Codec<Value>::write(value));
}

template <class Value>
void setList(Tree& tree, const std::wstring& path, const std::vector<Value>& values,
             std::string_view type = Codec<Value>::kType) {
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (const auto& value : values) texts.push_back(Codec<Value>::write(value));
  tree.setValues(path, type, texts);
}

}  // namespace

std::vector<std::wstring> Configuration::getNames(const std::wstring& path) const {
  std::vector<std::wstring> names;
  for (const Tree::Element* element : Tree::elementsOf(m_tree->elementAt(path))) {
    names.push_back(Io::fromUTF8(Tree::nameOf(*element)));
  }
  return names;
}

bool Configuration::getTypeAndValue(const std::wstring& path, std::string& type,
                                    std::wstring& value) const {
  const std::optional<Tree::TypedValue> found = m_tree->typedValueAt(path);
  if (!found) return false;
  type = found->type;
  value = Io::fromUTF8(found->value);
  return found->isTyped;
}

std::wstring Configuration::getWStringValue(const std::wstring& path) const {
  return get<std::wstring>(*m_tree, path);
}

std::string Configuration::getStringValue(const std::wstring& path) const {
  return get<std::string>(*m_tree, path);
}

bool Configuration::getBoolValue(const std::wstring& path) const {
  return get<bool>(*m_tree, path);
}

int Configuration::getIntValue(const std::wstring& path) const { return get<int>(*m_tree, path); }

float Configuration::getFloatValue(const std::wstring& path) const {
  return get<float>(*m_tree, path);
}

bool Configuration::tryGetWStringValue(const std::wstring& path, std::wstring& value) const {
  return tryGet(*m_tree, path, value);
}

bool Configuration::tryGetStringValue(const std::wstring& path, std::string& value) const {
  return tryGet(*m_tree, path, value);
}

bool Configuration::tryGetBoolValue(const std::wstring& path, bool& value) const {
  return tryGet(*m_tree, path, value);
}

bool Configuration::tryGetIntValue(const std::wstring& path, int& value) const {
  return tryGet(*m_tree, path, value);
}

bool Configuration::tryGetFloatValue(const std::wstring& path, float& value) const {
  return tryGet(*m_tree, path, value);
}

bool Configuration::tryGetDoubleValue(const std::wstring& path, double& value) const {
  float single = 0;
  if (!tryGetFloatValue(path, single)) return false;
  value = single;
  return true;
}

std::vector<std::wstring> Configuration::getWStringValues(const std::wstring& path) const {
  return getList<std::wstring>(*m_tree, path);
}

std::vector<std::string> Configuration::getStringValues(const std::wstring& path) const {
  return getList<std::string>(*m_tree, path);
}

std::vector<bool> Configuration::getBoolValues(const std::wstring& path) const {
  return getList<bool>(*m_tree, path);
}

std::vector<int> Configuration::getIntValues(const std::wstring& path) const {
  return getList<int>(*m_tree, path);
}

std::vector<float> Configuration::getFloatValues(const std::wstring& path) const {
  return getList<float>(*m_tree, path);
}

bool Configuration::tryGetWStringValues(const std::wstring& path,
                                        std::vector<std::wstring>& values) const {
  if (m_tree->findNodeByPath(path) == nullptr) return false;
  appendItems(*m_tree, path, values);
  return true;
}

bool Configuration::tryGetStringValues(const std::wstring& path,
                                       std::vector<std::string>& values) const {
  return tryGetList(*m_tree, path, values);
}

bool Configuration::tryGetBoolValues(const std::wstring& path, std::vector<bool>& values) const {
  return tryGetList(*m_tree, path, values);
}

bool Configuration::tryGetIntValues(const std::wstring& path, std::vector<int>& values) const {
  return tryGetList(*m_tree, path, values);
}

bool Configuration::tryGetFloatValues(const std::wstring& path, std::vector<float>& values) const {
  return tryGetList(*m_tree, path, values);
}

void Configuration::setWStringValue(const std::wstring& path, const std::wstring& type,
                                    const std::wstring& value) {
  set(*m_tree, path, value, Io::toUTF8(type));
}

void Configuration::setWStringValue(const std::wstring& path, const std::wstring& value) {
  set(*m_tree, path, value);
}

void Configuration::setStringValue(const std::wstring& path, const std::string& value) {
  set(*m_tree, path, value);
}

void Configuration::setBoolValue(const std::wstring& path, bool value) {
  set(*m_tree, path, value);
}

void Configuration::setIntValue(const std::wstring& path, int value) { set(*m_tree, path, value); }

void Configuration::setFloatValue(const std::wstring& path, float value) {
  set(*m_tree, path, value);
}

void Configuration::setWStringValues(const std::wstring& path, const std::wstring& type,
                                     const std::vector<std::wstring>& values) {
  setList(*m_tree, path, values, Io::toUTF8(type));
}

void Configuration::setWStringValues(const std::wstring& path,
                                     const std::vector<std::wstring>& values) {
  setList(*m_tree, path, values);
}

void Configuration::setStringValues(const std::wstring& path,
                                    const std::vector<std::string>& values) {
  setList(*m_tree, path, values);
}

void Configuration::setBoolValues(const std::wstring& path, const std::vector<bool>& values) {
  setList(*m_tree, path, values);
}

void Configuration::setIntValues(const std::wstring& path, const std::vector<int>& values) {
  setList(*m_tree, path, values);
}

void Configuration::setFloatValues(const std::wstring& path, const std::vector<float>& values) {
  setList(*m_tree, path, values);
}

}  // namespace tavex::vel::configuration
