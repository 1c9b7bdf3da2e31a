/*
 * Finds the page in an image by repeated passes, each sweeping rows, columns or both at a finer
 * step and then judging the edge points. If the settings ask for rectangularization, a pass first
 * looks for a tetragon and may map the points onto a rectangle; a rectangle is then fitted once no
 * sweep is due for refinement. What a pass concludes is written to `redo_`, which names the sweeps
 * to repeat, and the search ends when it is empty. The state shared by the passes lives in
 * SearchState, from which the final result is made.
 */
#include "engine/pagedetect/search/page_search.h"

#include <cmath>

#include "engine/pagedetect/edges/side_evaluation.h"
#include "engine/pagedetect/scan/side_candidates.h"
#include "engine/pagedetect/search/search_state.h"
#include "engine/pagedetect/sides/camera_pose.h"

namespace eqpx::pagedetect {
namespace {

// The camera model must leave no corner farther than this from a right angle.
constexpr double kMaxReprojectedDeviationDegrees = 0.7;

bool is_sound_rectangle(const side_tube_stats_type& rectangle) {
  const PerSide<double>& at = rectangle.position;
  // A missing side holds kMissingSidePosition with the sign that points outwards: negative for
  // left and top, positive for right and bottom.
  const auto is_missing = [&](Side side) {
    return at[side] == -inward(side) * kMissingSidePosition;
  };
  return std::ranges::none_of(kAllSides, is_missing) && std::abs(rectangle.slope) <= 1 &&
         std::min(at.right - at.left, at.bottom - at.top) * std::hypot(rectangle.slope, 1) >=
             kMinPagePixels;
}

// Whether most points of a grid over `page` differ from the background.
bool stands_out(ImageView image, const BackgroundModel& background, const tetragon_type& page) {
  constexpr int kCells = 20;
  constexpr int kLevelTolerance = 8;
  constexpr int kMinPercent = 55;
  // `weight` is the share of `a` in twentieths, so weights 1 to 19 leave out the page's own sides.
  const auto blend = [](double_point_type a, double_point_type b, int weight) {
    return double_point_type{(a.x * weight + b.x * (kCells - weight)) / kCells,
                             (a.y * weight + b.y * (kCells - weight)) / kCells};
  };
  int inside = 0;
  int differing = 0;
  for (int column = 1; column < kCells; ++column) {
    const double_point_type top = blend(page.top_left, page.top_right, column);
    const double_point_type bottom = blend(page.bottom_left, page.bottom_right, column);
    for (int row = 1; row < kCells; ++row) {
      const double_point_type point = blend(top, bottom, row);
      const int x = truncate(point.x);
      const int y = truncate(point.y);
      // Points outside the image or in its outermost pixels are not counted, so a page that is
      // partly outside is judged by the rest.
      if (!image.bounds().widened(-1, -1).contains(x, y)) continue;
      bool differs = false;
      for (int c = 0; c < measured_channels(image); ++c) {
        const int level = image.pixel(x, y)[c];
        // One channel outside the widened background range is enough for the point to differ.
        differs |= level < background[c].low_min - kLevelTolerance ||
                   level > background[c].high_max + kLevelTolerance;
      }
      ++inside;
      differing += differs;
    }
  }
  // With all 361 points inside, the limit is 198 and 199 must differ. With no point inside, the
  // result is false.
  return differing > inside * kMinPercent / 100;
}

// Sweeps the image more and more finely until the edge points give a page or cannot get denser.
class Passes {
 public:
  explicit Passes(SearchState& search)
      : search_(search),
        plan_(search.plan),
        settings_(plan_.settings),
        edges_(search.outline.edges),
        sweeps_(search.image, settings_, plan_.models, edges_),
        detector_(search.image, plan_, edges_) {
    const Rect& area = plan_.area;
    search.rectangle.stats.position = {1.0 * area.left, 1.0 * area.right, 1.0 * area.top,
                                       1.0 * area.bottom};
    const double_point_type centre =
        settings_.use_precrop_roi
            ? centre_of(settings_.precrop_roi.roi_expanded)
            : double_point_type{std::trunc(area.width() / 2.0), std::trunc(area.height() / 2.0)};
    // The limit starts as a single point in the centre and becomes a real region when
    // choose_rectangle asks for a closer look.
    scan_limit_ = {centre, centre, centre, centre};
  }

  // Steps are halved before a pass, not after it, so even the first pass runs at half the planned
  // step where that is possible.
  Status run() {
    for (bool first = true; redo_.any(); first = false) {
      search_.outline.rect = {};
      search_.result.rect_dev_detected = false;
      halve_step(edges_.row_step, redo_.rows, first);
      halve_step(edges_.column_step, redo_.columns, first);
      EQPX_TRY(run_pass());
    }
    return Status::kOk;
  }

