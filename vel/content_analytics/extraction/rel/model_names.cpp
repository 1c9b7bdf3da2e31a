// The names of the trained field locator's models: section|type|version.

#include <string_view>
#include <vector>

#include "jnx/utilities/io.h"
#include "vel/content_analytics/extraction/rel/rel_extraction_engine.h"

namespace tavex::vel::content_analytics::extraction {
namespace {

constexpr char kSeparator = '|';
constexpr std::size_t kParts = 3;

// The name's part, or empty unless it has exactly three.
std::string partOf(const std::string& name, std::size_t wanted) {
  // Starts with one empty part, so "a|b" gives two parts and "a||b" three with an empty middle
  // one. The index wanted must be below kParts.
  std::vector<std::string> parts(1);
  for (char c : name) {
    if (c == kSeparator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts.size() == kParts ? parts[wanted] : std::string();
}

}  // namespace

// The order of the parts must match the indexes 0, 1 and 2 in the decode methods below. A
// separator inside the section name would make a fourth part, and each of them would then return
// empty text.
std::string RELExtractionEngine::getEncodedModelName() const {
  using jnx::utilities::Io;
  return Io::toUTF8(sectionName) + kSeparator + Io::toUTF8(REL_EXTRACTION_ENGINE_TYPE) +
         kSeparator + Io::toUTF8(EXTRACTION_ENGINE_VERSION);
}

std::string RELExtractionEngine::decodeModelName_Name(std::string name) { return partOf(name, 0); }

std::string RELExtractionEngine::decodeModelName_Type(std::string name) { return partOf(name, 1); }

std::string RELExtractionEngine::decodeModelName_Version(std::string name) {
  return partOf(name, 2);
}

}  // namespace tavex::vel::content_analytics::extraction
