/*
 * Estimates how one side of a sheet lies on the other, as an affine map from Q's pixels to P's.
 * make_side_map has to run first: it derives a horizontal scale and offset from the page corners,
 * which register_sides reads to predict where a block of Q lands in P. best_shift refines a
 * prediction by scoring small shifts, and the accepted shifts become displacement samples. Two
 * plane fits over these samples, one for dx and one for dy, fill the matrix terms. The masks are
 * `a` times coarser than the map's pixels, so positions are divided by `a` going in and multiplied
 * coming out.
 */
#include "engine/modules/blankpage/side_registration.h"

#include <cmath>

#include "numeric/scalar.h"

namespace eqpx {
namespace {

constexpr uint8_t kContentBelow = 128;
// A block's score cannot fall below minus its pixel count, so this start value is beaten as long
// as a block has fewer than 999999 pixels.
constexpr int kWorstScore = -999999;
constexpr int kPlaneGroups = 9;
constexpr int kKeptSharePercent = 30;
constexpr double kDisplacementTolerance = 2.0;

struct PlanePoint {
  double x = 0;
  double y = 0;
  double z = 0;
  // Goes up by one when a fit drops the point, so a later group works only on what earlier ones
  // rejected.
  int group = 1;
};

struct PlaneSums {
  double n = 0, x = 0, y = 0, z = 0, xy = 0, xx = 0, yy = 0, xz = 0, yz = 0;

  // A sign of -1 takes a point out again, which spares summing all the others anew after a
  // rejection.
  void add(const PlanePoint& p, double sign) {
    n += sign;
    x += sign * p.x, y += sign * p.y, z += sign * p.z;
    xy += sign * p.x * p.y, xx += sign * p.x * p.x, yy += sign * p.y * p.y;
    xz += sign * p.x * p.z, yz += sign * p.y * p.z;
  }
};

// The least-squares plane by Cramer's rule on the normal equations.
std::optional<Plane> solve_plane_fit(const PlaneSums& s) {
  const auto det3 = [](double a, double b, double c, double d, double e, double f, double g,
                       double h, double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  };
  const double det = det3(s.xx, s.xy, s.x, s.xy, s.yy, s.y, s.x, s.y, s.n);
  // Points on one line, such as blocks from a single row, determine no plane.
  if (det == 0) return std::nullopt;
  return Plane{det3(s.xz, s.xy, s.x, s.yz, s.yy, s.y, s.z, s.y, s.n) / det,
               det3(s.xx, s.xz, s.x, s.xy, s.yz, s.y, s.x, s.z, s.n) / det,
               det3(s.xx, s.xy, s.xz, s.xy, s.yy, s.yz, s.x, s.y, s.z) / det};
}

// Fits the points of `group`, handing the worst ones on to the next group. The kept share of all
// points in percent, or nothing when too few stay.
std::optional<int> fit_plane_group(int group, std::span<PlanePoint> points, int min_size,
                                   Plane& plane, double residual_limit) {
  PlaneSums sums;
  for (const PlanePoint& p : points) {
    if (p.group == group) sums.add(p, 1);
  }
  if (sums.n < min_size) return std::nullopt;
  // One point is dropped per solve, because a single outlier tilts the plane and can make good
  // points look bad until it is gone.
  while (true) {
    const std::optional<Plane> solved = solve_plane_fit(sums);
    if (!solved) return std::nullopt;
    plane = *solved;
    PlanePoint* worst = nullptr;
    double worst_residual = residual_limit;
    for (PlanePoint& p : points) {
      if (p.group != group) continue;
      const double residual = std::abs(p.z - (plane.a * p.x + plane.b * p.y + plane.c));
      if (residual > worst_residual) worst_residual = residual, worst = &p;
    }
    if (!worst) break;
    worst->group = group + 1;
    sums.add(*worst, -1);
  }
  if (sums.n < min_size) return std::nullopt;
  // The share is of all points, not of this group: 6 kept out of 20 give 30, which just passes
  // kKeptSharePercent.
  return static_cast<int>(sums.n * 100 / static_cast<double>(points.size()));
}

int page_edge_column(double_point_type top, double_point_type bottom) {
  // The sum is cut to an integer before it is halved: 10.4 and 12.3 give 23, then column 11.
  return static_cast<int>(top.x + bottom.x + 0.5) / 2;
}

}  // namespace

// Peels the points into successive groups and returns the plane of the largest one that fits, so
// that a cluster of false matches does not bend the result.
Plane fit_displacement_plane(std::span<const double> x, std::span<const double> y,
                             std::span<const double> z, int min_group_size, double residual_limit) {
  const int count = count_of(z);
  if (count < 3 || min_group_size < 3) return {};
  Vector<PlanePoint> points(count);
  double total = 0;
  for (int i = 0; i < count; ++i) {
    points[i] = {x[i], y[i], z[i], 1};
    total += z[i];
  }
  // With no acceptable group the result is a level plane at the mean of z, a plain shift.
  Plane best{0, 0, total / count};
  int best_count = 0;
  for (int group = 1; group <= kPlaneGroups; ++group) {
    Plane plane;
    const std::optional<int> share =
        fit_plane_group(group, points, min_group_size, plane, residual_limit);
    if (!share || *share < kKeptSharePercent) continue;
    // Counted after the fit, when the rejected points already carry the next group's number. On a
    // tie the earlier group stays.
    const int members = static_cast<int>(std::ranges::count(points, group, &PlanePoint::group));
    if (members > best_count) best_count = members, best = plane;
  }
  return best;
}

side_map_type make_side_map(const tetragon_type& q_corners, const tetragon_type& p_corners,
                            ImageView q, ImageView p, const blank_page_settings_type& settings) {
  side_map_type map;
  map.q_left = page_edge_column(q_corners.top_left, q_corners.bottom_left);
  map.q_right = page_edge_column(q_corners.top_right, q_corners.bottom_right);
  map.p_left = page_edge_column(p_corners.top_left, p_corners.bottom_left);
  map.p_right = page_edge_column(p_corners.top_right, p_corners.bottom_right);
  // Q's page at 100 to 1100 and P's at 50 to 1070 give a ratio of 1.02 and an offset of 50 - 102 =
  // -52.
  map.ratio = static_cast<double>(map.p_right - map.p_left) / (map.q_right - map.q_left);
  map.offset = map.p_left - true_int(map.q_left * map.ratio);
  // The search widens with the scale mismatch: a ratio of 1.02 on a P 1200 wide asks for at least
  // 12 pixels.
  map.look_distance = std::max(p.x_dpi() * settings.x_look_dist_1 / 300,
                               static_cast<int>(std::abs(map.ratio - 1) * p.width() * 0.5));
  const double stretch = settings.max_stretch_factor;
  // Page widths that differ by more than the allowed stretch are not used; the full image widths
  // are matched at scale 1 instead, with a search distance of their own.
  if (!(map.ratio <= 1 + stretch && map.ratio >= 1 - stretch)) {
    map.q_left = 0, map.q_right = q.width() - 1;
    map.p_left = 0, map.p_right = p.width() - 1;
    map.ratio = 1, map.offset = 0;
    map.look_distance = p.x_dpi() * settings.x_look_dist_2 / 300;
  }
  return map;
}

namespace {

struct Block {
  Rect area;  // In Q's mask.
  int predicted_column = 0;
};

// Parallel lists, one entry per matched block: its centre in Q and its displacement to P, in the
// map's pixels.
struct Correspondences {
  Vector<double> x, y, dx, dy;
};

// P's content as 0 and 1, with a border of background wide enough for every shift of a block.
class PaddedContent {
 public:
  // The rows of background reach down to row `rows` at least.
  PaddedContent(ImageView mask, int pad_x, int pad_y, int rows)
      : pad_x_(pad_x),
        pad_y_(pad_y),
        width_(mask.width() + 2 * pad_x),
        cells_(size_t{1} * width_ * (std::max(mask.height(), rows) + 2 * pad_y), 0) {
    for (int y = 0; y < mask.height(); ++y) {
      const uint8_t* row = mask.row(y);
      uint8_t* out = at(0, y);
      for (int x = 0; x < mask.width(); ++x) out[x] = row[x] < kContentBelow;
    }
  }

