/*
 * Reduces the ink inside character boxes to two measures of a band: its height, from a profile of
 * ink counts across the line, and its two long edges, from curves fitted through the outermost
 * pixels of the characters. Both turn pixels into the band's frame as they are visited, so the
 * same arithmetic serves either axis. The line's slope is taken off the positions, so that a
 * tilted band is measured as if it were level. The last two functions find where such an edge
 * meets the image's border.
 */
#include "engine/codeline/band/band_edges.h"

#include <limits>

#include "engine/core/bits.h"
#include "engine/text/network/char_region.h"
#include "numeric/line_fit.h"

namespace eqpx::codeline {
namespace {

constexpr int kEdgeLevelPercent = 90;  // Of the profile's peak next to the edge.
constexpr int kMinEdgeChars = 5;
constexpr int kMinCurvedEdgeChars = 14;
constexpr double kMinSmallCharRatio = 1.05;

// Visits the dark pixels of one row of a box, among `columns`, in the band's frame.
template <class Visitor>
void for_each_ink_pixel(ImageView image, const band_box_type& box, int y, Interval columns,
                        Axis axis, Visitor visit) {
  const uint8_t* row = image.row(y);
  const bool bitonal = image.is_bitonal();
  const int channels = image.channels();
  for (int x = std::max(box.left, columns.first); x <= std::min(box.right, columns.last); ++x) {
    if (bitonal ? is_black(row, x) : is_ink_below(row, x, channels, box.threshold)) {
      visit(oriented(axis, Point{x, y}));
    }
  }
}

// Walks outward from a peak to the last position that is nearly as high. Without a drop before the
// profile's end, the peak itself is the edge.
int edge_beyond_peak(std::span<const int> profile, int peak, int step) {
  // For a peak of 40 the level is 36, so counts of 40, 38, 30 put the edge at the 38.
  const int level = kEdgeLevelPercent * profile[peak] / 100;
  for (int at = peak; at >= 0 && at < count_of(profile); at += step) {
    if (profile[at] < level) return at - step;
  }
  return peak;
}

// The tops and the bottoms of the characters make a peak in the outer two fifths on either side.
int extent_of_profile(std::span<const int> profile) {
  const int size = count_of(profile);
  if (size < 3) return 1;
  // Of ten positions, 0 to 3 are searched for the top and 7 to 9 for the bottom. The lower search
  // runs backwards, so that among equal counts both sides settle on the outermost. With fewer than
  // three positions the upper part would be empty, hence the early return.
  const auto upper = std::max_element(profile.begin(), profile.begin() + 2 * size / 5);
  const auto lower = std::max_element(profile.rbegin(), profile.rend() - (3 * size / 5 + 1));
  if (lower == profile.rend() - (3 * size / 5 + 1) || *lower == 0) return 1;
  return edge_beyond_peak(profile, static_cast<int>(profile.rend() - lower) - 1, 1) -
         edge_beyond_peak(profile, static_cast<int>(upper - profile.begin()), -1) + 1;
}

// The pixel with the least value of some measure; the first of equals.
struct Extreme {
  Point pixel;
  double value = std::numeric_limits<double>::infinity();

  void offer(Point candidate, double candidate_value) {
    if (candidate_value < value) *this = {candidate, candidate_value};
  }
};

// Negated measures let one search for the least value find all four sides. The four are offered
// the same pixels, so an infinite top means that the box holds no ink.
std::optional<PerSide<Extreme>> outermost_ink(ImageView image, const band_box_type& box,
                                              const BandLine& line) {
  PerSide<Extreme> ink;
  for (int y = box.top; y <= box.bottom; ++y) {
    for_each_ink_pixel(image, box, y, box.columns(), line.axis, [&](Point p) {
      const double across = p.y - line.slope * p.x;
      const double along = p.x + line.slope * p.y;
      ink.top.offer(p, across);
      ink.bottom.offer(p, -across);
      ink.left.offer(p, along);
      ink.right.offer(p, -along);
    });
  }
  if (std::isinf(ink.top.value)) return std::nullopt;
  return ink;
}

// How far a small character falls short of each edge.
int shortfall(const Rect& box, Axis axis, const SmallChars& small) {
  if (small.size_ratio < kMinSmallCharRatio || !is_centred_in_any(box, small.boxes)) return 0;
  const int height = box.along(other(axis)).length();
  // A height of 20 and a ratio of 1.25 give (20 - 16) * 0.5 + 1 = 3 pixels.
  return truncate((height - height / small.size_ratio) * 0.5 + 1);
}

struct EdgePoints {
  Vector<int> along;
  Vector<int> across;

  void add(Point p, int shift) {
    along.push_back(p.x);
    across.push_back(p.y + shift);
  }

