#include "engine/codeline/sides/mrz_search.h"

#include <cmath>

#include "engine/codeline/sides/side_mask.h"
#include "numeric/side_frame.h"

namespace eqpx::sidesearch {
namespace {

// The corridors, in inches from the centres of the band's outermost characters.
constexpr double kBottomNearest = 0.1;
constexpr double kBottomFarthest = 0.6;
constexpr double kFlankAbove = 2;
constexpr double kFlankBelow = 0.3;
constexpr double kFlankFarthest = 0.75;
constexpr double kThreeLineRightFarthest = 0.9;
constexpr double kTwoLineCardLeftNearest = 0.1;
constexpr double kRightNearest = 0.05;  // Outside the band on a two-line card, else inside it.

// Where a side that cannot be seen is put, in inches from a bound of its corridor.
constexpr double kUnseenBottom = 0.5;
constexpr double kUnseenFlank = 0.2;

// The top corridor, in character heights from the predicted top.
constexpr double kAboveTop = 3.5;
constexpr double kBelowTop = 5;
constexpr double kThreeLineBelowTop = 5.5;

constexpr int kLevelBoundThickness = 2;

// A left side must be seen beside the zone: in a fifth of the rows in which the best one is, unless
// even that is seen over less than one and a half line spacings.
constexpr int kSupportColumnReach = 2;
constexpr int kSupportDivisor = 5;
constexpr double kLeastSupportSpacings = 1.5;

class MrzSearch {
 public:
  MrzSearch(ImageView image, const mrz_settings_type& settings, const MrzFrame& frame,
            std::span<const MrzFormat> formats, MrzSides& found)
      : image_(image),
        settings_(settings),
        frame_(frame),
        formats_(formats),
        line_length_(formats[0].line_length),
        left_(frame.rectified_band.top_left.x),
        right_(frame.rectified_band.bottom_right.x),
        top_(frame.rectified_band.top_left.y),
        bottom_(frame.rectified_band.bottom_right.y),
        found_(found) {}

  Status find_bottom() {
    const double inch = frame_.inch_down;
    EQPX_TRY(place_corridor(left_, bottom_ + kBottomNearest * inch, right_,
                            bottom_ + kBottomFarthest * inch));
    EQPX_TRY(search_around(Side::kBottom, shifted(bounds_.top, kUnseenBottom * inch),
                           settings_.mrz_max_angle_diff_bot));
    const Line middle = {0, (frame_.band.bottom_left.x + frame_.band.bottom_right.x) / 2};
    found_.chosen.bottom = choose_line_towards(Side::kTop, found_.candidates.bottom, middle);
    return Status::kOk;
  }

  Status find_left() {
    const double gap = line_length_ == kTwoLineCard.line_length ? kTwoLineCardLeftNearest : 0;
    EQPX_TRY(
        place_flank(left_ - kFlankFarthest * frame_.inch_across, left_ - gap * frame_.inch_down));
    EQPX_TRY(search_around(Side::kLeft, shifted(bounds_.left, -kUnseenFlank * frame_.inch_across),
                           settings_.mrz_max_angle_diff_lr));
    found_.chosen.left = choose_left();
    return Status::kOk;
  }

  Status find_right() {
    const double gap = line_length_ == kTwoLineCard.line_length ? kRightNearest : -kRightNearest;
    const double reach =
        line_length_ == kThreeLineCard.line_length ? kThreeLineRightFarthest : kFlankFarthest;
    EQPX_TRY(place_flank(right_ + gap * frame_.inch_down, right_ + reach * frame_.inch_across));
    EQPX_TRY(search_around(Side::kRight, shifted(bounds_.left, kUnseenFlank * frame_.inch_across),
                           settings_.mrz_max_angle_diff_lr));
    found_.chosen.right = choose_line_towards(Side::kLeft, found_.candidates.right, frame_.lower);
    return Status::kOk;
  }

  // The width found gives the scale at which each format's height is laid off from the bottom.
  Status find_top() {
    const double left = frame_.column_of(found_.chosen.left);
    const double right = frame_.column_of(found_.chosen.right);
    const auto on_bottom = [&](double x) {
      return frame_.rectify({x, line_at(found_.chosen.bottom, x)});
    };
    const Position first = on_bottom(0);
    const Position last = on_bottom(image_.width() - 1);
    const double bottom = (first.y + last.y) / 2;

    const double below =
        line_length_ == kThreeLineCard.line_length ? kThreeLineBelowTop : kBelowTop;
    double upper = image_.height();
    double lower = 0;
    for (const MrzFormat& format : formats_) {
      const double stretch = (right - left) / (format.width * frame_.inch_across);
      const double top = bottom - format.height * frame_.inch_down * stretch;
      found_.predictions.push_back(frame_.in_image(upright_tetragon(left, top, right, bottom)));
      upper = std::min(upper, top - kAboveTop * frame_.char_height);
      lower = std::max(lower, top + below * frame_.char_height);
    }
    EQPX_TRY(place_corridor(left, upper, right, lower));
    found_.top_corridor = bounds_;

    // An unseen top falls onto the bottom, which leaves no document.
    const double angles[] = {angle_of_slope(bounds_.top.slope),
                             angle_of_slope(bounds_.bottom.slope)};
    return search(Side::kTop, line_through(Side::kTop, first, last),
                  std::ranges::max(angles) - settings_.mrz_max_angle_diff_top,
                  std::ranges::min(angles) + settings_.mrz_max_angle_diff_top);
  }