 private:
  // A later pass drops a sweep that cannot get finer, as it would only meet searched lines again.
  // The first pass keeps it, because nothing has been swept yet.
  void halve_step(int& step, bool& redo, bool first_pass) const {
    if (redo && plan_.can_halve(step)) {
      step /= 2;
    } else if (!first_pass) {
      redo = false;
    }
  }

  bool can_refine() const { return plan_.can_halve(std::max(edges_.row_step, edges_.column_step)); }

  void restart_at_finest_step() {
    // Twice the minimum, because the next pass halves the steps before it sweeps.
    edges_.row_step = edges_.column_step = 2 * plan_.min_step;
    redo_ = {true, true};
  }

  Status run_pass() {
    const bool detects = settings_.do_rectangularization_detection;
    const InnerRegion inner = {search_.rectangle.stats.position, scan_limit_};
    if (redo_.rows) sweeps_.find_lr_side_candidates(inner);
    const int flank_points = count_of(edges_.points.left) + count_of(edges_.points.right);
    // With too few points on the left and right, sweeping columns is put off and the search goes
    // straight to the finest step. For a minimum of 40 edges this happens below 10 points.
    if (!detects && flank_points < settings_.min_num_lms_edges / 4 &&
        plan_.can_halve(edges_.row_step)) {
      restart_at_finest_step();
      return Status::kOk;
    }
    if (redo_.columns) sweeps_.find_tb_side_candidates(inner);

    if (detects) EQPX_TRY(detect_tetragon());
    // With detection on, the rectangle waits until the detector asks for no more sweeps, but
    // choosing it can still request another pass.
    if (!detects || !redo_.any()) choose_rectangle();
    // Another pass may sweep only rows or only columns, so the lists it leaves alone must hold
    // measured points and not mapped ones.
    if (detects && redo_.any()) search_.restore_points();
    return Status::kOk;
  }

  Status detect_tetragon() {
    search_.result.rect_dev_attempted = true;
    search_.save_points();
    EQPX_TRY(detector_.detect(redo_, search_.tetragon));
    if (search_.tetragon.stands) EQPX_TRY(rectangularize_points());
    // Rejection is an error only when no finer sweep is possible; before that, a failed tetragon
    // just leads to another pass.
    if (!search_.tetragon.stands && !can_refine() && settings_.abort_if_page_reject) {
      return return_error(Status::kPageRejected);
    }
    // Unless the points were mapped onto a rectangle, whatever the detection did to them is undone
    // before the rectangle is chosen.
    if (!search_.result.rect_dev_detected) search_.restore_points();
    redo_ = detector_.sweeps_to_refine();
    return Status::kOk;
  }

  // Unless the tetragon is a rectangle already, maps the edge points onto one.
  Status rectangularize_points() {
    DetectedTetragon& page = search_.tetragon;
    PageOutline& outline = search_.outline;
    page.stands = intersection(page.corners).has_value();
    search_.status = page.stands ? Status::kOk : Status::kImageProcessing;
    if (!page.stands) return Status::kOk;

    reject_points_beyond_opposite_side(page.sides, edges_);
    // Saved a second time, so that a later restore brings back the points without those just
    // rejected.
    search_.save_points();
    search_.result.rect_dev_90_error = determine_rect_90_error(page.corners);
    search_.target = target_request(settings_);
    const bool distorted =
        search_.result.rect_dev_90_error > settings_.rectangularization_angle_thr;
    if (distorted && settings_.estimate_pitch_roll_focal_dist) {
      const Camera camera = {settings_.sensor_width, settings_.sensor_height,
                             settings_.focal_length};
      estimate_pitch_roll_focal_dist(search_.image.width(), search_.image.height(), page.corners,
                                     camera, outline.rect);
    }
    EQPX_TRY(search_.aim_at_rectangle(page.corners));
    // The tetragon is close enough to a rectangle: it still stands, but rect_dev_detected stays
    // false and the caller restores the points.
    if (!distorted) return Status::kOk;

    // Judged after the camera estimate and the aiming, and before the points are changed, so a
    // refusal leaves them unmapped.
    page.stands = accept_target();
    if (!page.stands) return Status::kOk;
    outline.lms.tetragon = outline.lms.crop_tetragon = page.corners;
    search_.result.sides = page.sides;
    EQPX_TRY(rectangularize_edges(search_.map_to_target(), edges_));
    search_.result.rect_dev_detected = true;
    return Status::kOk;
  }

