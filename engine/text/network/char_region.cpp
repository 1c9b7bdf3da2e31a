/*
 * Judges whether a connected region could be a character and prepares its picture for sampling.
 * The tests run from cheap to costly: pixel count, proportions and principal moments, then the
 * strokes crossed by each row and column. Small boxes of gray or colour sources are enlarged and
 * thresholded anew before they become a grid; others are sampled from the bitonal image as they
 * are.
 */
#include "engine/text/network/char_region.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/bits.h"
#include "engine/text/network/char_sampler.h"

namespace eqpx {
namespace {

constexpr int kReferenceDpi = 200;
constexpr double kThinStrokeRoundness = 0.085;
constexpr int kMaxTripledSide = 9;

// The least area grows with the square of the resolution: 20 pixels at 200 dpi become 20 * 300 /
// 200 = 30, then 300 * 30 / 200 = 45 at 300 dpi. Refusing empty regions here also keeps the later
// divisions by area and side from meeting zero, so this test has to come first.
bool has_enough_ink(const CharShapeLimits& limits, ImageView image, const region_type& region) {
  const int64_t dpi = image.x_dpi();
  const int64_t min_pixels = dpi * (limits.min_area * dpi / kReferenceDpi) / kReferenceDpi;
  return !region.empty() && region.pixel_count >= min_pixels;
}

bool has_char_proportions(const CharShapeLimits& limits, ImageView image,
                          const region_type& region) {
  const int shorter = std::min(region.width(), region.height());
  const int longer = std::max(region.width(), region.height());
  // Whole percent, rounded down, and both limits are exclusive: with a minimum of 4, a density of
  // 4.9 counts as 4 and fails.
  const int64_t density = int64_t{region.pixel_count} * 100 / region.area();
  return shorter >= limits.min_side && limits.max_aspect >= static_cast<double>(longer) / shorter &&
         longer <= std::max(image.width(), image.height()) / std::max(limits.size_divisor, 1) &&
         limits.min_density_percent < density && density < limits.max_density_percent;
}

bool has_char_moments(const CharShapeLimits& limits, const PrincipalAxis& axis) {
  if (axis.ratio < limits.elongation_floor) return false;
  // Folds the angle into a quarter turn and measures from its middle: 50 degrees is 5 off the
  // diagonal, 80 is 35. Adding 360 keeps the remainder from going negative for angles down to
  // -360.
  const int degrees_off_diagonal = std::abs((static_cast<int>(axis.angle) + 360) % 90 - 45);
  return axis.ratio >= limits.round_limit || degrees_off_diagonal >= limits.angle_tolerance;
}

bool has_few_busy(const Vector<int>& stroke_counts, int threshold) {
  const auto busy = std::count_if(stroke_counts.begin(), stroke_counts.end(),
                                  [&](int strokes) { return strokes > threshold; });
  // The third is rounded down, so 10 rows may have 3 busy ones and 2 rows none.
  return busy <= count_of(stroke_counts) / 3;
}

bool can_enlarge(ImageView source, const Rect& box) {
  return !source.is_bitonal() && !box.empty() && source.bounds().contains(box) &&
         std::max(box.width(), box.height()) <= kMaxSmallBoxSide;
}

Image enlarge_and_threshold(ImageView source, const Rect& box, int threshold) {
  // A longer side of 9 becomes 27 pixels, while 10 becomes 20.
  const int factor = std::max(box.width(), box.height()) <= kMaxTripledSide ? 3 : 2;
  Image enlarged = make_image(
      source.format().sized(box.width() * factor, box.height() * factor).as_bitonal(), kWhite);
  for (int y = 0; y < enlarged.height(); ++y) {
    const uint8_t* row = source.row(box.top + y / factor);
    for (int x = 0; x < box.width(); ++x) {
      if (is_ink_below(row, box.left + x, source.channels(), threshold)) {
        // Both ends of the span are included: at factor 3, source column 4 fills 12 to 14.
        // Dividing y by the factor repeats each source row as often.
        bitonal_fill_row_span(enlarged.row(y), x * factor, (x + 1) * factor - 1, false);
      }
    }
  }
  return enlarged;
}

}  // namespace

bool is_char_like_region(const CharShapeLimits& limits, ImageView image,
                         const region_type& region) {
  if (!has_enough_ink(limits, image, region)) return false;
  const PrincipalAxis axis = estimate_line_angle(region);
  // A region with the wrong proportions gets a second chance as a very thin stroke, and the moment
  // limits then do not apply to it.
  const bool plausible = has_char_proportions(limits, image, region)
                             ? has_char_moments(limits, axis)
                             : axis.ratio < kThinStrokeRoundness;
  return plausible && is_mostly_simple(region_run_profiles(region, image), limits.run_threshold);
}

bool has_char_shape(const CharShapeLimits& limits, ImageView image, const region_type& region) {
  return has_enough_ink(limits, image, region) && has_char_proportions(limits, image, region) &&
         has_char_moments(limits, estimate_line_angle(region));
}

bool is_mostly_simple(const RunProfiles& profiles, int run_threshold) {
  return has_few_busy(profiles.rows, run_threshold) &&
         has_few_busy(profiles.columns, run_threshold);
}

Image isolate_region(const region_type& region, int margin) {
  const Rect area = region.widened(margin, margin);
  Image picture = make_image({.width = area.width(), .height = area.height(), .bits = 1}, kWhite);
  // The runs are in image coordinates; the widened box's corner is the origin that moves them into
  // the picture, margin included.
  bitonal_clear_runs(picture, region.runs, {area.left, area.top});
  return picture;
}

Status extract_text_line_image(ImageView source, const Rect& box, int threshold, Image& enlarged) {
  // The box must lie inside the source, because its rows are then read without bounds checks. On
  // refusal `enlarged` keeps its content.
  if (!can_enlarge(source, box)) return return_error(Status::kImageParam);
  enlarged = enlarge_and_threshold(source, box, threshold);
  return Status::kOk;
}

CharGrid sample_char_candidate(ImageView source, ImageView bitonal, const Rect& box,
                               int threshold) {
  // A box that cannot be enlarged is no error here: the bitonal image is sampled instead, and
  // `threshold` goes unused.
  if (!can_enlarge(source, box)) return sample_char_grid(bitonal, box);
  const Image enlarged = enlarge_and_threshold(source, box, threshold);
  return sample_char_grid(enlarged, enlarged.bounds());
}

}  // namespace eqpx
