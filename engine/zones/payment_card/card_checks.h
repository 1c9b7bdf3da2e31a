// The small routines of the payment-card process: region classes of the expiry zone, a row of
// fixed-pitch character cells over a column profile, the checks of an expiry date, and the issuer
// prefixes of card numbers.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "engine/core/image.h"

namespace eqpx {

// Bits of the expiry zone's mask beside kLineMask.
namespace region_class {
inline constexpr uint8_t kBottomBand = 0x01;  // Free space below a region.
inline constexpr uint8_t kTopBand = 0x02;     // Free space above a region.
inline constexpr uint8_t kWide = 0x04;
inline constexpr uint8_t kAtBottom = 0x08;
inline constexpr uint8_t kDigitShaped = 0x10;
inline constexpr uint8_t kPair = 0x20;
inline constexpr uint8_t kAtEdge = 0x40;
}  // namespace region_class

// Clears the mask but for ruled lines and marks the classes of the regions of `bitonal`.
Status mark_region_classes(int line_height, MutableImageView mask, ImageView bitonal);

// n + 1 cell boundaries `pitch` apart that fall on the faintest columns, where the row has most
// ink. Empty when no start fits.
Vector<int> fit_char_grid(int cells, int width, std::span<const int> profile, double pitch);

struct CellEdges {
  Vector<int> left;
  Vector<int> right;
};

// Moves each cell's edges in over faint columns, and trims cells of `max_width` or more.
CellEdges refine_char_cells(int cells, int max_width, std::span<const int> profile,
                            std::span<const int> boundaries);

// Two characters as read: best and second choices and their confidences.
struct CharPair {
  std::array<char, 2> best{};
  std::array<char, 2> second{};
  std::array<double, 2> conf{};
};

struct CheckedPair {
  std::array<char, 2> text{};
  std::array<double, 2> conf{};
  bool valid = false;
};

CheckedPair check_expiry_month(const CharPair& pair);
CheckedPair check_expiry_year(int first_year, int last_year, const CharPair& pair);

// MM/YY from the characters of a five-character (type 5) or eight-character (type 8) reading.
struct ExpiryDate {
  std::array<char, 5> text{};
  std::array<double, 5> conf{};
  bool valid = false;  // Month and year both.
  bool month_valid = false;
  bool year_valid = false;
};
bool check_expiry_date(int first_year, int last_year, int type, std::string_view best,
                       std::string_view second, std::span<const double> conf, ExpiryDate& date);

// Four characters each, digits or '*' for any digit.
Vector<std::array<char, 4>> parse_prefix_list(std::string_view text);

// Forces the best-scoring prefix on the first four positions. `scores` holds a class score array
// for each of them, in the order of `alphabet`.
struct PositionChoices {
  std::span<char> best;
  std::span<char> second;
  std::span<char> third;
  std::span<double> conf;
};
void apply_issuer_prefix(std::span<const std::array<char, 4>> prefixes,
                         std::span<const std::span<const double>> scores, std::string_view alphabet,
                         const PositionChoices& choices);

}  // namespace eqpx
