// The named dictionaries of one ZIP archive, each loaded when it is first asked for.
#pragma once

#include <map>
#include <string>

#include "jnx/compression/zlib_uncompressor.h"
#include "vel/database/fuzzy_match/fast.h"

namespace tavex::vel::database::fuzzy_match {

// The entry "folder/CA.txt" (a sorted word list) or "folder/CA.fdf" (the binary form) is the
// dictionary "CA". Entries outside a folder, and empty ones, are not dictionaries. Of two entries
// with one name the later wins. For one thread at a time.
class DatabaseMap {
 public:
  DatabaseMap() = default;
  ~DatabaseMap();

  // Scans the archive and keeps it open. The two names go into the texts of errors, which are
  // std::runtime_error.
  void initialize(std::wstring engineName, std::string databaseName,
                  const std::string& archivePath);

  // Null when there is no such dictionary or its entry cannot be inflated. Throws when the content
  // is malformed. The dictionary lives as long as the registry.
  const Fast* getDb(const std::string& name);

 private:
  const Fast* loadOneDb(const std::string& name, const std::string& entryName);
  [[noreturn]] void throwRuntimeError(const std::string& message) const;

  std::wstring engineName_ = L"<unknown engine>";
  std::string databaseName_ = "<unknown>";
  std::map<std::string, Fast> automata_;
  std::map<std::string, std::string> entries_;  // The full entry name of each dictionary.
  bool archiveOpen_ = false;
  jnx::compression::native::ZLibUncompressor archive_;
};

}  // namespace tavex::vel::database::fuzzy_match
