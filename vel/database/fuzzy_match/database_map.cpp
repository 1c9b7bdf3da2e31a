/*
 * Works in two stages. Initializing walks the archive once and notes which entry holds which
 * dictionary, without inflating any; getDb then inflates and parses an entry on request and
 * answers later requests from a cache. Both stages move the archive's single current position. A
 * null result is not cached, so the next request for that name tries the entry again.
 */
#include "vel/database/fuzzy_match/database_map.h"

#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "jnx/utilities/io.h"
#include "jnx/utilities/log.h"
#include "vel/database/fuzzy_match/fast_serializer.h"

namespace tavex::vel::database::fuzzy_match {
namespace {

constexpr std::string_view kWordListExtension = ".txt";
constexpr std::string_view kBinaryExtension = ".fdf";

std::optional<std::string> dictionaryNameOf(std::string_view entryName) {
  const size_t slash = entryName.rfind('/');
  // The last slash counts, so "a/b/CA.txt" gives "CA", while "CA.txt" and "/CA.txt" give nothing.
  // A file named just ".txt" is refused below, as its name would be empty.
  if (slash == 0 || slash == std::string_view::npos) return std::nullopt;
  const std::string_view file = entryName.substr(slash + 1);
  for (std::string_view extension : {kWordListExtension, kBinaryExtension}) {
    if (file.size() > extension.size() && file.ends_with(extension)) {
      return std::string(file.substr(0, file.size() - extension.size()));
    }
  }
  return std::nullopt;
}

}  // namespace

DatabaseMap::~DatabaseMap() {
  // Only logs a failure, because an exception that leaves a destructor ends the program.
  if (archiveOpen_ && !archive_.close()) {
    jnx::base::android::logError("Unforseen error while closing the " + databaseName_ +
                                 " database.");
  }
}

void DatabaseMap::initialize(std::wstring engineName, std::string databaseName,
                             const std::string& archivePath) {
  // The names are set before the archive is opened, since the error for a failed opening already
  // uses them.
  engineName_ = std::move(engineName);
  databaseName_ = std::move(databaseName);
  archiveOpen_ = archive_.open(archivePath);
  if (!archiveOpen_) throwRuntimeError("Could not open the " + databaseName_ + " database.");

  for (bool hasEntry = archive_.moveToFirstFile(); hasEntry; hasEntry = archive_.moveToNextFile()) {
    if (archive_.getCurrentUncompressedSize() == 0) continue;
    const std::string entryName = archive_.getCurrentFileName();
    // When "x/CA.txt" is followed by "x/CA.fdf", the assignment leaves the binary form as "CA".
    if (const auto name = dictionaryNameOf(entryName)) entries_[*name] = entryName;
  }
}

const Fast* DatabaseMap::getDb(const std::string& name) {
  if (const auto loaded = automata_.find(name); loaded != automata_.end()) return &loaded->second;
  const auto entry = entries_.find(name);
  return entry == entries_.end() ? nullptr : loadOneDb(name, entry->second);
}

const Fast* DatabaseMap::loadOneDb(const std::string& name, const std::string& entryName) {
  // The scan found this entry, so failing to find it again is a fault of the archive and throws,
  // unlike an unknown name.
  if (!archive_.moveToFile(entryName)) {
    throwRuntimeError("Unforseen error while working with the " + databaseName_ + " database.");
  }
  if (!archive_.openCurrentFile()) return nullptr;
  std::stringstream content;
  const bool isInflated = archive_.readCurrentFileTo(content);
  // Closed before either result is tested, so that a failed read does not leave the entry open.
  const bool matchesChecksum = archive_.closeCurrentFile();
  if (!isInflated || !matchesChecksum) return nullptr;

  // Stays local until it is parsed: if the parser throws, the cache holds no half-built
  // dictionary.
  Fast dictionary;
  if (entryName.ends_with(kBinaryExtension)) {
    FastSerializer::deserialize(content, dictionary);
  } else {
    dictionary.load(content);
  }
  // A std::map does not move its elements, so pointers handed out earlier survive later loads.
  return &automata_.emplace(name, std::move(dictionary)).first->second;
}

void DatabaseMap::throwRuntimeError(const std::string& message) const {
  throw std::runtime_error(jnx::utilities::Io::toUTF8(engineName_) + ": " + message);
}

}  // namespace tavex::vel::database::fuzzy_match
