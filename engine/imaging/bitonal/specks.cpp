/*
 * Whitens unwanted black components in place. Sizes 1 and 2 go to the fast passes; the other
 * filters share whiten_regions_if, which groups the black runs into regions, puts each to a
 * predicate and whitens the runs of those it picks. Grouping ends before the first pixel changes,
 * so a verdict does not depend on earlier removals.
 */
#include "engine/imaging/bitonal/specks.h"

#include <cmath>

#include "engine/imaging/bitonal/speck_passes.h"
#include "engine/imaging/measure/shape.h"
#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

constexpr double kStrokeAngleToleranceDegrees = 20;

template <class Unwanted>
Status whiten_regions_if(MutableImageView image, Connectivity connectivity, Unwanted unwanted) {
  region_list_type regions;
  EQPX_TRY(find_connected_regions(image, regions, RunColor::kBlack, connectivity));
  for (const region_type& region : regions) {
    if (unwanted(region)) bitonal_set_runs(image, region.runs);
  }
  return Status::kOk;
}

bool is_unwanted_stroke(const region_type& region, const ThinStrokes& strokes) {
  if (region.width() < strokes.size_limit && region.height() < strokes.size_limit) return true;
  if (region.area() >= strokes.area_limit) return false;
  const PrincipalAxis axis = estimate_line_angle(region);
  const auto lies_at = [&](double angle) {
    // The sign of the axis angle is dropped, so a stroke matches whichever way it leans: with
    // `angle` 0, an axis at -85 is 5 degrees from the right angle and passes.
    return std::abs(std::abs(axis.angle) - angle) < kStrokeAngleToleranceDegrees;
  };
  return axis.ratio < strokes.ratio_limit &&
         (lies_at(strokes.angle) || lies_at(strokes.angle + 90));
}

}  // namespace

Status despeckle_bitonal(MutableImageView image, int size, Connectivity connectivity) {
  if (!imaging::has_bit_pixels(image)) return return_error(Status::kImageParam);
  if (size == 1) imaging::remove_single_specks(image, connectivity);
  if (size == 2) imaging::remove_pair_specks(image, connectivity);
  // Zero and negative sizes end here too, with the image unchanged.
  if (size <= 2) return Status::kOk;
  const SizeClass square{size, size};
  return remove_regions_by_size_class(image, {&square, 1}, connectivity);
}

Status remove_regions_by_size_class(MutableImageView image, std::span<const SizeClass> classes,
                                    Connectivity connectivity) {
  return whiten_regions_if(image, connectivity, [classes](const region_type& region) {
    // One class must hold both sides: with classes 10 x 2 and 2 x 10, a 5 x 5 region stays.
    return std::ranges::any_of(classes, [&](SizeClass size) {
      return region.width() <= size.width && region.height() <= size.height;
    });
  });
}

Status remove_thin_strokes_at_angle(MutableImageView image, const ThinStrokes& strokes) {
  if (strokes.size_limit == 0) return Status::kOk;
  return whiten_regions_if(image, Connectivity::kEight, [&](const region_type& region) {
    return is_unwanted_stroke(region, strokes);
  });
}

}  // namespace eqpx