  // The cell of mask pixel (x, y), which may lie in the border.
  const uint8_t* at(int x, int y) const {
    // Does no bounds check. The pads cover the largest shift plus a block, which keeps
    // best_shift's inner loop free of tests.
    return cells_.data() + size_t{1} * (y + pad_y_) * width_ + x + pad_x_;
  }

 private:
  uint8_t* at(int x, int y) {
    return cells_.data() + size_t{1} * (y + pad_y_) * width_ + x + pad_x_;
  }

  int pad_x_;
  int pad_y_;
  // Has to stay declared before cells_, whose initializer uses it.
  int width_;
  Vector<uint8_t> cells_;
};

// The best shift of a block of Q's mask onto P's within the search window, or nothing when it lies
// on the window's border. A pixel scores 1 where both sides agree and -1 where Q has content that
// P lacks, so the score is 3 shared - 2 Q's content + the block's size - P's content.
std::optional<Point> best_shift(const Block& block, ImageView q_mask, const PaddedContent& p,
                                int half_look, int vertical_reach) {
  const int width = block.area.width();
  const int height = block.area.height();
  Vector<uint8_t> q(size_t{1} * width * height, 0);
  int q_content = 0;
  for (int y = 0; y < height; ++y) {
    const int qy = block.area.top + y;
    if (qy < 0 || qy >= q_mask.height()) continue;
    for (int x = 0; x < width; ++x) {
      const int qx = block.area.left + x;
      const uint8_t content = qx >= 0 && qx < q_mask.width() && q_mask.row(qy)[qx] < kContentBelow;
      q[size_t{1} * y * width + x] = content;
      q_content += content;
    }
  }
  int best_score = kWorstScore;
  Point best;
  for (int dy = -vertical_reach; dy <= vertical_reach; ++dy) {
    for (int dx = -half_look; dx <= half_look; ++dx) {
      int shared = 0;
      int p_content = 0;
      for (int y = 0; y < height; ++y) {
        const uint8_t* p_row = p.at(block.predicted_column + dx, block.area.top + y + dy);
        const uint8_t* q_row = q.data() + size_t{1} * y * width;
        for (int x = 0; x < width; ++x) {
          shared += q_row[x] & p_row[x];
          p_content += p_row[x];
        }
      }
      // For 100 pixels with 20 of Q's, 25 of P's and 18 shared, this is 54 - 40 + 100 - 25 = 89:
      // 91 agreeing less 2 that P lacks.
      const int score = 3 * shared - 2 * q_content + width * height - p_content;
      if (score > best_score) best_score = score, best = {dx, dy};
    }
  }
  // A best score on the border may only be the slope of a better match outside. A reach of 2 thus
  // accepts vertical shifts of -1 to 1, and a reach of 0 rejects every block.
  if (std::abs(best.y) == vertical_reach || std::abs(best.x) == half_look) return std::nullopt;
  return best;
}

// Stops after the row in which `enough` is reached, so the result is good only for comparison with
// `enough`.
int count_content(ImageView mask, const Rect& area, int enough) {
  int found = 0;
  for (int y = area.top; y <= std::min(area.bottom, mask.height() - 1) && found < enough; ++y) {
    for (int x = area.left; x <= std::min(area.right, mask.width() - 1); ++x) {
      found += mask.row(y)[x] < kContentBelow;
    }
  }
  return found;
}

}  // namespace

void register_sides(side_map_type& map, int a, int c, ImageView q_mask, ImageView p_mask,
                    const blank_page_settings_type& settings) {
  const int x_res = q_mask.x_dpi();
  const int y_res = q_mask.y_dpi();
  const int block_height_map = settings.match_block_height * a * y_res / 300;
  const int block_height = std::max(1, block_height_map / a);
  // At least `a`, so that block_width is never 0 and the column loop advances.
  const int block_width_map = std::max(a, settings.match_block_width * a * x_res / 300);
  const int block_width = block_width_map / a;
  // The setting is an area count at 300 dpi: 400 with `a` 2 and masks of 75 dpi becomes 100 map
  // pixels, then 25 mask pixels.
  const int min_content = a * y_res * (settings.min_block_count * a * x_res / 300) / 300 / a / a;
  const int half_look = map.look_distance / a;
  const int reach = c / a;

  const PaddedContent p_content(p_mask, half_look + block_width + 2, reach + block_height + 2,
                                q_mask.height());
  Correspondences found;
  const int row_limit = q_mask.height() - (c + block_height_map) / a;
  for (int row = c / a; row < row_limit; row += block_height) {
    for (int column = (block_width_map + map.q_left) / a;
         column < (map.q_right - 2 * block_width_map) / a; column += block_width) {
      const Rect area = {column, row, column + block_width - 1, row + block_height - 1};
      if (count_content(q_mask, area, min_content) < min_content) continue;
      const int predicted = map.offset / a + static_cast<int>(column * map.ratio);
      if (predicted < reach || predicted >= p_mask.width() - (c + block_width_map) / a) continue;
      const std::optional<Point> shift =
          best_shift({area, predicted}, q_mask, p_content, half_look, reach);
      if (!shift) continue;
      found.x.push_back(a * column + block_width_map / 2 + a / 2);
      found.y.push_back(a * row + block_height_map / 2 + a / 2);
      // With `a` 2, column 100, prediction 98 and shift 1, dx is 2 * (98 + 1 - 100) + 1 = -1.
      found.dx.push_back(a * (predicted + shift->x - column) + a / 2);
      found.dy.push_back(a / 2 + a * shift->y);
    }
  }
  // Fewer than 8 matched blocks give a minimum below 3, for which the fit returns a default Plane
  // without looking at the samples.
  const int min_group = count_of(found.x) * 4 / 10;
  const Plane across =
      fit_displacement_plane(found.x, found.y, found.dx, min_group, kDisplacementTolerance);
  // The plane gives a displacement, P's x less Q's, so 1 is added to the x term to obtain a
  // position; m11 gets the same for y.
  map.m00 = across.a + 1, map.m01 = across.b, map.m02 = across.c;
  const Plane down =
      fit_displacement_plane(found.x, found.y, found.dy, min_group, kDisplacementTolerance);
  map.m10 = down.a, map.m11 = down.b + 1, map.m12 = down.c;
}

}  // namespace eqpx
