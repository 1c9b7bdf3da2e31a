// One line of a machine-readable zone while it is read, aligned and checked.
#pragma once

#include <string_view>

#include "engine/codeline/mrz/mrz_char.h"

namespace eqpx::codeline {

inline constexpr int kCardLineLength = 30;
inline constexpr int kLargeCardLineLength = 36;
inline constexpr int kPassportLineLength = 44;

inline constexpr std::string_view kFranceIdKind = "FRANCE_ID_1994";
inline constexpr std::string_view kSwitzerlandIdKind = "SWITZERLAND_ID_2004";
inline constexpr std::string_view kIrelandLicenceKind = "IRELAND_DL";

struct MrzLine {
  MrzChars chars;

  // In the image. The ends are in reading order only once the lines have their layout.
  double_point_type start{};
  double_point_type end{};
  tetragon_type tetragon{};
  tetragon_type band_tetragon{};  // Around the characters as they were read, before any padding.
  bool band_found = false;

  int length() const { return count_of(chars); }

  // Zero outside the line.
  char char_at(int position) const {
    return position >= 0 && position < length() ? chars[position].best_char : '\0';
  }

  bool reads(int position, std::string_view text) const {
    return std::ranges::all_of(text, [&](char c) { return char_at(position++) == c; });
  }
};

using MrzLines = Vector<MrzLine>;

}  // namespace eqpx::codeline
