/*
 * Fits a line to the edge points of each side and combines the four into a page tetragon. A caller
 * runs detect after a sweep; while a missing side can still gain from a finer scan, detect returns
 * without a tetragon, and sweeps_to_refine names the sweeps to repeat. Once no refinement remains,
 * doubtful sides are rejected, curves are tried and lost sides are made up or the page is refused.
 * The methods share corners_, sides_ and edges_.fitted, so corners must be computed anew before a
 * step that relies on changed sides.
 */
#include "engine/pagedetect/search/tetragon_detection.h"

#include <cmath>

#include "engine/pagedetect/side_frame.h"

namespace eqpx::pagedetect {
namespace {

// A side alone is fitted in a wider tube than a rectangle's.
constexpr double kTubeWidening = 1.5;

// How far a bowed side may lie from its straight fit.
constexpr double kMaxBowInches = 0.08;

// Two opposite corners suffice only because the tetragon is upright; for a turned one the result
// would be wrong.
PerSide<double> borders_of(const tetragon_type& upright) {
  return {upright.top_left.x, upright.bottom_right.x, upright.top_left.y, upright.bottom_right.y};
}

int count_set(const PerSide<bool>& flags) {
  return flags.left + flags.right + flags.top + flags.bottom;
}

}  // namespace

// Members are initialised in the order of their declaration, so settings_ has to be declared ahead
// of default_position_, whose initialiser reads it.
TetragonDetector::TetragonDetector(ImageView image, const SearchPlan& plan, edges_struct& edges)
    : image_(image),
      plan_(plan),
      settings_(plan.settings),
      edges_(edges),
      default_position_(borders_of(settings_.use_precrop_roi ? settings_.precrop_roi.roi_bounds
                                                             : corners_of(image.bounds()))) {}

Status TetragonDetector::detect(Sweeps swept, DetectedTetragon& found) {
  tubes_ = determine_error_thr(edges_);
  for (Side side : kAllSides) tubes_[side] *= kTubeWidening;
  // Holds nothing but the tubes until all four sides exist, so that an early return does not leave
  // the previous pass's tetragon behind.
  found = {.tubes = tubes_};

  fit_sides(swept);
  // Vetting waits for the final lines, since a side that is refitted later could still change the
  // corners it is judged by.
  if (!sweeps_to_refine().any()) {
    EQPX_TRY(vet_sides());
    EQPX_TRY(fit_parabolas());
  }

  bool complete = count_set(edges_.fitted) == count_of(kAllSides);
  // A side is lost only if its own step cannot be halved again. One lost side is enough to make up
  // sides or reject the page, even while the other sweep could still be refined.
  const auto is_lost = [&](Side side) { return !edges_.fitted[side] && !can_refine(side); };
  if (std::ranges::any_of(kAllSides, is_lost)) {
    if (settings_.abort_if_page_reject) return return_error(Status::kPageRejected);
    EQPX_TRY(make_up_sides(complete));
  }
  // Not a failure: some side is still open, and `found` carries just the tubes.
  if (!complete) return Status::kOk;

  EQPX_TRY(find_tetragon_corners_from_sides(image_.width(), image_.height(), sides_.curved,
                                            SideOffset::kFitted, corners_));
  // Needs the corners computed just above, as the points are spread between them.
  lay_points_on_made_up_sides();
  found = {has_plausible_shape(), corners_, sides_.curved, tubes_};
  return Status::kOk;
}

// Rows supply the points of left and right, columns those of top and bottom. One missing side
// repeats the sweep for both of its pair.
Sweeps TetragonDetector::sweeps_to_refine() const {
  const PerSide<bool>& fitted = edges_.fitted;
  return {.rows = !(fitted.left && fitted.right) && can_refine(Side::kLeft),
          .columns = !(fitted.top && fitted.bottom) && can_refine(Side::kTop)};
}

SidePoints TetragonDetector::points_of(Side side) const {
  return {side, edges_.points[side], image_.bounds(), tubes_[side]};
}

bool TetragonDetector::can_refine(Side side) const {
  return plan_.can_halve(is_vertical(side) ? edges_.row_step : edges_.column_step);
}

void TetragonDetector::fit_sides(Sweeps swept) {
  for (Side side : kAllSides) {
    const bool has_new_points = is_vertical(side) ? swept.rows : swept.columns;
    // If the near side got no line, the sweep will be repeated at a finer step, so fitting the far
    // side now would be wasted. The test needs kAllSides to list near sides before far ones to see
    // this pass's result.
    const bool sweep_is_repeated = !is_near(side) && !has_line_[opposite(side)] && can_refine(side);
    if (has_new_points && !sweep_is_repeated) {
      const std::optional<tetragon_side_type> line = fit_straight_side(points_of(side));
      has_line_[side] = line.has_value();
      at(edges_.fits, side) = line.value_or(tetragon_side_type{});
    }
  }
  // Vetting clears only `fitted` and leaves has_line_ alone, so a rejected side counts again in
  // the next pass and is judged afresh.
  edges_.fitted = has_line_;
  sides_ = {edges_.fits, edges_.fits};
}

Status TetragonDetector::find_straight_corners() {
  for (Side side : kAllSides) {
    // A missing side is stood in for by a line parallel to its border, at the edge of the image or
    // of the pre-crop region, so that corners can be computed at all.
    if (!edges_.fitted[side]) sides_.set(side, {0, 0, default_position_[side], 0});
  }
  return find_tetragon_corners_from_sides(image_.width(), image_.height(), sides_.straight,
                                          SideOffset::kFitted, corners_);
}

Status TetragonDetector::vet_sides() {
  EQPX_TRY(find_straight_corners());
  reject_sides_that_cut_neighbours();
  // The first check may have dropped sides, which now move to their default positions; the second
  // check has to see the corners that result.
  EQPX_TRY(find_straight_corners());
  reject_sides_too_close();
  return Status::kOk;
}

// A line beyond which a neighbouring side goes on is printed on the page, not its edge.
void TetragonDetector::reject_sides_that_cut_neighbours() {
  const int shadow =
      settings_.remove_shadows ? pixels_from_200ths(settings_.shadow_dist, image_.x_dpi()) : 0;
  const int allowance = settings_.phone_camera_margin + shadow;
  for (Side side : kAllSides) {
    const Interval support = support_extent(points_of(side), at(sides_.straight, side));
    for (Side end : neighbours_of(side)) {
      const double_point_type corner = corner_between(corners_, side, end);
      const int reach = is_near(end) ? support.first : support.last;
      // The sign from inward() makes the overshoot positive at both ends. If the top's points
      // reach x = 900 but the right side meets it at 800, (800 - 900) * -1 = 100 exceeds an
      // allowance of 20 and the right side is dropped.
      if ((along(side, corner) - reach) * inward(end) > allowance) edges_.fitted[end] = false;
    }
  }
}

// Of two sides that nearly meet, the one farther from its own border goes.
void TetragonDetector::reject_sides_too_close() {
  for (Side side : kAllSides) {
    const auto [from, to] = side_ends(corners_, side);
    const auto [near, far] = neighbours_of(side);
    // The side's length between its two neighbours must exceed kMinPagePixels; crossed neighbours
    // give a negative length and fail too.
    if (along(side, from) < along(side, to) - kMinPagePixels) continue;
    // With an extent of 1000 and ends at 600 and 605, the near side is 600 from its border and the
    // far one 395, so the near one goes. On a tie the far one goes.
    const bool near_goes = along(side, from) > image_.extent(axis_of(side)) - along(side, to);
    edges_.fitted[near_goes ? near : far] = false;
  }
}

Status TetragonDetector::fit_parabolas() {
  if (!settings_.try_parabolic_fit) return Status::kOk;
  for (Side side : kAllSides) {
    if (!edges_.fitted[side]) continue;
    const double extent = image_.extent(axis_of(side));
    const auto [from, to] =
        side_ends(count_set(edges_.fitted) == 1 ? corners_of(image_.bounds()) : corners_, side);
    EQPX_TRY(check_side_parabolic(points_of(side), at(sides_.straight, side),
                                  image_.x_dpi() * kMaxBowInches, std::max(along(side, from), 0.0),
                                  std::min(along(side, to), extent), at(sides_.curved, side)));
  }
  return Status::kOk;
}

Status TetragonDetector::make_up_sides(bool& completed) {
  CompletionRules rules = {.border = borders_of(corners_of(image_.bounds())),
                           .margin = settings_.phone_camera_margin};
  for (Side side : kAllSides) {
    // The border moves inward only if the pre-crop edge, widened by the margin, lies inside the
    // image. A left edge at 100 with a margin of 20 gives 80, while one at 0 gives -20 and the
    // image border stays.
    const double widened = default_position_[side] - inward(side) * rules.margin;
    if ((widened - rules.border[side]) * inward(side) > 0) rules.border[side] = widened;
  }
  // Vetting may have been skipped or may have dropped sides since the corners were last computed,
  // and fit_parabolas takes its range from them.
  EQPX_TRY(find_straight_corners());
  EQPX_TRY(fit_parabolas());
  completed = complete_sides(edges_.fitted, rules, sides_, edges_);
  return Status::kOk;
}

void TetragonDetector::lay_points_on_made_up_sides() {
  // At least one gap avoids a division by zero. Both ends are included, so 4 gaps between x = 0
  // and 100 give points at 0, 25, 50, 75 and 100.
  const int gaps = std::clamp(settings_.min_num_lms_edges, 1,  //
                              std::max(image_.width(), image_.height()));
  for (Side side : kAllSides) {
    if (edges_.fitted[side]) continue;
    const auto [from, to] = side_ends(corners_, side);
    edges_.points[side].clear();
    for (int i = 0; i <= gaps; ++i) {
      edges_.points[side].push_back({from.x + i * (to.x - from.x) / gaps,
                                     from.y + i * (to.y - from.y) / gaps, kFirstTubeLabel});
    }
  }
}

// Opposite sides are compared by the angles of their straight fits, even if curves were found.
// Slopes of 0.02 and -0.01 differ by about 1.72 degrees, which passes a threshold of 2; a
// difference equal to the threshold does not pass.
bool TetragonDetector::has_plausible_shape() const {
  const auto is_parallel_enough = [&](const tetragon_side_type& a, const tetragon_side_type& b) {
    return degrees(std::abs(std::atan(a.b) - std::atan(b.b))) < settings_.side_angle_diff_thr;
  };
  const tetragon_sides_type& lines = sides_.straight;
  return is_usable_tetragon(corners_) && is_parallel_enough(lines.left, lines.right) &&
         is_parallel_enough(lines.top, lines.bottom);
}

}  // namespace eqpx::pagedetect
