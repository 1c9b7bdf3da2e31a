#include "engine/codeline/sides/cheque_search.h"

#include "engine/codeline/sides/side_mask.h"
#include "engine/imaging/scale/fixed_ratio.h"
#include "numeric/side_frame.h"

namespace eqpx::sidesearch {
namespace {

constexpr int kSearchPixels = 450;  // The longer side of the reduced image, at most.
constexpr double kOutOfReach = 999999.9;
constexpr int kBoundThickness = 2;

// Around the code line, in character heights.
constexpr double kBelowCentre = 0.75;    // Where the search for the bottom side begins.
constexpr double kBeyondLastChar = 10;   // Where the search for the right side begins.
constexpr double kVotersBeforeLeft = 2;  // The top and bottom are voted on near the code line only.
constexpr double kVotersAfterRight = 6;
constexpr double kLeastHeightInches = 2.5;

// Without a code line: the image's rows that hold the top side and the bottom side, and what stands
// in for the code line.
constexpr int kTopRowsPercent = 45;
constexpr int kBottomRowsPercent = 55;
constexpr int kImaginaryRowPercent = 80;
constexpr int kImaginaryDpiPercent = 15;  // Of the width: a cheque of 6 inches fills 90 percent.
constexpr double kImaginaryStart = 0.375;
constexpr double kImaginaryEnd = 0.625;

constexpr double kRefineDegrees = 3;
constexpr int kRefineReach = 10;  // Pixels of the reduced image.

int percent_of_length(int length, int percent) { return length * percent / 100; }

// Moves the two bounds at which `side` ends out of reach.
void open_ends(Side side, Outline& bounds) {
  for (Side end : neighbours_of(side)) at(bounds, end).offset = -inward(end) * kOutOfReach;
}

// The line of that slope which touches the image's outermost corner on the left or right.
Line flank_of(ImageView image, Side side, double slope) {
  const double upper = border_line(image, side).offset;
  const double lower = upper - slope * (image.height() - 1);
  return {slope, is_near(side) ? std::min(upper, lower) : std::max(upper, lower)};
}

}  // namespace

ChequeSearch::ChequeSearch(ImageView image, const check_settings_typeQPX& settings,
                           const code_line_band_type& band, const check_info_type& info)
    : image_(image),
      settings_(settings),
      has_code_line_(info.found == 1),
      is_front_(info.is_front == 1),
      reduction_((std::max(image.width(), image.height()) + kSearchPixels - 1) / kSearchPixels) {
  if (has_code_line_) {
    const double slope = band.slope;
    const double end = info.end_x + slope * info.end_y;
    code_line_ = {.centre = {slope, band.offset},
                  .char_height = band.char_height,
                  .left_end = {-slope, info.start_x + slope * info.start_y},
                  .right_end = {-slope, end + kBeyondLastChar * band.char_height}};
  } else {
    const double char_height =
        percent_of_length(image.width(), kImaginaryDpiPercent) * kCodeLineCharHeightInches;
    code_line_ = {.centre = {0, 1.0 * percent_of_length(image.height(), kImaginaryRowPercent)},
                  .char_height = char_height,
                  .left_end = {0, kImaginaryStart * image.width()},
                  .right_end = {0, kImaginaryEnd * image.width() + char_height}};
  }
}

// The corridors of the left and right sides end at the top and bottom, which are found first.
Outline ChequeSearch::corridor_of(Side side) const {
  const double slope = code_line_.centre.slope;
  Outline bounds = {code_line_.left_end, code_line_.right_end, first_lines_.top,
                    first_lines_.bottom};
  if (is_vertical(side)) {
    at(bounds, opposite(side)) = at(bounds, side);
    at(bounds, side) = flank_of(image_, side, -slope);
    return bounds;
  }

  double upper = 0;
  double lower = image_.height();
  if (has_code_line_) {
    const double char_height = code_line_.char_height;
    upper = code_line_.centre.offset + kBelowCentre * char_height;
    lower =
        code_line_.centre.offset + settings_.check_micr_height_to_bot_offset_ratio * char_height;
    if (side == Side::kTop) {
      const double inch = char_height / kCodeLineCharHeightInches;
      upper -= settings_.check_max_projective_check_height * inch;
      lower -= kLeastHeightInches * inch;
    }
  } else if (side == Side::kTop) {
    lower = percent_of_length(image_.height(), kTopRowsPercent);
  } else {
    upper = percent_of_length(image_.height(), kBottomRowsPercent);
  }
  bounds.top = {slope, upper};
  bounds.bottom = {slope, lower};
  bounds.left.offset -= kVotersBeforeLeft * code_line_.char_height;
  bounds.right.offset += kVotersAfterRight * code_line_.char_height;
  return bounds;
}

CorridorRows ChequeSearch::rows_in(const Outline& bounds) const {
  return {image_.width(), image_.height(), 1.0 / reduction_, bounds};
}

double ChequeSearch::angle_tolerance(Side side) const {
  if (!has_code_line_) return settings_.check_back_max_angle_diff;
  if (is_vertical(side)) return settings_.check_front_max_angle_diff_lr;
  return side == Side::kTop ? settings_.check_front_max_angle_diff_top
                            : settings_.check_front_max_angle_diff_bot;
}

BoundarySearch ChequeSearch::search_for(Side side, double slope, double tolerance) const {
  return {.side = side,
          .scale = reduction_,
          .angle_min = angle_of_slope(slope) - tolerance,
          .angle_max = angle_of_slope(slope) + tolerance,
          .angle_window = settings_.check_alt_angle_diff * (is_vertical(side) ? 2 : 1),
          .extent_percent = settings_.check_falloff_percent,
          .extra_percent = settings_.check_alt_angle_peak_thr,
          .edge_width = truncate(code_line_.char_height / reduction_)};
}

// The mask runs from border to border, except between the top and bottom around a code line.
Image ChequeSearch::mark_edges(Side side, Outline bounds) const {
  const bool has_ends = is_vertical(side) && has_code_line_;
  if (!has_ends) open_ends(side, bounds);
  const int threshold =
      has_ends && !is_front_ ? settings_.check_luv_thr_back : settings_.check_luv_thr_front;
  Image mask = create_luv_diff_mask(reduced_, rows_in(bounds), side, threshold);
  for (Side bound : kAllSides) {
    if (has_ends || axis_of(bound) == axis_of(side)) {
      clear_bound(mask, reduced_bounds(bounds, reduction_), bound, kBoundThickness);
    }
  }
  return mask;
}

// A line through the middle of the cheque, on which the candidates of a side are compared.
Line ChequeSearch::cross_line(Side side) const {
  if (!is_vertical(side)) return between(code_line_.left_end, code_line_.right_end, 0.5);
  return has_code_line_ ? code_line_.centre : between(first_lines_.top, first_lines_.bottom, 0.5);
}

Line ChequeSearch::unseen_side(Side side, const Outline& bounds) const {
  if (side == Side::kBottom) return bounds.bottom;
  return {0, side == Side::kRight ? image_.width() - 1.0 - reduction_ : 0};
}

Status ChequeSearch::search_side(Side side) {
  const Outline bounds = corridor_of(side);
  masks_[side] = mark_edges(side, bounds);
  const double slope = is_vertical(side) ? -code_line_.centre.slope : code_line_.centre.slope;
  Vector<Line>& lines = candidates_[side];
  EQPX_TRY(determine_side_boundary(search_for(side, slope, angle_tolerance(side)), masks_[side],
                                   rows_in(bounds), bounds, lines));
  if (lines.empty()) {
    at(first_lines_, side) = unseen_side(side, bounds);
    lines.push_back(border_line(image_, side));
  } else {
    at(first_lines_, side) = choose_line_towards(opposite(side), lines, cross_line(side));
  }
  return Status::kOk;
}

Status ChequeSearch::search_all_sides() {
  EQPX_TRY(reduce_image(image_, reduction_, reduced_));
  for (Side side : {Side::kBottom, Side::kTop, Side::kLeft, Side::kRight}) {
    EQPX_TRY(search_side(side));
  }
  return Status::kOk;
}

Status ChequeSearch::refine(Side side, const tetragon_type& corners, Line& line) const {
  const auto [left, right] = side_ends(corners, side);
  const double reach = kRefineReach * reduction_;
  const Outline bounds = {.left = {0, left.x},
                          .right = {0, right.x},
                          .top = {line.slope, line.offset - reach},
                          .bottom = {line.slope, line.offset + reach}};
  return find_strongest_line(search_for(side, line.slope, kRefineDegrees), masks_[side],
                             rows_in(bounds), bounds, line);
}

}  // namespace eqpx::sidesearch
