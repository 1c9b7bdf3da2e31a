// Composes and damages the little-endian files that the dictionaries are read from.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace tavex::vel::database {

inline std::string bytesOf(std::initializer_list<size_t> words) {
  std::string bytes;
  for (size_t word : words) {
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(word >> shift);
  }
  return bytes;
}

inline std::string withWord(std::string bytes, size_t offset, uint32_t word) {
  return bytes.replace(offset, sizeof word, bytesOf({word}));
}

}  // namespace tavex::vel::database
