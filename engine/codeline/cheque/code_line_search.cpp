/*
 * Fits a straight line through the centres of candidate boxes and counts the boxes selected along
 * it, once for each threshold, until a pass selects enough for a whole line. The location carries
 * the longest line from pass to pass, with the candidates it was found among. At the end the
 * thresholds are ranked by their counts, so that a later search can begin with the most fruitful
 * one.
 */
#include "engine/codeline/cheque/code_line_search.h"

#include "engine/records/network_slots.h"
#include "numeric/line_fit.h"

namespace eqpx::codeline {
namespace {

constexpr int kWholeLineChars = 15;
constexpr double kMinCharSideShare = 0.0052;  // Of the image's shorter side.

struct CandidateLine {
  BandLine line;
  LineSelection selection;
};

struct LineFitter {
  BandBoxes boxes;
  Axis axis;
  double tolerance;
  int min_chars;

  // Through the centres that lie in `range` across the axis; the selection is from all boxes.
  std::optional<CandidateLine> fit(Interval range) const {
    Vector<int> along;
    Vector<int> across;
    for (const Rect& box : boxes) {
      // Once oriented, x runs along the axis and y across it, so the same fit serves both
      // directions.
      const Point centre = oriented(axis, centre_pixel(box));
      if (!range.contains(centre.y)) continue;
      along.push_back(centre.x);
      across.push_back(centre.y);
    }
    const LineFit fit = fit_line_lms_int(along, across, min_chars, tolerance);
    // Beyond 45 degrees the line would run along the other axis rather than this one.
    if (!fit.valid() || std::abs(fit.slope) > 1) return std::nullopt;
    const BandLine line{axis, fit.slope, fit.offset};
    return CandidateLine{line, select_band_char_boxes(boxes, line, tolerance, min_chars)};
  }

  // As a last resort each half of the image is tried alone, where fewer strays outvote the line.
  std::optional<CandidateLine> find(int breadth, bool last_resort) const {
    std::optional<CandidateLine> whole = fit({0, breadth});
    if (!last_resort || (whole && whole->selection.count() >= min_chars)) return whole;
    // For a breadth of 101 the halves are 0 to 49 and 50 to 101, so no centre is in both.
    std::optional<CandidateLine> upper = fit({0, breadth / 2 - 1});
    std::optional<CandidateLine> lower = fit({breadth / 2, breadth});
    // A tie goes to the upper half. If neither half gives a line there is none, even if the whole
    // image gave a short one.
    return !upper || (lower && lower->selection.count() > upper->selection.count()) ? lower : upper;
  }
};

// Improves on `best` if it can. Returns the characters of the last line that it looked at.
int search_pass(const CandidateFinder& finder, const CodeLineSearch& search, bool last_resort,
                CodeLineLocation& best) {
  const ImageView image = finder.image();
  const Axis longer = image.width() >= image.height() ? Axis::kHorizontal : Axis::kVertical;
  best.tolerance = median_size(finder.first()) / 3.0;
  int selected = 0;
  for (Axis axis : kBothAxes) {
    if (axis != longer && !search.both_directions) continue;
    const LineFitter fitter{finder.first(), axis, best.tolerance, search.min_chars};
    std::optional<CandidateLine> found = fitter.find(image.extent(other(axis)), last_resort);
    if (!found) continue;
    selected = found->selection.count();
    // On equal counts the earlier find stays, and an empty selection is never taken for a line.
    if (selected <= count_of(best.chars)) continue;
    best.line = found->line;
    best.chars = std::move(found->selection.chars);
    best.candidates = finder.first();
  }
  return selected;
}

}  // namespace

FontSearch code_line_font(ImageView image, const check_settings_typeQPX& settings) {
  FontSearch font;
  font.first = {.slot = char_slot::kMicrDetector, .capacity = settings.check_max_num_micr};
  // A shorter side of 2000 pixels gives 10; up to 1538 pixels the result is 7.
  font.min_side =
      std::max(7, truncate(std::min(image.width(), image.height()) * kMinCharSideShare));
  return font;
}

Status locate_code_line(CandidateFinder& finder, const CodeLineSearch& search,
                        CodeLineLocation& best) {
  best = {};
  const int all_passes = count_of(search.thresholds);
  std::array<int, CheckThresholds().size()> selected{};
  // Another threshold would show nothing new in a bitonal image, so one pass is enough.
  for (int pass = 0; pass < (finder.image().is_bitonal() ? 1 : all_passes); ++pass) {
    EQPX_TRY(finder.search_at(search.thresholds[pass]));
    selected[pass] = search_pass(finder, search, pass == all_passes - 1, best);
    if (selected[pass] >= kWholeLineChars) break;
  }
  // Counts of 4, 12 and 9 put the second threshold first, then the third, then the first. The -1
  // takes a ranked pass out of the running, and passes that were not run count as 0 and keep their
  // order.
  for (uint8_t& threshold : best.next_thresholds) {
    const auto most = std::ranges::max_element(selected);
    threshold = search.thresholds[most - selected.begin()];
    *most = -1;
  }
  return Status::kOk;
}

}  // namespace eqpx::codeline
