/*
 * Groups the components of a page into lines for one angle. SearchFrame turns the boxes so that
 * text of that angle runs from left to right, keeps graphics out of the baseline search, and turns
 * the finished lines back before they join the page's lists. The full grouping searches in two
 * passes, then filters, joins and scores the lines and hands out small components; the mask
 * variant makes one pass and stops there. Work on found lines has to happen before turn_back,
 * because the helpers expect horizontal lines.
 */
#include "engine/text/lines/line_grouping.h"

#include <iterator>
#include <span>

#include "engine/imaging/measure/shape.h"
#include "engine/text/lines/baseline_search.h"
#include "engine/text/lines/line_cleanup.h"
#include "engine/text/lines/line_scores.h"
#include "engine/text/lines/small_components.h"

namespace eqpx::textlines {
namespace {

constexpr int kMinPictureCrossings = 11;
constexpr int kFlatAspect = 3;
constexpr int kSparseAreaPerPixel = 6;

// The page, turned so that the lines of one angle run from left to right.
class SearchFrame {
 public:
  // The bounds are computed through direction(), which reads angle_, so angle_ must stay declared
  // before bounds_.
  SearchFrame(ImageView page, int angle)
      : page_(page), angle_(angle), bounds_(levelled(page.bounds(), direction())) {}

  Axis direction() const { return direction_of_angle(angle_); }

  // Works on its own copy and turns just the box. The region behind each component stays in page
  // orientation, which is_graphic and turn_back both rely on.
  Vector<Component> turned(Vector<Component> components) const {
    for (Component& component : components) {
      component.box = turn(component.box, page_.bounds(), angle_);
    }
    return components;
  }

  // Member boxes are taken afresh from their regions instead of being rotated a second time. At
  // 180 degrees, left to right in the frame is right to left on the page, so the members are
  // reversed as well. The elements of `found` are moved out.
  void turn_back(LineList& found, PageLines& lines) const {
    for (LineCandidate& line : found) {
      line.box = turn(line.box, bounds_, 360 - angle_);
      for (Component& member : line.members) member.box = *member.region;
      if (angle_ == 180) std::ranges::reverse(line.members);
    }
    std::ranges::move(found, std::back_inserter(lines[direction()]));
  }

  // Rules, frames and pictures. A busy component is a picture if it is larger than an inch
  // divided by `inch_divisor`.
  bool is_graphic(const Component& component, int min_height, int inch_divisor) const {
    const Rect& box = component.box;
    // A box of 400 by 20 pixels with 1000 black ones counts as flat and sparse, since 3 * 20 < 400
    // and 8000 / 1000 = 8, provided that min_height is at most 20. The region must have pixels, as
    // their count is the divisor.
    const bool flat_and_sparse = box.height() >= min_height &&
                                 kFlatAspect * box.height() < box.width() &&
                                 box.area() / component.region->pixel_count >= kSparseAreaPerPixel;
    if (flat_and_sparse || box.rows() == bounds_.rows() || box.columns() == bounds_.columns()) {
      return true;
    }
    const Axis measured = other(direction());
    // Counting crossings means scanning the region, so the size test comes first. At 300 dpi with
    // a divisor of 2, a length of 151 still returns here and 152 goes on to the count.
    if (box.along(measured).length() - 1 <= page_.dpi(measured) / inch_divisor) return false;
    const RunProfiles profiles = region_run_profiles(*component.region, page_);
    return (measured == Axis::kVertical ? profiles.column_crossings : profiles.row_crossings) >=
           kMinPictureCrossings;
  }

 private:
  static Rect turn(const Rect& box, const Rect& bounds, int angle) {
    // Two opposite corners are enough, but after the rotation they may be any opposite pair, so
    // minimum and maximum sort out the sides again.
    const Point a = rotate_point(bounds.width(), bounds.height(), angle, Point{box.left, box.top});
    const Point b =
        rotate_point(bounds.width(), bounds.height(), angle, Point{box.right, box.bottom});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }

