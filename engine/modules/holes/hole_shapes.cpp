// The shape tests of a punch-hole candidate: edge points found by rays cast from its centre, a box
// along the page's side fitted to them for a rectangular hole, and a circle template refined into
// an ellipse for a round one.

#include <cmath>
#include <numbers>

#include "engine/core/bits.h"
#include "engine/modules/holes/hole_search.h"

namespace eqpx {
namespace {

// The angular resolution, 5.625 degrees a step. The circle template mirrors the first 16 entries
// of the direction table into 64 points, so its loop bound and array size must change along with
// this number.
constexpr int kDirections = 64;
// At least half of the 64 rays must find an edge. The rectangle test also indexes the third value
// from each end of its sorted lists, so this floor must never drop below 3.
constexpr int kMinRectEdgePoints = 32;
constexpr int kMinRoundEdgePoints = 16;
// Ceiling on one template point's squared distance. Even 64 such points, halved, sum to about 32
// million, below the 999999999 each search pass starts from, so the first offset of a pass is
// always accepted.
constexpr int kFarCost = 999999;
// The cap in pixels on what one edge point adds to the ellipse cost, so a stray point cannot pull
// the fit far. The next limit is the distance from which a point is dropped between the two
// fitting passes.
constexpr double kEdgeLimit = 5.0;
constexpr double kOutlierLimit = 2.0;
constexpr int kMaxImprovements = 20;
constexpr double kPi = 3.141592654;

// The vectors are half a pixel long, so adding one advances a ray by half a pixel, and multiplying
// one by a diameter gives a point at the radius.
struct Directions {
  std::array<double, kDirections> x;
  std::array<double, kDirections> y;
  Directions() {
    for (int i = 0; i < kDirections; ++i) {
      x[i] = 0.5 * std::cos(2 * std::numbers::pi * i / kDirections);
      y[i] = 0.5 * std::sin(2 * std::numbers::pi * i / kDirections);
    }
  }
};
const Directions& directions() {
  static const Directions table;
  return table;
}

// The last black pixel on one ray, so it lies inside the hole's rim. Clearing `used` removes the
// point from the ellipse cost without moving the others.
struct EdgePoint {
  int x = 0;
  int y = 0;
  bool used = true;
};

// The -1 entries match nothing because callers pass only columns from 0 up.
bool in_gap(const GapColumns& gaps, int x) { return std::ranges::find(gaps, x) != gaps.end(); }

// From `start` pixels out to `reach`, in half-pixel steps, the last black pixel before white.
Vector<EdgePoint> cast_edge_rays(const HoleCandidate& candidate, Point centre, int start,
                                 int reach) {
  Vector<EdgePoint> points;
  const int max_x = candidate.image.width() - 1;
  const int max_y = candidate.image.height() - 1;
  for (int i = 0; i < kDirections; ++i) {
    const double a = directions().x[i];
    const double b = directions().y[i];
    // The vectors are half length, so `start` counts half pixels here: a start of 10 puts the
    // first sample 5 pixels from the centre. `reach` is compared in whole pixels on each axis,
    // which makes the limit a square around the centre.
    double x = centre.x + a * start;
    double y = centre.y + b * start;
    // A ray that would begin at or beyond the left border is skipped. The other borders are
    // covered by the loop condition, which then fails at once, so a ray may give no point.
    if (x < 3 * std::abs(a)) continue;
    Point current = {static_cast<int>(x), static_cast<int>(y)};
    while (x < max_x - 3 * std::abs(a) && y >= 3 * std::abs(b) && std::abs(x - centre.x) < reach &&
           y < max_y - 3 * std::abs(b) && std::abs(y - centre.y) < reach) {
      x += a, y += b;
      if (x < 3 * std::abs(a)) break;
      const Point next = {static_cast<int>(x + 0.5), static_cast<int>(y + 0.5)};
      // Half-pixel steps often round to the same pixel, and a transition can only be seen between
      // two different ones.
      if (next == current) continue;
      // White in a bridged gap column is not taken as the rim: the ray goes on past it and may
      // still find an edge farther out.
      if (current.y >= 0 && current.x >= 0 && is_black(candidate.image.row(current.y), current.x) &&
          is_white(candidate.image.row(next.y), next.x) && !in_gap(candidate.gaps, next.x)) {
        points.push_back({current.x, current.y});
        break;
      }
      current = next;
    }
  }
  return points;
}

// Coordinates in the frame of the page's side: across it and along it.
struct SideFrame {
  double slope;
  double norm;
  explicit SideFrame(double s) : slope(s), norm(std::sqrt(1 + s * s)) {}
  // Points along a side of this slope share one `across` value, while `along` falls as y grows.
  // With slope 0.75 the norm is 1.25, and the point (15, 20) gives 0 across and -25 along.
  int across(int x, int y) const { return true_int((x - slope * y) / norm); }
  int along(int x, int y) const { return true_int(-(slope * x + y) / norm); }
};

// Limits in the side's frame, inclusive at both ends. If insetting turns a low above its high, no
// pixel qualifies and the counts stay 0.
struct FrameBounds {
  int u_low, u_high, v_low, v_high;
};

struct BoxCount {
  int black = 0;
  int white = 0;
};

BoxCount count_box_pixels(const HoleCandidate& candidate, const Rect& box,
                          const FrameBounds& bounds, Vector<int>* xs = nullptr,
                          Vector<int>* ys = nullptr) {
  // The box only limits the scan and is clipped to the image; the bounds, tested in the tilted
  // frame, decide what counts. Gap columns count as neither black nor white. `xs` and `ys` must be
  // given together, since `ys` is written whenever `xs` is set.
  const SideFrame frame(candidate.slope);
  BoxCount count;
  for (int y = std::max(box.top, 0); y <= std::min(box.bottom, candidate.image.height() - 1); ++y) {
    const uint8_t* row = candidate.image.row(y);
    for (int x = std::max(box.left, 0); x <= std::min(box.right, candidate.image.width() - 1);
         ++x) {
      if (in_gap(candidate.gaps, x)) continue;
      const int u = frame.across(x, y);
      const int v = frame.along(x, y);
      if (u < bounds.u_low || u > bounds.u_high || v < bounds.v_low || v > bounds.v_high) continue;
      if (is_black(row, x)) {
        ++count.black;
        if (xs) xs->push_back(x), ys->push_back(y);
      } else {
        ++count.white;
      }
    }
  }
  return count;
}

// The radial distance of a point from the ellipse, at most `limit`.
double ellipse_point_distance(const EdgePoint& p, int cx, int cy, int ra, int rb, double limit) {
  if (!p.used) return 0;
  const double dx = p.x - cx;
  const double dy = p.y - cy;
  // At the centre the point has no direction and `t` would be 0, so the limit stands in for the
  // distance.
  if (dx == 0 && dy == 0) return limit;
  // `t` is the point's distance from the centre as a fraction of the rim's distance in the same
  // direction, so the rim lies at u / t. With both semi-axes 10, a point 15 out has t = 1.5 and
  // off = 1/3, giving 5; a point 5 out has t = 0.5 and off = 1, also giving 5.
  const double t = std::sqrt(std::pow(dx / ra, 2) + std::pow(dy / rb, 2));
  const double u = std::sqrt(dx * dx + dy * dy);
  const double off = t > 1 ? 1 - 1 / t : t < 1 ? 1 / t - 1 : 0;
  return std::min(limit, off * u);
}

struct Ellipse {
  int cx, cy, ra, rb;
};

// The sum of capped distances plus a charge for being elongated. The charge grows with the number
// of used points to keep its weight against the sum: semi-axes 12 and 10 with 40 used points add
// 0.2 * 1.25 * 40 = 10.
double ellipse_cost(std::span<const EdgePoint> points, const Ellipse& e, double limit) {
  // An infinite cost can never beat another, so the descent does not step to an axis of 0 and the
  // divisions below stay defined.
  if (e.ra <= 0 || e.rb <= 0) return HUGE_VAL;
  double sum = 0;
  int used = 0;
  for (const EdgePoint& p : points) {
    sum += ellipse_point_distance(p, e.cx, e.cy, e.ra, e.rb, limit);
    used += p.used;
  }
  const double elongation = static_cast<double>(std::max(e.ra, e.rb)) / std::min(e.ra, e.rb) - 1;
  return sum + elongation * 1.25 * used;
}

// One step to the best of the neighbouring ellipses, if it is better.
bool improve_ellipse_step(std::span<const EdgePoint> points, Ellipse& e, double limit) {
  // (centre x, centre y, semi-axis x, semi-axis y): each alone, and each centre with its axis.
  // In the order of their cells in a 3 x 3 x 3 x 3 table, whose first better one wins.
  static constexpr std::array<std::array<int, 4>, 16> kMoves = {{{-1, 0, -1, 0},
                                                                 {-1, 0, 0, 0},
                                                                 {-1, 0, 1, 0},
                                                                 {0, -1, 0, -1},
                                                                 {0, -1, 0, 0},
                                                                 {0, -1, 0, 1},
                                                                 {0, 0, -1, 0},
                                                                 {0, 0, 0, -1},
                                                                 {0, 0, 0, 1},
                                                                 {0, 0, 1, 0},
                                                                 {0, 1, 0, -1},
                                                                 {0, 1, 0, 0},
                                                                 {0, 1, 0, 1},
                                                                 {1, 0, -1, 0},
                                                                 {1, 0, 0, 0},
                                                                 {1, 0, 1, 0}}};
  // All moves are priced from the same starting ellipse and only the cheapest is taken. Moving a
  // centre together with its axis holds one rim still: centre 10 and axis 10 becoming 11 and 11
  // leave the left rim at 0 and push the right one from 20 to 22.
  const double current = ellipse_cost(points, e, limit);
  double best = current;
  std::optional<Ellipse> chosen;
  for (const auto& m : kMoves) {
    const Ellipse moved = {e.cx + m[0], e.cy + m[1], e.ra + m[2], e.rb + m[3]};
    const double cost = ellipse_cost(points, moved, limit);
    if (cost < best) best = cost, chosen = moved;
  }
  // `e` is left unchanged when nothing is strictly better, and the false result ends the caller's
  // loop.
  if (!chosen) return false;
  e = *chosen;
  return true;
}

// Distances are taken uncapped here, and a dropped point is never taken back. If every point goes,
// all costs with equal axes are 0 and a round ellipse stays where it is.
void drop_ellipse_outliers(std::span<EdgePoint> points, const Ellipse& e, double limit) {
  for (EdgePoint& p : points) {
    if (!p.used) continue;
    if ((p.x == e.cx && p.y == e.cy) ||
        ellipse_point_distance(p, e.cx, e.cy, e.ra, e.rb, HUGE_VAL) >= limit) {
      p.used = false;
    }
  }
}

// The top-left offset of the circle template that the edge points fit best, coarse to fine.
Point match_circle_template(std::span<const EdgePoint> points, int m, int spread_x, int spread_y) {
  std::array<Point, 64> circle;
  // One quadrant at radius m / 2 is mirrored into the other three, with coordinates running from 0
  // to m. An offset therefore names the top-left corner of the circle's box, and the centre is m /
  // 2 further on.
  for (int i = 0; i < 16; ++i) {
    const int a = static_cast<int>(directions().x[i] * m + 0.5) + m / 2;
    const int b = m / 2 - static_cast<int>(directions().y[i] * m + 0.5);
    circle[4 * i] = {a, b}, circle[4 * i + 1] = {m - a, b};
    circle[4 * i + 2] = {a, m - b}, circle[4 * i + 3] = {m - a, m - b};
  }
  const auto cost = [&](int ox, int oy, int64_t bound) {
    int64_t sum = 0;
    for (const Point t : circle) {
      int64_t nearest = kFarCost;
      for (const EdgePoint& p : points) {
        const int64_t dx = t.x + ox - p.x;
        const int64_t dy = t.y + oy - p.y;
        nearest = std::min(nearest, dx * dx + dy * dy);
      }
      sum += nearest / 2;
      // The sum only grows, so once it passes the best cost so far this offset has lost and the
      // rest need not be computed.
      if (sum > bound) break;
    }
    return sum;
  };
  // The points were shifted so that their box starts at 0, and both ends of these ranges are
  // tried. The search may start a tenth of the diameter to the left, and a spread smaller than the
  // circle still leaves offsets to try.
  Interval xs = {-m / 10, std::max(-m / 10, spread_x - m) + 1};
  Interval ys = {0, spread_y - m < 0 ? 1 : spread_y - m + 1};
  int sx = xs.last - 1 >= 4 ? xs.last / 4 : 1;
  int sy = ys.last >= 5 ? ys.last / 4 : 1;
  Point best = {xs.first, ys.first};
  bool found = false;
  while (true) {
    int64_t best_cost = 999999999;
    found = false;
    for (int y = ys.first; y <= ys.last; y += sy) {
      for (int x = xs.first; x <= xs.last; x += sx) {
        const int64_t c = cost(x, y, best_cost);
        if (c < best_cost && c >= 0) best_cost = c, best = {x, y}, found = true;
      }
    }
    if (!found || (sx <= 1 && sy <= 1)) break;
    // The new range covers the offsets between the best one and its untried neighbours, with half
    // the step. A step of 5 leads to best ± 4 in steps of 2, then best ± 1 in steps of 1. An axis
    // already at step 1 keeps its range.
    if (sy >= 2) ys = {best.y - (sy - 1), best.y + (sy - 1)}, sy /= 2;
    if (sx > 1) xs = {best.x - (sx - 1), best.x + (sx - 1)}, sx /= 2;
  }
  return best;
}

void round_hole_confidence(const HoleCandidate& candidate, const punch_hole_settings_type& settings,
                           punch_hole_type& slot) {
  // Both areas are measured as circles of the mean semi-axis, even when the fitted ellipse is not
  // round.
  const int64_t r = (slot.half_width + slot.half_height) / 2;
  const int margin = settings.margin;
  const int64_t outer = (r + margin) * (r + margin);
  int64_t inside = 0;
  int64_t ring = 0;
  const int bottom =
      std::min(candidate.image.height() - 1, slot.center.y + slot.half_height + margin);
  const int right = std::min(candidate.image.width() - 1, slot.center.x + slot.half_width + margin);
  for (int y = std::max(0, slot.center.y - slot.half_height - margin); y <= bottom; ++y) {
    const uint8_t* row = candidate.image.row(y);
    for (int x = std::max(0, slot.center.x - slot.half_width - margin); x <= right; ++x) {
      // Only white pixels are counted. A gap column or a part beyond the image thus counts as
      // filled within the disc, but not as paper in the ring.
      if (in_gap(candidate.gaps, x) || is_black(row, x)) continue;
      const int64_t dx = x - slot.center.x;
      const int64_t dy = y - slot.center.y;
      const int64_t d2 = dx * dx + dy * dy;
      if (d2 <= r * r) {
        ++inside;
      } else if (d2 < outer) {
        ++ring;
      }
    }
  }
  const double disc = r * r * kPi;
  if (disc <= 0) return void(slot.confidence = 0);
  const double filled = (disc - inside) / disc;
  const double weight = settings.margin_coe;
  // Without a margin there is no ring to find paper in.
  const double ring_area = outer * kPi - disc;
  const double ring_share = ring_area > 0 ? weight * ring / ring_area : 0;
  // A weighted mean of ring and disc, with 100 as the disc's weight; squaring the fill punishes
  // white inside the hole. With a weight of 100, a ring 80% white and a disc 90% black give (0.8 +
  // 0.81) / 2, so 80.
  slot.confidence =
      static_cast<int>((ring_share / 100 + filled * filled) * 100 / (weight + 100) * 100);
}

}  // namespace

int point_set_diameter(std::span<const int> xs, std::span<const int> ys) {
  const int n = count_of(xs);
  // Sampling keeps the pairwise loop below 4096 points: 10000 points are taken in steps of 4,
  // leaving 2500. The result may then fall short of the true diameter. An empty set gives 1.
  const int step = n < 2048 ? 1 : n / 2048;
  int64_t largest = 0;
  for (int i = 0; i < n; i += step) {
    for (int j = i + 1; j < n; j += step) {
      const int64_t dx = xs[i] - xs[j];
      const int64_t dy = ys[i] - ys[j];
      largest = std::max(largest, dx * dx + dy * dy);
    }
  }
  return static_cast<int>(std::sqrt(static_cast<double>(largest))) + 1;
}

int test_rect_hole(const HoleCandidate& candidate, int factor, int core_threshold,
                   punch_hole_type& slot) {
  // The -1 sizes mark a failed test and are replaced only on success. The centre and diameter are
  // also kept on failure, but `extent` is already written when the core proves too empty.
  slot.half_width = slot.half_height = -1;
  slot.confidence = 0;
  const Vector<EdgePoint> points =
      cast_edge_rays(candidate, slot.center, slot.diameter / 8, slot.diameter * 5 / 4);
  if (count_of(points) < kMinRectEdgePoints) return 0;
  const SideFrame frame(candidate.slope);
  Vector<int> us, vs;
  for (const EdgePoint& p : points)
    us.push_back(frame.across(p.x, p.y)), vs.push_back(frame.along(p.x, p.y));
  Vector<int> su = us, sv = vs;
  std::ranges::sort(su), std::ranges::sort(sv);
  const int n = count_of(su);
  // The third value from each end discards up to two stray points per side. At most 8 of the 32 or
  // more points fall outside, so the box below is never left empty.
  const FrameBounds robust = {su[2], su[n - 3], sv[2], sv[n - 3]};
  Rect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int i = 0; i < n; ++i) {
    if (us[i] < robust.u_low || us[i] > robust.u_high || vs[i] < robust.v_low ||
        vs[i] > robust.v_high)
      continue;
    box = {std::min(box.left, points[i].x), std::min(box.top, points[i].y),
           std::max(box.right, points[i].x), std::max(box.bottom, points[i].y)};
  }
  Vector<int> black_x, black_y;
  // The inset by the enlargement factor keeps the ragged rim out of the counts and out of the
  // extent.
  const BoxCount all = count_box_pixels(candidate, box,
                                        {robust.u_low + factor, robust.u_high - factor,
                                         robust.v_low + factor, robust.v_high - factor},
                                        &black_x, &black_y);
  slot.extent = point_set_diameter(black_x, black_y);
  const int du = robust.u_high - robust.u_low;
  const int dv = robust.v_high - robust.v_low;
  // The core is the middle half in each direction: a span of 40 loses 10 at either end.
  const BoxCount core = count_box_pixels(candidate, box,
                                         {robust.u_low + du / 4, robust.u_high - du / 4,
                                          robust.v_low + dv / 4, robust.v_high - dv / 4});
  const int core_total = core.black + core.white;
  const int core_percent = core_total > 0 ? core.black * 100 / core_total : 0;
  if (core_percent < core_threshold) return 0;
  const int frame_pixels = all.black + all.white - core_total;
  int confidence = 0;
  if (frame_pixels > 0) {
    // The black percentage of the zone around the core, plus the whole-number aspect ratio less 1:
    // spans of 60 and 30 add 1.
    confidence = (all.black - core.black) * 100 / frame_pixels +
                 std::max(du + 1, dv + 1) / std::min(du + 1, dv + 1) - 1;
  }
  slot.box = box;
  // Sizes are measured along the tilted side, but the centre comes from the upright box. The
  // diameter is the diagonal, so spans of 30 and 40 give 50.
  slot.half_width = (du + 1) / 2;
  slot.half_height = (dv + 1) / 2;
  slot.center = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  slot.diameter = true_int(std::hypot(du + 1, dv + 1));
  slot.confidence = confidence;
  return core_percent;
}

