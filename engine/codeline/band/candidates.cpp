/*
 * Collects boxes of likely characters over several thresholds and picks those that lie along a
 * line. The CandidateFinder constructor prepares the image, the row spans and the ink levels once;
 * each search_at call then runs the detector at one threshold and adds what is new to two lists. A
 * box kept by an earlier pass blocks later ones that meet it, so the order of thresholds affects
 * the result. The free functions settle the resolution and the corridor for a search, and
 * afterwards sort boxes by distance and size.
 */
#include "engine/codeline/band/candidates.h"

#include "engine/core/page_fit.h"

namespace eqpx::codeline {
namespace {

constexpr int kMinPlausibleDpi = 150;
constexpr int kMinPlausibleLongSideInches = 6;
constexpr double kCorridorEdgeMargin = 5;  // Pixels. Nearer characters may have been cut.

}  // namespace

void settle_resolution(ImageView& image, int long_side_tenths_inch, int short_side_tenths_inch) {
  // Exactly this resolution is itself a guess, made for a photograph of a letter page.
  const int letter_page_dpi = image_fit_scale(110, 85, image);
  const auto plausible = [&](int dpi) { return dpi >= kMinPlausibleDpi && dpi != letter_page_dpi; };
  // The stated resolution must also make the long side at least 6 inches: with 3000 pixels, values
  // from 150 to 500 can pass.
  if (plausible(image.x_dpi()) && plausible(image.y_dpi()) &&
      image.x_dpi() <= std::max(image.width(), image.height()) / kMinPlausibleLongSideInches) {
    return;
  }
  const int dpi = image_fit_scale(long_side_tenths_inch, short_side_tenths_inch, image);
  image.set_dpi(dpi, dpi);
}

std::optional<linear_tetragon_sides_type> corridor_around(double_point_type start,
                                                          double_point_type end, ImageView image) {
  const double length = length_of(start, end);
  // Coinciding points would make the slope below 0 / 0.
  if (!std::isfinite(length) || length == 0) return std::nullopt;
  const Axis axis = axis_between(start, end);
  double_point_type from = oriented(axis, start);
  double_point_type to = oriented(axis, end);
  // The halving below needs ascending ends: 200 and 800 in an extent of 1000 give a corridor from
  // 100 to 900.
  if (to.x < from.x) std::swap(from, to);
  const double slope = (to.y - from.y) / (to.x - from.x);

  // It reaches halfway from the line's ends to the image's borders.
  return corridor_along({axis, slope, from.y - slope * from.x}, {from.x / 2, from.y},
                        {(to.x + image.extent(axis)) / 2, to.y}, image.extent(other(axis)) / 10);
}

// `bitonal_copy_` is declared before `image_` and so is built first, which lets `image_` view it.
// Keep that order in the class.
CandidateFinder::CandidateFinder(ImageView image, const FontSearch& fonts,
                                 const std::optional<linear_tetragon_sides_type>& corridor,
                                 int kept_passes)
    : bitonal_copy_(image.is_bitonal() ? image_create_copy(image) : Image()),
      image_(image.is_bitonal() ? ImageView(bitonal_copy_) : image),
      fonts_(fonts),
      kept_passes_(kept_passes),
      corridor_(corridor),
      row_starts_(image.height(), 0),
      row_ends_(image.height(), image.width()) {
  // Without a corridor the rows keep their full spans. The narrowing must come before ink_levels,
  // which reads the spans.
  if (corridor) {
    determine_starts_stops_for_corridor(image.width(), image.height(), 1.0, *corridor, row_starts_,
                                        row_ends_);
  }
  // A gray image serves as its own levels.
  if (image.channels() > 1) levels_ = ink_levels(image, row_starts_, row_ends_);
}

Status CandidateFinder::search_at(uint8_t threshold) {
  FontSearch search = fonts_;
  search.threshold = threshold;
  search.row_starts = row_starts_;
  search.row_ends = row_ends_;
  search.levels = levels_;
  // One store of verdicts serves all passes, while the rest of `search` is set up afresh from
  // `fonts_`.
  search.verdicts = &verdicts_;
  // Boxes that keep_new would drop whatever their verdict.
  search.wants = [this](const Rect& box) -> FontWants {
    if (!has_char_size(box) || (corridor_ && touches_corridor_edge(box))) return {false, false};
    const auto wanted = [&](const Vector<band_box_type>& kept, const FontTest& font) {
      // The product is formed in 64 bits so that a large capacity cannot overflow an int.
      return count_of(kept) < int64_t{kept_passes_} * font.capacity &&
             std::ranges::none_of(kept, [&](const Rect& r) { return rects_intersect(r, box); });
    };
    // The lists do not change while the detector runs, so this sees only boxes of earlier passes.
    // Overlaps within one pass are left to keep_new.
    return {wanted(first_, fonts_.first), fonts_.second && wanted(second_, *fonts_.second)};
  };
  FontMatches matches;
  // The detector writes only to a 1-bit image, which is our own copy.
  EQPX_TRY(recognize_text_line(MutableImageView(image_.record()), search, matches));
  // The threshold is stored with each box, so a kept character still tells at which level it was
  // seen.
  keep_new(matches.first, threshold, fonts_.first, first_);
  if (fonts_.second) keep_new(matches.second, threshold, *fonts_.second, second_);
  return Status::kOk;
}

bool CandidateFinder::touches_corridor_edge(const Rect& box) const {
  for (Side side : kAllSides) {
    // Reads `corridor_` unchecked; callers test that it is set.
    const BandLine edge{axis_of(side), at(*corridor_, side).slope, at(*corridor_, side).offset};
    for (double_point_type corner : side_ends(corners_of(box), side)) {
      if (edge.distance_to(corner) < kCorridorEdgeMargin) return true;
    }
  }
  return false;
}

void CandidateFinder::keep_new(std::span<const FontMatch> matches, uint8_t threshold,
                               const FontTest& font, Vector<band_box_type>& kept) const {
  const int64_t capacity = int64_t{kept_passes_} * font.capacity;
  for (const FontMatch& match : matches) {
    // The limit covers all passes together: 3 kept passes at a capacity of 100 stop the list at
    // 300.
    if (count_of(kept) >= capacity) return;
    if (!has_char_size(match.box) || (corridor_ && touches_corridor_edge(match.box))) continue;
    // Earlier matches win: of two that overlap in one pass, the first in the detector's order is
    // kept.
    if (std::ranges::none_of(kept, [&](const Rect& r) { return rects_intersect(r, match.box); })) {
      kept.push_back({match.box, threshold});
    }
  }
}

LineSelection select_band_char_boxes(BandBoxes boxes, const BandLine& line, double max_distance,
                                     int min_count) {
  Vector<band_box_type> near;
  std::ranges::copy_if(boxes, std::back_inserter(near), [&](const Rect& box) {
    return has_char_size(box) && line.distance_to(midpoint(box)) < max_distance;
  });
  // The median comes only from boxes near the line, so text elsewhere in the image does not shift
  // it.
  const int median = median_size(near);
  LineSelection selection;
  for (const band_box_type& box : near) {
    const int difference = std::abs(size_of(box) - median);
    // Whole-number limits: with a median of 24, differences up to 4 go to `chars`, 5 to 9 to
    // `odd_sized`, and larger ones are dropped.
    if (difference <= median / 5) {
      selection.chars.push_back(box);
    } else if (difference <= 2 * median / 5) {
      selection.odd_sized.push_back(box);
    }
  }
  // Odd sizes do not count towards the minimum, and they are discarded too when it is missed.
  if (selection.count() < min_count) return {};
  return selection;
}

double mean_size(BandBoxes boxes) {
  double total = 0;
  // Summed as a double, so sizes 20 and 21 give 20.5.
  for (const Rect& box : boxes) total += size_of(box);
  return boxes.empty() ? 0 : total / count_of(boxes);
}

}  // namespace eqpx::codeline
