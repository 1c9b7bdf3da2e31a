// Splits a file name at its extension.
#pragma once

#include <string>

namespace tavex::vel::mrz {

// The text before the last point, with `extension` set to the text behind it. A name without a
// point, or whose only point is its first character, comes back whole and leaves `extension` alone.
inline std::string getBaseFilename(const std::string& name, std::string& extension) {
  const size_t point = name.rfind('.');
  if (point == std::string::npos || point == 0) return name;
  extension = name.substr(point + 1);
  return name.substr(0, point);
}

inline std::string getBaseFilename(const std::string& name) {
  std::string extension;
  return getBaseFilename(name, extension);
}

}  // namespace tavex::vel::mrz
