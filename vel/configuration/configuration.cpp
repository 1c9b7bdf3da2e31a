// A configuration's life: copying, loading and saving.

#include "vel/configuration/configuration.h"

#include <boost/exception/exception.hpp>
#include <fstream>
#include <stdexcept>

#include "jnx/utilities/io.h"
#include "vel/configuration/tree.h"

namespace tavex::vel::configuration {
namespace {

using jnx::utilities::Io;

constexpr std::string_view kNotLoaded = "[03002] The xml configuration file could not be loaded.";
constexpr std::string_view kNotSaved = "[03003] The xml configuration could not be saved.";

// Runs `action`, and turns whatever it throws into the detail of `message`.
template <class Action>
auto failingAs(std::string_view message, Action action) {
  try {
    return action();
  } catch (const std::exception& error) {
    // throwException does not return, so the handlers need no value of the action's type. Nested
    // calls wrap the message again: a parse error under load() reads "[03002] ... ([03002] ...
    // (detail))".
    Configuration::Tree::throwException(message, Io::fromUTF8(error.what()));
  } catch (const boost::exception&) {
    // For boost exceptions that do not derive from std::exception.
    Configuration::Tree::throwException(message, L"boost exception");
  } catch (...) {
    Configuration::Tree::throwException(message, L"unknown exception");
  }
}

}  // namespace

// Each constructor makes a tree, and the declared copy operations suppress implicit moves, so
// m_tree is not left null by a move.
Configuration::Configuration() : m_tree(std::make_unique<Tree>()) {}

Configuration::Configuration(const Configuration& other)
    : m_tree(std::make_unique<Tree>(*other.m_tree)) {}

Configuration& Configuration::operator=(const Configuration& other) {
  // The copy is complete before the old tree is released, so a copy that throws leaves this object
  // unchanged.
  if (this != &other) m_tree = std::make_unique<Tree>(*other.m_tree);
  return *this;
}

// Defined here because unique_ptr needs the complete Tree to delete it.
Configuration::~Configuration() = default;

Configuration* Configuration::Create() { return new Configuration; }

void Configuration::Destroy(void* configuration) {
  // The pointer must be one that Create() returned, since the cast cannot check it.
  delete static_cast<Configuration*>(configuration);
}

void Configuration::load(const std::wstring& fileName) {
  // Stays outside failingAs so that a missing file is reported as [03001] and not as [03002].
  Tree::verifyFileExists(fileName);
  failingAs(kNotLoaded, [&] { loadFromString(Io::fromUTF8(Io::readWholeTextFile(fileName))); });
}

void Configuration::loadFromString(const std::wstring& xml) {
  failingAs(kNotLoaded, [&] { m_tree->read(Io::toUTF8(xml)); });
}

std::wstring Configuration::saveToString() const {
  return failingAs(kNotSaved, [&] { return Io::fromUTF8(m_tree->write()); });
}

void Configuration::saveToFile(const std::wstring& fileName) const {
  failingAs(kNotSaved, [&] {
    // The text is made before the file is opened, as opening truncates it: a tree that cannot be
    // written leaves the old file intact.
    const std::string xml = Io::toUTF8(saveToString());
    const std::string path = Io::toUTF8(fileName);
    std::ofstream file(path, std::ios::binary);
    file << xml;
    // Closing flushes the buffer, so a write that fails only then still shows in the stream's
    // state.
    file.close();
    if (!file) throw std::runtime_error("Cannot write " + path);
  });
}

}  // namespace tavex::vel::configuration
