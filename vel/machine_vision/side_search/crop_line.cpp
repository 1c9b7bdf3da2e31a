/*
 * Measures how far each candidate line ends from the reference corners, then picks the nearest
 * that is more than a pixel away. Two passes over the candidates are needed, because the smallest
 * distance must be known before the farther ones can be dropped. Dropping means setting the
 * strength to 0 in the caller's candidates.
 */
#include "vel/machine_vision/side_search/crop_line.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr double kSameLinePixels = 1;

// Writes the peak's crop distance, or drops it for being too far.
bool measure(const CropLineSearch& search, const StraightenedTetragon& document,
             proj_peak_type& peak) {
  const tetragon_type& reference = search.reference ? *search.reference : document.map.target;
  double mean = 0;
  for (Side end : neighbours_of(search.side)) {
    std::optional<double_point_type> point =
        crossing(search.side, peak.line(), at(search.lines, end));
    if (document.straightened) point = point_coord_after_rectangularization(document.map, *point);
    if (!point) return false;
    const double distance = length_of(*point, corner_between(reference, search.side, end));
    // One end that is too far is enough to drop the candidate, even if the mean would be within
    // the distance.
    if (distance > search.max_distance) peak.strength = 0;
    mean += distance / 2;
  }
  if (peak.found()) peak.crop_distance = mean;
  return true;
}

}  // namespace

bool determine_crop_line(const CropLineSearch& search, const StraightenedTetragon& document,
                         check_side_type& candidates, linear_side_type& line) {
  bool measured = true;
  double nearest = 99999.9;
  for_each_peak(candidates, [&](proj_peak_type& peak) {
    // After a first failure no further candidate is measured, and the return below leaves `line`
    // as it was.
    measured = measured && measure(search, document, peak);
    if (peak.found() && peak.crop_distance > kSameLinePixels) {
      nearest = std::min(nearest, peak.crop_distance);
    }
  });
  if (!measured) return false;

  // Of distances 0.4, 3 and 7, all outside the limit, 3 gives the line and 7 is dropped, while 0.4
  // keeps its strength as the side itself.
  for_each_peak(candidates, [&](proj_peak_type& peak) {
    // The sign lets one test serve opposite sides: with -1 and a limit of 500, an offset of 480
    // gives 20 and is inside, 510 gives -10 and is not. One exactly on the limit stays.
    const bool is_inside = inward(search.side) * (peak.edge_position - search.limit) > 0;
    if (peak.crop_distance > nearest || is_inside) {
      peak.strength = 0;
    } else if (peak.crop_distance > kSameLinePixels) {
      line = peak.line();
    }
  });
  return true;
}

}  // namespace tavex::vel::machine_vision