  ImageView page_;
  int angle_;
  Rect bounds_;
};

// A second, more lenient pass finds short lines, which need a line of the first pass beside them.
LineList collect_in_two_passes(BaselineSearch& search, const find_text_settings_type& settings) {
  LineList lines;
  const auto run_pass = [&](int min_components) {
    search.collect_lines(min_components, lines);
    for (LineCandidate& line : lines) search.attach_loose_components(line);
  };
  const bool strict = settings.min_comps_for_line >= BaselineSearch::kStrongLineComponents;
  run_pass(strict ? settings.min_comps_for_line : BaselineSearch::kStrongLineComponents);
  // Without a line from the first pass nothing could support a second one, so the lenient pass is
  // skipped.
  if (lines.empty()) return lines;

  const size_t first_pass_count = lines.size();
  run_pass(strict ? settings.min_comps_for_line - 1 : 1);
  // The span is taken after the second pass, as growing the list can move its elements. Splitting
  // it at first_pass_count relies on collect_lines appending at the end.
  const std::span<LineCandidate> all = lines;
  const Leeway leeway{settings.dist_above_line, settings.dist_below_line};
  for (LineCandidate& line : all.subspan(first_pass_count)) {
    line.supported = std::ranges::any_of(all.first(first_pass_count), [&](const auto& backer) {
      return supports(backer, line, Axis::kHorizontal, leeway);
    });
  }
  // In strict mode, unsupported lines go at once. Otherwise they stay marked, and the later steps
  // neither score them nor give them small components.
  if (strict) std::erase_if(lines, [](const LineCandidate& line) { return !line.supported; });
  return lines;
}

int count_taller_than(const LineCandidate& line, int64_t height) {
  return static_cast<int>(std::ranges::count_if(
      line.members, [&](const Component& member) { return member.box.height() > height; }));
}

}  // namespace

void group_components_into_lines(ImageView page, const Components& components, int angle,
                                 const find_text_settings_type& settings, PageLines& lines) {
  const SearchFrame frame(page, angle);
  const Components turned{frame.turned(components.large), frame.turned(components.small),
                          components.id_count};
  BaselineSearch search(turned.large, page.x_dpi(), settings);
  search.exclude(
      [&](const Component& c) { return frame.is_graphic(c, settings.min_comp_height, 1); });
  LineList found = collect_in_two_passes(search, settings);

  // The setting is a height in pixels at 300 dpi: 12 becomes 8 on a page of 200 dpi. A line needs
  // at least one member taller than that.
  const int64_t min_height = int64_t{page.x_dpi()} * settings.small_line_height / 300;
  std::erase_if(found, [&](const auto& line) { return count_taller_than(line, min_height) == 0; });
  join_overlapping_lines(found, Axis::kHorizontal, settings);
  for (LineCandidate& line : found) {
    // Counted after joining has merged members and before small components arrive, because
    // attach_unless_noise weighs specks against this number.
    line.main_count = count_taller_than(line, line.char_height / 2);
    if (line.supported) score_line_pitch(line, min_height);
  }
  if (settings.check_for_diacritics) {
    attach_small_components_exclusive(found, turned, settings.small_comp_thr);
  } else {
    attach_small_components(found, turned, settings.small_comp_thr);
  }
  frame.turn_back(found, lines);
}

void group_components_for_mask(ImageView page, const Components& components, int angle,
                               const find_text_settings_type& settings, PageLines& lines) {
  const SearchFrame frame(page, angle);
  BaselineSearch search(frame.turned(components.large), page.dpi(other(frame.direction())),
                        settings);
  search.exclude(
      [&](const Component& c) { return frame.is_graphic(c, settings.min_comp_height, 2); });
  LineList found;
  search.collect_lines(settings.min_comps_for_line, found);
  frame.turn_back(found, lines);
}

}  // namespace eqpx::textlines
