/*
 * Describes points, regions and image areas by the angle of their principal axis, and regions also
 * by profiles of their rows and columns. The three angle functions break their input into
 * horizontal runs, add these to a Moments and ask for the axis at the end. The two profile
 * functions walk the runs of a region and index their counts from its top and left; one counts
 * pixels and recognises frames, the other counts changes of colour.
 */
#include "engine/imaging/measure/shape.h"

#include <cmath>
#include <numeric>

#include "engine/core/bits.h"

namespace eqpx {
namespace {

constexpr int kMaxSimpleCrossings = 3;

class Moments {
 public:
  void add_run(double y, double first, double last) {
    const double length = last - first + 1;
    const double x_sum = (first + last) * length / 2;
    count_ += length;
    x_ += x_sum;
    y_ += y * length;
    // The sum of x * x over the run, as the sum up to `last` less the sum up to first - 1: for 2
    // to 4 it is (180 - 6) / 6 = 29 = 4 + 9 + 16.
    xx_ += ((2 * last + 1) * (last + 1) * last - (2 * first - 1) * (first - 1) * first) / 6;
    yy_ += y * y * length;
    xy_ += y * x_sum;
  }

  PrincipalAxis axis() const {
    if (count_ == 0) return {};
    // Taking off the part of the mean makes the spreads independent of where the shape lies.
    const double xx = xx_ - x_ * x_ / count_;
    const double yy = yy_ - y_ * y_ / count_;
    const double xy = xy_ - x_ * y_ / count_;
    const double turn = std::atan2(2 * xy, xx - yy) / 2;
    const double cosine = std::cos(turn);
    const double sine = std::sin(turn);
    const double along = square(cosine) * xx + square(sine) * yy + 2 * sine * cosine * xy;
    const double across = square(sine) * xx + square(cosine) * yy - 2 * sine * cosine * xy;
    // A spread can be negative only by rounding, on a perfect line.
    const double larger = std::max(along, across);
    // The second value is the ratio of the smaller spread to the larger: 0 for a straight
    // horizontal run, 1 for a shape without a direction. A single pixel has no spread and gets 90
    // degrees and 1.
    return {degrees(turn) + (along > across ? 0 : 90),
            larger > 0 ? std::max(std::min(along, across), 0.0) / larger : 1};
  }

 private:
  double count_ = 0;
  double x_ = 0;
  double y_ = 0;
  double xx_ = 0;
  double yy_ = 0;
  double xy_ = 0;
};

// Whether the counts along one axis show a bar near each end and little in the middle.
bool has_two_bars(std::span<const int> counts, int bar_length) {
  const int size = count_of(counts);
  // With fewer than five counts the end fifths would be empty, and a maximum needs at least one
  // value.
  if (size < 5) return false;
  const auto most = [&](int first, int last) {
    return std::ranges::max(counts.subspan(first, last - first + 1));
  };
  // For 20 counts and a bar length of 30, both 0 to 3 and 16 to 19 must hold a count above 27,
  // while 5 to 15 may not exceed 10.
  const int bar = 9 * bar_length / 10;
  return most(0, size / 5 - 1) > bar && most(4 * size / 5, size - 1) > bar &&
         most(size / 4, 3 * size / 4) <= bar_length / 3;
}

int count_busy(std::span<const int> profile) {
  return static_cast<int>(
      std::ranges::count_if(profile, [](int count) { return count > kMaxSimpleCrossings; }));
}

}  // namespace

PrincipalAxis principal_axis_angle(std::span<const Point> points) {
  Moments moments;
  for (const Point point : points) moments.add_run(point.y, point.x, point.x);
  return moments.axis();
}

PrincipalAxis estimate_line_angle(const region_type& region) {
  Moments moments;
  for (const run_type run : region.runs) moments.add_run(run.row, run.first, run.last);
  return moments.axis();
}

PrincipalAxis estimate_area_angle(ImageView image, const Rect& area) {
  const Rect inside = area.clipped_to(image.bounds());
  if (inside.empty()) return {};
  const int end = inside.right + 1;
  Moments moments;
  for (int y = inside.top; y <= inside.bottom; ++y) {
    // The first search finds where a run begins and the second the pixel after it, so the run ends
    // at x - 1, also when it reaches the right side of the area.
    for (int x = inside.left; (x = find_pixel(image.row(y), x, end, false)) < end;) {
      const int first = x;
      x = find_pixel(image.row(y), x, end, true);
      moments.add_run(y, first, x - 1);
    }
  }
  return moments.axis();
}

RegionProjections region_projections(const region_type& region) {
  if (region.runs.empty()) return {};
  // The extra column takes the -1 of runs that end at the region's right side; it is dropped
  // before summing.
  RegionProjections counts{Vector<int>(region.height()), Vector<int>(region.width() + 1)};
  for (const run_type run : region.runs) {
    counts.rows[run.row - region.top] += run.length();
    // Only the ends of a run are marked, and the running sum fills it in: a run from 2 to 4 puts
    // +1 at 2 and -1 at 5, giving 0, 0, 1, 1, 1, 0.
    ++counts.columns[run.first - region.left];
    --counts.columns[run.last + 1 - region.left];
  }
  counts.columns.pop_back();
  std::partial_sum(counts.columns.begin(), counts.columns.end(), counts.columns.begin());
  counts.is_frame =
      has_two_bars(counts.rows, region.width()) && has_two_bars(counts.columns, region.height());
  return counts;
}

RunProfiles region_run_profiles(const region_type& region, ImageView image) {
  if (region.runs.empty()) return {};
  RunProfiles profiles{Vector<int>(region.height()), Vector<int>(region.width())};
  // The first pixel sets the colour for the whole region, so its runs must all be of one colour.
  const bool white = is_white(image.row(region.runs[0].row), region.runs[0].first);
  for (const run_type run : region.runs) {
    ++profiles.rows[run.row - region.top];
    const uint8_t* below = run.row + 1 < image.height() ? image.row(run.row + 1) : nullptr;
    for (int x = run.first; x <= run.last; ++x) {
      // Counts the lower ends of vertical strokes: pixels with the other colour, or the image's
      // end, below them.
      profiles.columns[x - region.left] += !below || is_white(below, x) != white;
    }
  }
  // The number of rows with four or more runs.
  profiles.row_crossings = count_busy(profiles.rows);
  profiles.column_crossings = count_busy(profiles.columns);
  return profiles;
}

}  // namespace eqpx
