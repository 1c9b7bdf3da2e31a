// The sizes of the documents that carry a machine-readable zone, and which of them a zone may be.
#pragma once

#include <string_view>

#include "engine/core/eqpx_band_types.h"
#include "engine/core/memory.h"

namespace eqpx::sidesearch {

inline constexpr std::string_view kFrenchIdCard = "FRANCE_ID_1994";
inline constexpr std::string_view kGermanIdCard = "GERMANY_ID_1995";

struct MrzFormat {
  int line_count = 0;
  int line_length = 0;
  double height = 0;  // Inches.
  double width = 0;
  double line_spacing = 0;

  // The letters, and those that they are misread as, that begin the zones of other documents.
  std::string_view foreign_letters;
};

inline constexpr MrzFormat kThreeLineCard = {3, 30, 2.13, 3.37, 0.167, "KVWXYBDOPR"};
inline constexpr MrzFormat kTwoLineCard = {2, 36, 2.91, 4.13, 0.25, "KVWXYBDOPR"};
inline constexpr MrzFormat kPassport = {2, 44, 3.46, 4.92, 0.25, "ACIKVWXY"};
inline constexpr MrzFormat kLongVisa = {2, 44, 3.15, 4.72, 0.25, "ACIBDOPR"};
inline constexpr MrzFormat kShortVisa = {2, 36, 2.91, 4.13, 0.25, "ACIBDOPR"};

// A text of a record, which the caller need not have terminated.
template <size_t kSize>
std::string_view text_in(const char (&field)[kSize]) {
  const std::string_view all(field, kSize);
  return all.substr(0, all.find('\0'));
}

// The formats that agree with the zone's shape, its first letter, its kind and, as far as that is a
// standard one, the size expected. They all have the same lines. The size in `info` becomes that
// of the one format left, or else what was used of it.
Vector<MrzFormat> narrow_down_formats(mrz_info_type& info);

}  // namespace eqpx::sidesearch
