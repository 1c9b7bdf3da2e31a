// A set of byte values: the letters that can still follow a node of a dictionary automaton.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace tavex::vel::database::fuzzy_match {

struct Future {
  static constexpr size_t kWordCount = 8;

  void set(uint8_t letter) { words[letter / 32] |= 1u << (letter % 32); }

  bool contains(uint8_t letter) const { return words[letter / 32] >> (letter % 32) & 1; }

  void join(const Future& other) {
    for (size_t i = 0; i < kWordCount; ++i) words[i] |= other.words[i];
  }

  // How many letters of `wanted` this set lacks. Each of them costs at least one edit.
  int minErrors(const Future& wanted) const {
    int missing = 0;
    for (size_t i = 0; i < kWordCount; ++i) missing += std::popcount(wanted.words[i] & ~words[i]);
    return missing;
  }

  bool operator==(const Future&) const = default;

  // Letter c is bit c % 32 of word c / 32, as in the file form.
  std::array<uint32_t, kWordCount> words{};
};

}  // namespace tavex::vel::database::fuzzy_match
