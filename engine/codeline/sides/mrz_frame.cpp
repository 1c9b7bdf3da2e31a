/*
 * Builds the coordinate frame of a machine-readable zone from its last two text lines. Missing
 * characters are filled in, the columns of both lines are joined, and their ends give a
 * four-cornered band in the image. That band is mapped onto a rectangle with the proportions the
 * zone has in print, which yields transforms in both directions and the scale in pixels per inch
 * across and down.
 */
#include "engine/codeline/sides/mrz_frame.h"

#include <cmath>

#include "numeric/line_fit.h"
#include "numeric/side_frame.h"

namespace eqpx::sidesearch {
namespace {

using Chars = std::span<const mrz_char_type>;

constexpr double kPitchInches = 0.1;
constexpr double kCharHeightInches = 0.101;
constexpr double kAnyAspectDiff = 999;

// A line often ends in fillers, which are small and placed less surely.
constexpr int kUnsureLastChars = 7;

bool is_present(const mrz_char_type& character) { return character.centre.y > 0.1; }

double mean_box_height(Chars chars) {
  double sum = 0;
  for (const mrz_char_type& character : chars) sum += character.box.bottom - character.box.top;
  return sum / count_of(chars);
}

// A missing character lies between its nearest neighbours; at a line's end, at the line's mean
// pitch. At least two are present.
Vector<Position> complete_centres(Chars chars) {
  Vector<int> present;
  for (int i = 0; i < count_of(chars); ++i) {
    if (is_present(chars[i])) present.push_back(i);
  }
  Vector<Position> centres;
  for (int i = 0; i < count_of(chars); ++i) {
    // A present character keeps its own centre, as its fraction comes out as 0 or 1. With 2, 5 and
    // 9 present, 4 lies 2/3 of the way from 2 to 5, while 0 is extrapolated to -2/7 of the way
    // from 2 to 9. With just one present, the division would be by zero.
    const auto next = std::ranges::lower_bound(present, i);
    const bool is_inside = next != present.begin() && next != present.end();
    const int before = is_inside ? next[-1] : present.front();
    const int after = is_inside ? *next : present.back();
    centres.push_back(between(chars[before].centre, chars[after].centre,
                              static_cast<double>(i - before) / (after - before)));
  }
  return centres;
}

// Where the first and last column of characters meet a line. The columns are fitted by a parabola,
// since perspective changes their pitch.
std::optional<std::array<Position, 2>> line_ends(std::span<const Line> columns, Line line) {
  Vector<double> crossings;
  // There must be more than seven columns. The last ones are left out of the fit, but the parabola
  // is still evaluated at the true last column below.
  for (Line column : columns.first(columns.size() - kUnsureLastChars)) {
    crossings.push_back(intersect_lines(column, line).x);
  }
  const std::optional<SeriesParabola> fit = fit_parabola_to_series(crossings);
  if (!fit) return std::nullopt;
  const auto end_at = [&](double i) {
    // The linear term is the first step, and each later step grows by the quadratic term: 100, 20
    // and 1 give 100, 120, 141.
    const double x = fit->constant + fit->linear * i + fit->quadratic * i * (i - 1) / 2;
    return Position{x, line_at(line, x)};
  };
  return std::array{end_at(0), end_at(count_of(columns) - 1)};
}

Status find_band(Chars upper_chars, Chars lower_chars, MrzFrame& frame) {
  const Vector<Position> above = complete_centres(upper_chars);
  const Vector<Position> below = complete_centres(lower_chars);
  Vector<Line> columns;
  for (size_t i = 0; i < above.size(); ++i) {
    columns.push_back(line_through(Side::kLeft, above[i], below[i]));
  }
  const auto top = line_ends(columns, frame.upper);
  const auto bottom = line_ends(columns, frame.lower);
  if (!top || !bottom) return Status::kImageProcessing;
  // The corners go in as top left, top right, bottom left, bottom right.
  frame.band = {top->front(), top->back(), bottom->front(), bottom->back()};
  return Status::kOk;
}

Status rectify_band(double aspect, MrzFrame& frame) {
  const std::optional<Position> cross = intersection(frame.band);
  if (!cross) return Status::kImageProcessing;
  TargetRectangle target;
  determine_rectangularized_tetragon({.aspect = aspect, .max_aspect_diff = kAnyAspectDiff},
                                     frame.band, centre_of(frame.band), *cross, target);
  frame.rectified_band = target.target_tetragon;
  // The first argument is the shape mapped to and the second the one mapped from, so swapping them
  // would exchange the two transforms.
  const auto forth = determine_HT_transform(frame.rectified_band, frame.band);
  const auto back = determine_HT_transform(frame.band, frame.rectified_band);
  if (!forth || !back) return Status::kImageProcessing;
  frame.to_rectified = *forth;
  frame.to_image = *back;
  return Status::kOk;
}

// Of the letters and digits; 0 without any.
double mean_char_height(std::span<const MrzChars> lines, const MrzFrame& frame) {
  double sum = 0;
  int count = 0;
  for (Chars line : lines) {
    for (const mrz_char_type& character : line) {
      // Fillers are smaller than letters and would pull the mean down.
      if (character.best_char == kMrzFiller || !is_present(character)) continue;
      const auto row_of = [&](Side side) {
        const auto [left, right] = side_ends(character.corners, side);
        return frame.rectify(between(left, right, 0.5)).y;
      };
      sum += row_of(Side::kBottom) - row_of(Side::kTop);
      ++count;
    }
  }
  return count > 0 ? sum / count : 0;
}

Position project(const Homography& homography, Position point) {
  // A point without an image becomes NaN, which carries through later arithmetic and makes
  // comparisons false.
  return Get2DCoordinates(homography, point.x, point.y).value_or(Position{NAN, NAN});
}

}  // namespace

Position MrzFrame::rectify(Position point) const { return project(to_rectified, point); }

tetragon_type MrzFrame::in_image(const tetragon_type& rectified) const {
  return map_corners(rectified, [&](Position point) { return project(to_image, point); });
}

std::optional<Line> fit_text_line(Chars chars) {
  Vector<double> x;
  Vector<double> y;
  for (const mrz_char_type& character : chars) {
    if (!is_present(character)) continue;
    x.push_back(character.centre.x);
    y.push_back(character.centre.y);
  }
  // Both limits scale with the line: 44 characters, missing ones included, give 11, and the other
  // is a third of the mean box height.
  const LineFit fit = fit_line_lms_double(x, y, count_of(chars) / 4, mean_box_height(chars) / 3);
  return fit.valid() ? std::optional(Line{fit.slope, fit.offset}) : std::nullopt;
}

Status build_mrz_frame(std::span<const MrzChars> lines, Line lower, double line_spacing_inches,
                       MrzFrame& frame) {
  // At least two lines are needed. Of a three-line zone, the first line serves only for the mean
  // character height.
  const Chars upper_chars = lines[lines.size() - 2];
  const Chars lower_chars = lines.back();
  const std::optional<Line> upper = fit_text_line(upper_chars);
  if (!upper) return Status::kImageProcessing;
  frame.upper = *upper;
  frame.lower = lower;
  frame.box_height = round_half_up(mean_box_height(lower_chars));
  EQPX_TRY(find_band(upper_chars, lower_chars, frame));

  // Measured between the centres of the first and last characters, hence one pitch less than the
  // count: 44 characters span 4.3 inches, and a spacing of 0.25 gives an aspect of about 0.058.
  const double length_inches = kPitchInches * (count_of(lower_chars) - 1);
  EQPX_TRY(rectify_band(line_spacing_inches / length_inches, frame));
  frame.inch_across = mean_width(frame.rectified_band) / length_inches;
  // This needs the transform that rectify_band has just set. Without letters or digits the height
  // is 0, and so is inch_down.
  frame.char_height = mean_char_height(lines, frame);
  frame.inch_down = frame.char_height / kCharHeightInches;
  return Status::kOk;
}

}  // namespace eqpx::sidesearch
