// Sets of characters, and the alphabet that names a network's outputs. Characters are Windows-1252.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/memory.h"

namespace eqpx::textread {

// Gives the reader two lookups by character code. CharSet is a set of 256 bits, usable in constant
// expressions, whose tests are built from union and difference. Alphabet maps a network's output
// numbers to labels and back, and Repertoire pairs it with the characters a template admits. A
// label's output number is also its index into a record's scores, so has() or can_score() should
// come before output_of() is used as one.
inline constexpr int kCodeCount = 256;

// A plain char may be signed, and '\xDF' would then be a negative index; the cast makes it 223.
constexpr int code_index(char c) { return static_cast<uint8_t>(c); }

class CharSet {
 public:
  constexpr CharSet() = default;
  constexpr explicit CharSet(std::string_view members) { add(members); }

  static constexpr CharSet range(char first, char last) {
    CharSet set;
    // The counter is an int so that a range ending at code 255 still stops; a char would wrap
    // round.
    for (int code = code_index(first); code <= code_index(last); ++code) {
      set.add(static_cast<char>(code));
    }
    return set;
  }

  // Code 65, 'A', is bit 1 of word 1.
  constexpr bool has(char c) const { return words_[code_index(c) / 64] >> code_index(c) % 64 & 1; }
  // True for an empty text, since nothing is added to the set.
  constexpr bool has_all(std::string_view text) const { return (*this | CharSet(text)) == *this; }
  // Taking away the other set changes this one only if they share a member.
  constexpr bool meets(const CharSet& other) const { return *this - other != *this; }

  constexpr void add(char c) { words_[code_index(c) / 64] |= uint64_t{1} << code_index(c) % 64; }
  constexpr void add(std::string_view text) {
    for (char c : text) add(c);
  }

  friend constexpr CharSet operator|(CharSet a, const CharSet& b) {
    for (size_t i = 0; i < a.words_.size(); ++i) a.words_[i] |= b.words_[i];
    return a;
  }
  friend constexpr CharSet operator-(CharSet a, const CharSet& b) {
    for (size_t i = 0; i < a.words_.size(); ++i) a.words_[i] &= ~b.words_[i];
    return a;
  }
  bool operator==(const CharSet&) const = default;

 private:
  std::array<uint64_t, kCodeCount / 64> words_{};
};

inline constexpr CharSet kCapitals = CharSet::range('A', 'Z');
inline constexpr CharSet kSmallLetters = CharSet::range('a', 'z');
inline constexpr CharSet kDigits = CharSet::range('0', '9');

// Punctuation that is much lower than any letter.
inline constexpr CharSet kLowMarks("\"',-._`~");

inline constexpr int kNoOutput = -1;

class Alphabet {
 public:
  explicit Alphabet(std::string_view labels = "") : labels_(labels) {
    outputs_.fill(kNoOutput);
    // Filled from the last output to the first, so that a repeated label ends up with its lowest
    // output.
    for (int output = size() - 1; output >= 0; --output) {
      outputs_[code_index(labels_[output])] = static_cast<int16_t>(output);
    }
  }

  int size() const { return count_of(labels_); }
  char operator[](int output) const { return labels_[output]; }

  // The first output with this label, or kNoOutput.
  int output_of(char label) const { return outputs_[code_index(label)]; }
  bool has(char label) const { return output_of(label) != kNoOutput; }

 private:
  String labels_;
  std::array<int16_t, kCodeCount> outputs_;
};

// What a line's network can say, and what its template lets stand.
struct Repertoire {
  Alphabet alphabet;
  CharSet admitted;

  bool admits(char c) const { return admitted.has(c); }
  bool can_score(char c) const { return admits(c) && alphabet.has(c); }
};

}  // namespace eqpx::textread
