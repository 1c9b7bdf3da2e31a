#include "engine/codeline/sides/laminated_cards.h"

#include <cmath>

#include "numeric/side_frame.h"

namespace eqpx::sidesearch {
namespace {

// Inches.
constexpr double kGermanFoil = 0.09;
constexpr double kFrenchFoil = 0.125;
constexpr double kFrenchTopMargin = 0.375;  // The foil and the dark title band.

constexpr double kFrenchPaperMarginPitches = 3.15;  // A side farther from the zone is the foil's.
constexpr double kFrenchProbeShare = 0.52;          // Of the way from the left side to the right.
constexpr int kStepRows = 10;

// Moves each side outward by its margin, and onto a line that was seen within half a foil of there.
void add_margins(const PerSide<double>& margins, double foil, const MrzSides& found,
                 const MrzFormat& format, Outline& outline) {
  const auto inches_across = [](const MrzFormat& size, Side side) {
    return is_vertical(side) ? size.width : size.height;
  };
  for (Side side : kAllSides) {
    if (margins[side] <= 0) continue;
    const Line facing = at(outline, opposite(side));
    Line& line = at(outline, side);
    line = between(line, facing, -margins[side] / inches_across(format, side));

    const double inch =
        inward(side) * (facing.offset - line.offset) / inches_across(kTwoLineCard, side);
    const auto distance = [&](Line seen) { return std::abs(seen.offset - line.offset); };
    const Line nearest = std::ranges::min(found.candidates[side], {}, distance);
    if (distance(nearest) < inch * foil / 2) line = nearest;
  }
}

// The row of the top corridor in which the image brightens most on the way down `probe`.
int find_title_band_end(ImageView image, Line probe, const Outline& corridor) {
  const auto brightness = [&](int y) {
    y = std::clamp(y, 0, image.height() - 1);
    const uint8_t* pixel =
        image.pixel(std::clamp(truncate(line_at(probe, y)), 0, image.width() - 1), y);
    return pixel[0] + 7 * pixel[1] + 2 * pixel[2];
  };
  const int first = std::max(kStepRows, truncate(intersect_lines(probe, corridor.top).y));
  const double end = std::min<double>(intersect_lines(probe, corridor.bottom).y, image.height());
  int best_row = first;
  int best_step = INT32_MIN;
  for (int row = first; row < end; ++row) {
    int step = 0;
    for (int i = 0; i < kStepRows; ++i) step += brightness(row + i) - brightness(row - 1 - i);
    if (step > best_step) best_step = step, best_row = row;
  }
  return best_row;
}

}  // namespace

void widen_german_card(const MrzSides& found, const MrzFormat& format, Outline& outline) {
  add_margins({kGermanFoil, kGermanFoil, kGermanFoil, kGermanFoil}, kGermanFoil, found, format,
              outline);
}

void widen_french_card(ImageView image, const MrzFrame& frame, const MrzSides& found,
                       const MrzFormat& format, Outline& outline) {
  const Line probe = between(outline.left, outline.right, kFrenchProbeShare);
  const int title_end = find_title_band_end(image, probe, found.top_corridor);
  outline.top = std::ranges::min(found.candidates.top, {}, [&](Line top) {
    return std::abs(intersect_lines(probe, top).y - title_end);
  });

  PerSide<double> margins = {kFrenchFoil, kFrenchFoil, kFrenchTopMargin, kFrenchFoil};
  const double pitch = mean_width(frame.rectified_band) / (kTwoLineCard.line_length - 1);
  for (Side side : {Side::kLeft, Side::kRight}) {
    const double zone_end = corner_between(frame.rectified_band, Side::kBottom, side).x;
    const double gap = inward(side) * (zone_end - frame.column_of(at(outline, side)));
    if (gap > kFrenchPaperMarginPitches * pitch) margins[side] = 0;
  }
  add_margins(margins, kFrenchFoil, found, format, outline);
}

}  // namespace eqpx::sidesearch