void fit_round_hole(const HoleCandidate& candidate, const punch_hole_settings_type& settings,
                    punch_hole_type& slot) {
  // As in the rectangle test, -1 remains when too few edges are found; the confidence is then left
  // as the caller had it.
  slot.half_width = slot.half_height = -1;
  const int m = slot.diameter;
  Vector<EdgePoint> points = cast_edge_rays(candidate, slot.center, m / 4, m * 5 / 4);
  if (count_of(points) < kMinRoundEdgePoints) return;
  Rect bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const EdgePoint& p : points) {
    bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
              std::max(bounds.bottom, p.y)};
  }
  // Matching and fitting work relative to the corner of the points' box, which is added back when
  // the centre is stored.
  for (EdgePoint& p : points) p.x -= bounds.left, p.y -= bounds.top;
  const Point offset =
      match_circle_template(points, m, bounds.right - bounds.left, bounds.bottom - bounds.top);
  Ellipse e = {offset.x + m / 2, offset.y + m / 2, m / 2, m / 2};
  for (int i = 0; i < kMaxImprovements && improve_ellipse_step(points, e, kEdgeLimit); ++i) {
  }
  // The first descent places the ellipse well enough to tell strays from rim points, and the
  // second refits it to those that remain. Dropping before any fit would judge the points against
  // the unrefined circle.
  drop_ellipse_outliers(points, e, kOutlierLimit);
  for (int i = 0; i < kMaxImprovements && improve_ellipse_step(points, e, kEdgeLimit); ++i) {
  }
  slot.half_width = e.ra;
  slot.half_height = e.rb;
  slot.center = {bounds.left + e.cx, bounds.top + e.cy};
  // Setting the lowest bit keeps the diameter odd: semi-axes 10 and 10 give 21, as do 10 and 11.
  slot.diameter = (e.ra + e.rb) | 1;
  // This must come last, since it reads the centre and half sizes just stored.
  round_hole_confidence(candidate, settings, slot);
}

}  // namespace eqpx