  // Without an aspect in the settings, the one measured here is kept for the final target.
  bool accept_target() {
    const rect_param_typeB& rect = search_.outline.rect;
    TargetRequest& request = search_.target;
    if (rect.max_corner_deviation > kMaxReprojectedDeviationDegrees) return false;
    // A negative aspect means that none is set, and the measured one is adopted. Otherwise the two
    // must agree: 1.41 requested, 1.50 measured and a tolerance of 0.05 is refused.
    if (request.aspect < 0) {
      request.aspect = rect.target_aspect;
    } else if (std::abs(request.aspect - rect.target_aspect) > request.max_aspect_diff) {
      return false;
    }
    return is_usable_tetragon(rect.target_tetragon);
  }

  void choose_rectangle() {
    TubeChoice& rectangle = search_.rectangle;
    choose_side_tube(settings_, edges_, rectangle);
    if (!rectangle.holds_page(settings_)) return refine_weaker_sweep(rectangle.stats.support);
    rectangle.found = is_sound_rectangle(rectangle.stats);
    // `redo_` is left as it was, so sweeps still marked there run again at a finer step.
    if (!rectangle.found) return;

    tetragon_type& page = search_.outline.fit.tetragon;
    page = common_slope_rectangle_corners(rectangle.stats);
    if (stands_out(search_.image, search_.background, page) || !can_refine()) {
      redo_ = {};
      return;
    }
    // A page that looks like the background is checked closely, up to an inch inside its sides.
    side_tube_stats_type core = rectangle.stats;
    // Positions are measured along an axis, so an inch at right angles to a sloping side is longer
    // there: at 300 dpi and a slope of 0.75 it is 375.
    const double inch = search_.image.x_dpi() * std::hypot(core.slope, 1);
    for (Side side : kAllSides) core.position[side] += inward(side) * inch;
    // Later walks stop on reaching this core, through limit_stops in line_search.cpp.
    scan_limit_ = common_slope_rectangle_corners(core);
    restart_at_finest_step();
  }

  // Refines the sweep whose two sides have less support, with rows winning a tie. Supports of 30
  // and 20 against 40 and 35 choose the rows. If the weaker sweep cannot get finer, the other is
  // taken. Flags are only added here, never cleared.
  void refine_weaker_sweep(const PerSide<int>& support) {
    const bool rows_can = plan_.can_halve(edges_.row_step);
    const bool columns_can = plan_.can_halve(edges_.column_step);
    const bool rows_weaker = support.left + support.right <= support.top + support.bottom;
    redo_.rows |= rows_can && (rows_weaker || !columns_can);
    redo_.columns |= columns_can && (!rows_weaker || !rows_can);
  }

  SearchState& search_;
  const SearchPlan& plan_;
  const page_detect_settings_type& settings_;
  edges_struct& edges_;
  // Declared after the plan, settings and edges, because it and the detector are built from those
  // references.
  SideSweeps sweeps_;
  TetragonDetector detector_;
  tetragon_type scan_limit_;
  Sweeps redo_ = {true, true};
};

// Gives the result a neutral frame before the search: no rotation, the size of the searched area,
// and a shift to the precrop region's corner if there is one.
void start_result(const SearchPlan& plan, page_detect_result_type& result) {
  const page_detect_settings_type& settings = plan.settings;
  const double_point_type origin =
      settings.use_precrop_roi ? settings.precrop_roi.roi_bounds.top_left : double_point_type{};
  page_result_type& page = result.page_result;
  page.angle = 0;
  page.shift_x = origin.x;
  page.shift_y = origin.y;
  page.rot_width = plan.area.width();
  page.rot_height = plan.area.height();
  if (settings.do_rectangularization_detection) result.rect_dev_90_error = kUnmeasuredDeviation;
}

}  // namespace
}  // namespace eqpx::pagedetect

namespace eqpx {

// The passes object lives only for its run; what finish_search needs is left in `search`.
Status find_page_tetragon(ImageView image, const page_detect_settings_type& settings,
                          PageBackground& background, PageContents contents, PageOutline& outline,
                          page_detect_result_type& result) {
  using namespace pagedetect;
  const SearchPlan plan = plan_search(image, settings, background, outline.edges);
  start_result(plan, result);

  SearchState search = {image, plan, background.model, outline, result};
  EQPX_TRY(Passes(search).run());
  if (!report_side_tube(settings, search.rectangle, outline.edges, outline.fit,
                        result.page_result)) {
    // Without a reported page, the measured deviation would describe a tetragon that is not in the
    // result, so it is withdrawn.
    result.rect_dev_detected = false;
    result.rect_dev_90_error = kUnmeasuredDeviation;
  }
  return finish_search(search, contents);
}

}  // namespace eqpx