 private:
  static Line shifted(Line line, double by) { return {line.slope, line.offset + by}; }

  // From a box of the rectified frame.
  Status place_corridor(double left, double top, double right, double bottom) {
    const tetragon_type corners = frame_.in_image(upright_tetragon(left, top, right, bottom));
    for (Side side : kAllSides) at(bounds_, side) = line_of_side(corners, side);
    const Position centre = centre_of(corners);
    return std::isfinite(centre.x + centre.y) ? Status::kOk : Status::kImageProcessing;
  }

  Status place_flank(double left, double right) {
    return place_corridor(left, top_ - kFlankAbove * frame_.inch_down, right,
                          bottom_ + kFlankBelow * frame_.inch_down);
  }

  Status search_around(Side side, Line predicted, double tolerance) {
    const double angle = angle_of_slope(predicted.slope);
    return search(side, predicted, angle - tolerance, angle + tolerance);
  }

  Status search(Side side, Line predicted, double angle_min, double angle_max) {
    const CorridorRows corridor(image_.width(), image_.height(), 1, bounds_);
    mask_ = create_luv_diff_mask(image_, corridor, side, settings_.mrz_luv_thr);
    for (Side bound : kAllSides) {
      clear_bound(mask_, bounds_, bound, is_vertical(side) ? 0 : kLevelBoundThickness);
    }
    Vector<Line>& lines = found_.candidates[side];
    EQPX_TRY(determine_side_boundary({.side = side,
                                      .angle_min = angle_min,
                                      .angle_max = angle_max,
                                      .angle_window = settings_.mrz_alt_angle_diff,
                                      .extent_percent = settings_.mrz_falloff_percent,
                                      .extra_percent = settings_.mrz_alt_angle_peak_thr,
                                      .edge_width = frame_.box_height},
                                     mask_, corridor, bounds_, lines));
    if (lines.empty()) lines.push_back(predicted);
    return Status::kOk;
  }

  double line_spacing() const { return frame_.lower.offset - frame_.upper.offset; }

  // The rows beside the zone, and a line spacing beyond it, in which the mask shows the line.
  int support_of(Line line) const {
    const int first = truncate(intersect_lines(line, shifted(frame_.upper, -line_spacing())).y);
    const int last = truncate(intersect_lines(line, shifted(frame_.lower, line_spacing())).y);
    const int width = mask_.width();
    int rows = 0;
    for (int y = std::max(first, 0); y <= std::min(last, mask_.height() - 1); ++y) {
      const int x = std::min(std::max(round_half_up(line_at(line, y)), 1), width - 1);
      const uint8_t* row = mask_.row(y);
      rows += std::count(row + std::max(x - kSupportColumnReach, 0),
                         row + std::min(x + kSupportColumnReach + 1, width), kBlack) > 0;
    }
    return rows;
  }

  // The edge of the portrait is a strong line too, but it does not run past the zone.
  Line choose_left() const {
    Vector<Line> lines = found_.candidates.left;
    int best = 0;
    for (Line line : lines) best = std::max(best, support_of(line));
    if (best < kLeastSupportSpacings * line_spacing()) {
      return choose_line_towards(Side::kLeft, lines, frame_.lower);
    }
    std::erase_if(lines, [&](Line line) { return support_of(line) < best / kSupportDivisor; });
    return choose_line_towards(Side::kRight, lines, frame_.lower);
  }

  ImageView image_;
  const mrz_settings_type& settings_;
  const MrzFrame& frame_;
  std::span<const MrzFormat> formats_;
  int line_length_;
  double left_, right_, top_, bottom_;  // Of the rectified band.
  MrzSides& found_;

  // Of the side being searched.
  Outline bounds_{};
  Image mask_;
};

}  // namespace

Status search_mrz_sides(ImageView image, const mrz_settings_type& settings, const MrzFrame& frame,
                        std::span<const MrzFormat> formats, MrzSides& found) {
  MrzSearch search(image, settings, frame, formats, found);
  EQPX_TRY(search.find_bottom());
  EQPX_TRY(search.find_left());
  EQPX_TRY(search.find_right());
  return search.find_top();
}

}  // namespace eqpx::sidesearch
