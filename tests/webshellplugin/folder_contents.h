// What the plugin's tests write into their folders and read back: a file's bytes as text, and
// the names in a folder, so that a file left under a name of its own shows.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "webshellplugin/platform/files.h"

namespace webshell::testing {

// The file's bytes, or "(none)" where no regular file can be read.
inline std::string contentOf(const std::string& path) {
  const auto bytes = platform::readWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
}

// Writes the file whole, with the folders that are to hold it.
inline void writeFile(const std::string& path, std::string_view text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace webshell::testing