  // The support asked for is half the points but at least five: 15 for 30 points, 5 for 8. `edge`
  // is written even when the fit is not valid, so check the result before using it.
  bool fit(bool curved, double tolerance, tetragon_side_type& edge) const {
    const int support = std::max(kMinEdgeChars, count_of(along) / 2);
    if (curved) {
      const ParabolaFit parabola = find_line_gradient(along, across, support, tolerance);
      edge = {parabola.a, parabola.b, parabola.c, parabola.c};
      return parabola.valid();
    }
    const LineFit straight = fit_line_lms_int(along, across, support, tolerance);
    edge = {0, straight.slope, straight.offset, straight.offset};
    return straight.valid();
  }
};

enum class CurveEnd { kStart, kEnd };

// Takes the curve's position at the wanted end if that lies inside the image, and otherwise solves
// for where the curve meets the border it has overstepped.
std::optional<double_point_type> border_crossing(int length, int breadth,
                                                 const tetragon_side_type& curve, CurveEnd end) {
  const double last = length - 1;
  const double along = end == CurveEnd::kStart ? 0 : last;
  const double across = side_at(curve, along);
  if (across >= 0 && across <= breadth - 1) return double_point_type{along, across};

  const double border = across < 0 ? 0 : breadth - 1;
  const double c = curve.c - border;
  if (curve.a == 0) {
    if (curve.b == 0) return std::nullopt;
    return double_point_type{-c / curve.b, border};
  }
  // With a = -0.01, b = 1, c = -9 and border 0, the discriminant is 0.64, the vertex 50 and the
  // spread 40. In a length of 101 the curve then enters at 10 and leaves at 90.
  const double discriminant = square(curve.b) - 4 * curve.a * c;
  if (discriminant < 0) return std::nullopt;
  const double vertex = -curve.b / (2 * curve.a);
  const double spread = std::abs(std::sqrt(discriminant) / (2 * curve.a));
  // Prefers the root nearest to the wanted end that does not lie beyond it.
  const bool take_first = end == CurveEnd::kStart ? vertex - spread >= 0 : vertex + spread > last;
  const double root = take_first ? vertex - spread : vertex + spread;
  if (root < 0 || root > last) return std::nullopt;
  return double_point_type{root, border};
}

}  // namespace

Status band_profile_height(ImageView image, BandBoxes boxes, const BandLine& line, double from,
                           double to, double& height) {
  Vector<int> starts(image.height());
  Vector<int> stops(image.height());
  determine_starts_stops_for_corridor(
      image.width(), image.height(), 1.0,
      corridor_along(line, {from, line.across_at(from)}, {to, line.across_at(to)}, height), starts,
      stops);

  // The profile reaches one and a half heights to either side, the corridor only one, which leaves
  // room for pixels at the rim. For an offset of 100 and a height of 20 it covers 70 to 129.
  const int origin = truncate(line.offset - 1.5 * height);
  Vector<int> profile(std::max(0, truncate(line.offset + 1.5 * height) - origin));
  bool strays = false;
  for (const band_box_type& box : boxes) {
    for (int y = box.top; y <= box.bottom; ++y) {
      for_each_ink_pixel(image, box, y, {starts[y], stops[y] - 1}, line.axis, [&](Point p) {
        const int position = truncate(p.y - line.slope * p.x) - origin;
        if (position >= 0 && position < count_of(profile)) {
          ++profile[position];
        } else {
          strays = true;
        }
      });
    }
  }
  if (strays) return return_error(Status::kImageProcessing);
  // The height can only shrink. A profile without ink in its lower part brings it down to 1 at
  // most.
  height = std::min<double>(height, extent_of_profile(profile));
  return Status::kOk;
}

std::optional<BandEdges> band_fit_edges(ImageView image, BandBoxes boxes, const BandLine& line,
                                        double tolerance, const SmallChars& small) {
  BandEdges edges;
  EdgePoints tops;
  EdgePoints bottoms;
  double total_height = 0;
  for (const band_box_type& box : boxes) {
    // Boxes are skipped here and below, so an index into `char_spans` is not an index into
    // `boxes`.
    if (!has_char_size(box) || line.distance_to(midpoint(box)) >= 3 * tolerance) continue;
    const std::optional<PerSide<Extreme>> ink = outermost_ink(image, box, line);
    if (!ink) continue;
    const int widening = shortfall(box, line.axis, small);
    tops.add(ink->top.pixel, -widening);
    bottoms.add(ink->bottom.pixel, widening);
    edges.char_spans.push_back({ink->left.pixel.x, ink->right.pixel.x});
    // The bottom's value is stored negated, so this is the greatest position across less the
    // least. The widening is left out: it moves only the points to be fitted.
    total_height += -ink->bottom.value - ink->top.value;
  }
  const int count = count_of(edges.char_spans);
  if (count < kMinEdgeChars || total_height <= 0) return std::nullopt;
  edges.mean_height = total_height / count;

  const auto fit_both = [&](bool curved) {
    return tops.fit(curved, tolerance, edges.upper) && bottoms.fit(curved, tolerance, edges.lower);
  };
  const auto crossed_at = [&](double along) {
    return side_at(edges.upper, along) >= side_at(edges.lower, along);
  };
  const bool curved = count >= kMinCurvedEdgeChars;
  if (!fit_both(curved)) return std::nullopt;
  // Two parabolas fitted apart can cross towards the ends of the image, and straight lines then
  // replace both. A parabola that does not fit at all has already ended the search.
  if (curved && (crossed_at(0) || crossed_at(image.extent(line.axis))) && !fit_both(false)) {
    return std::nullopt;
  }
  return edges;
}

std::optional<double_point_type> edge_curve_start(int length, int breadth,
                                                  const tetragon_side_type& curve) {
  return border_crossing(length, breadth, curve, CurveEnd::kStart);
}

std::optional<double_point_type> edge_curve_end(int length, int breadth,
                                                const tetragon_side_type& curve) {
  return border_crossing(length, breadth, curve, CurveEnd::kEnd);
}

}  // namespace eqpx::codeline
