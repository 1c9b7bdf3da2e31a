// The bleed-through check: the side with less content is laid under the mirrored other side, what
// the other side's print explains is taken away, and what is left is tested as a 1-bit page.

#include <cmath>

#include "engine/core/bits.h"
#include "engine/core/drawing.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/imaging/filter/window_extrema.h"
#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/image_check.h"
#include "engine/imaging/measure/histograms.h"
#include "engine/imaging/scale/fixed_ratio.h"
#include "engine/modules/blankpage/blank_tests.h"
#include "engine/modules/blankpage/side_registration.h"
#include "numeric/sides.h"

namespace eqpx {
namespace {

constexpr uint8_t kMarked = 255;
constexpr uint8_t kMaskContent = 0;
constexpr uint8_t kMaskBackground = 255;
constexpr int kStrongContentGray = 128;
constexpr int kSubsampling = 2;
constexpr int kVerticalMargin = 4;
constexpr double kSingularMap = 1e-7;

// One side at half resolution, with what the check learns of it.
struct HalfSide {
  Image image;
  tetragon_type corners;
  Rgb scanner_median;
  Image marks;  // Where the side differs from its page colour.
  Image gray;
  double strength = 0;
  bool* blank = nullptr;
};

tetragon_type halved(const tetragon_type& t) {
  return map_corners(t, [](double_point_type p) { return double_point_type{p.x / 2, p.y / 2}; });
}

// Left and right change places, and so do the corners' names.
tetragon_type mirrored(const tetragon_type& t, int width) {
  const auto flip = [&](double_point_type p) { return double_point_type{width - 1 - p.x, p.y}; };
  return {flip(t.top_right), flip(t.top_left), flip(t.bottom_right), flip(t.bottom_left)};
}

Image mirrored_image(ImageView source) {
  Image mirror = image_create_like(source);
  const int width = source.width();
  const int channels = source.channels();
  const int copied = std::min(channels, 3);
  for (int y = 0; y < source.height(); ++y) {
    const uint8_t* from = source.row(y);
    uint8_t* to = mirror.row(y);
    for (int x = 0; x < width; ++x) {
      std::copy_n(from + (width - 1 - x) * channels, copied, to + x * channels);
    }
  }
  return mirror;
}

void halve_holes(Vector<punch_hole_type>& holes) {
  for (punch_hole_type& hole : holes) {
    hole.box = {hole.box.left / 2, hole.box.top / 2, hole.box.right / 2, hole.box.bottom / 2};
    hole.center = {hole.center.x / 2, hole.center.y / 2};
    hole.diameter /= 2;
  }
}

void mirror_holes(Vector<punch_hole_type>& holes, int width) {
  for (punch_hole_type& hole : holes) {
    hole.box = {width - 1 - hole.box.left, hole.box.top, width - 1 - hole.box.right,
                hole.box.bottom};
    hole.center.x = width - 1 - hole.center.x;
  }
}

// The summed difference of the side's content from its page colour, marking where it differs.
double measure_side_content(HalfSide& side, Rgb page_color,
                            const blank_page_settings_type& settings) {
  const ImageView image = side.image;
  const SlantedInset inset =
      inset_across_left_side(side.corners, image.x_dpi() * double{1.0 * settings.step_in} / 300);
  const int u = inset.distance;
  const tetragon_type& t = inset.tetragon;
  const int top = static_cast<int>(std::max(std::min(t.top_left.y, t.top_right.y), 1.0 * u));
  const int bottom = static_cast<int>(
      std::min(std::max(t.bottom_left.y, t.bottom_right.y), 1.0 * (image.height() - u)));
  if (top >= bottom) return 0;
  const std::array<int, 3> page = {page_color.blue, page_color.green, page_color.red};
  const int threshold = settings.page_bkg_thr;
  const int width = image.width();
  double sum = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
    const uint8_t* row = image.row(y);
    uint8_t* gray = side.gray.row(y);
    uint8_t* marks = side.marks.row(y);
    if (image.is_gray()) std::copy_n(row, width, gray);
    const Interval span = tetragon_span_at_row(y, t);
    if (span.first > width || span.last < 0) continue;
    const int left = std::max(span.first, u);
    const int right = std::min(span.last, width - u - 1);
    for (int x = left; x <= right; ++x) {
      if (image.is_gray()) {
        const int d = std::abs(row[x] - page[0]);
        if (d >= threshold) marks[x] = kMarked, sum += d;
        continue;
      }
      const uint8_t* pixel = row + x * image.channels();
      gray[x] = static_cast<uint8_t>((pixel[0] + 7 * pixel[1] + 2 * pixel[2]) / 10);
      const int d1 = std::abs(pixel[0] - page[0]);
      const int d2 = std::abs(pixel[1] - page[1]);
      const int d3 = std::abs(pixel[2] - page[2]);
      if (std::max({d1, d2, d3}) >= threshold) marks[x] = kMarked, sum += d1 + d2 + d3;
    }
  }
  return sum;
}

void prepare_side(HalfSide& side, std::span<const punch_hole_type> holes,
                  const blank_page_settings_type& settings) {
  side.marks = make_image(side.image.format().as_gray(), 0);
  side.gray = make_image(side.image.format().as_gray(), 0);
  const Rgb page_color = build_quantized_color_histogram(
      side.image, side.corners, {.margin = settings.step_in, .step = 8, .bins = 32});
  if (settings.holes) {
    NoiseSource unused;
    for (const punch_hole_type& hole : holes) {
      if (!hole.is_hole()) continue;
      image_fill_circle(side.image, hole.center, painted_hole_diameter(hole, side.image.x_dpi()),
                        page_color, {}, unused);
    }
  }
  side.strength = measure_side_content(side, page_color, settings);
}

// 0 on content that is dark enough to match, 255 elsewhere; then reduced once more.
Image matching_mask(const HalfSide& side, int brightest) {
  Image mask = make_image(side.gray.format(), kMaskBackground);
  for (int y = 0; y < mask.height(); ++y) {
    const uint8_t* gray = side.gray.row(y);
    const uint8_t* marks = side.marks.row(y);
    uint8_t* row = mask.row(y);
    for (int x = 0; x < mask.width(); ++x) {
      if (gray[x] <= brightest && marks[x]) row[x] = kMaskContent;
    }
  }
  Image reduced;
  static_cast<void>(reduce_image_by_2(mask, reduced));  // A gray image always reduces.
  return reduced;
}

// The strongest rise towards a neighbour of each marked pixel, where it exceeds the threshold.
Image edge_image(const HalfSide& side, int threshold) {
  Image edges = make_image(side.gray.format(), 0);
  for (int y = 1; y < edges.height() - 1; ++y) {
    const uint8_t* marks = side.marks.row(y);
    for (int x = 1; x < edges.width() - 1; ++x) {
      if (!marks[x]) continue;
      const int centre = side.gray.row(y)[x];
      const int rise =
          std::max({side.gray.row(y)[x - 1] - centre, side.gray.row(y)[x + 1] - centre,
                    side.gray.row(y - 1)[x] - centre, side.gray.row(y + 1)[x] - centre});
      if (rise > threshold) edges.row(y)[x] = static_cast<uint8_t>(rise);
    }
  }
  return edges;
}

// Marks black in the residual what of the faint side's content the strong side does not explain: an
// edge needs an edge of the strong side nearly as strong near the same place, other content a pixel
// of it nearly as dark.
Status find_unexplained(const HalfSide& faint, const HalfSide& strong, const side_map_type& map,
                        const blank_page_settings_type& settings, int radius,
                        MutableImageView residual) {
  const Image faint_edges = edge_image(faint, settings.page_color_edge_thr);
  Image strongest_edges;
  EQPX_TRY(
      max_in_windows(edge_image(strong, settings.page_color_edge_thr), radius, strongest_edges));
  Image darkest;
  EQPX_TRY(min_in_windows(strong.gray, radius, darkest));
  const double determinant = map.determinant();
  const int strong_width = strong.gray.width();
  const int strong_height = strong.gray.height();
  for (int y = 1; y < faint.gray.height() - 1; ++y) {
    for (int x = 1; x < faint.gray.width() - 1; ++x) {
      const int edge = faint_edges.row(y)[x];
      const bool marked = faint.marks.row(y)[x] != 0;
      if (edge == 0 && !marked) continue;
      int strong_x = x;
      int strong_y = y;
      if (std::abs(determinant) > kSingularMap) {
        strong_x = true_int((map.m11 * x - map.m01 * y + map.m01 * map.m12 - map.m11 * map.m02) /
                            determinant);
        strong_y = true_int((map.m10 * x - map.m00 * y + map.m00 * map.m12 - map.m02 * map.m10) /
                            -determinant);
      }
      const bool usable = radius <= strong_x && strong_x < strong_width - radius &&
                          radius <= strong_y && strong_y < strong_height - radius;
      bool explained = false;
      if (usable && edge > 0) {
        explained = strongest_edges.row(strong_y)[strong_x] > edge - settings.bt_edge_thr;
      } else if (usable) {
        explained = darkest.row(strong_y)[strong_x] < faint.gray.row(y)[x] + settings.bt_gray_thr;
      }
      if (!explained) set_black(residual.row(y), x);
    }
  }
  return Status::kOk;
}

// The rectangles beyond the page's corners, which the sides' walks do not reach, by whole bytes.
void whiten_corners(const tetragon_type& t, MutableImageView residual) {
  const int width = residual.width();
  const int height = residual.height();
  const int row_bytes = residual.row_bytes();
  const auto whiten_bytes = [&](int first_row, int last_row, int first_byte, int last_byte) {
    for (int y = std::max(first_row, 0); y <= std::min(last_row, height - 1); ++y) {
      for (int b = std::max(first_byte, 0); b <= std::min(last_byte, row_bytes - 1); ++b) {
        residual.row(y)[b] = 0xFF;
      }
    }
  };
  const auto point = [](double_point_type p) {
    return Point{static_cast<int>(p.x), static_cast<int>(p.y)};
  };
  const Point tl = point(t.top_left);
  const Point tr = point(t.top_right);
  const Point bl = point(t.bottom_left);
  const Point br = point(t.bottom_right);
  if (0 <= tl.x && tl.x < width - 7)
    whiten_bytes(0, std::min(tl.y, height) - 1, 0, (tl.x + 7) / 8 - 1);
  if (7 < tr.x && tr.x < width)
    whiten_bytes(0, std::min(tr.y, height) - 1, (tr.x - 7) / 8, row_bytes - 1);
  if (0 <= bl.x && bl.x < width - 7)
    whiten_bytes(std::max(0, bl.y), height - 1, 0, (bl.x + 7) / 8 - 1);
  if (7 < br.x && br.x < width)
    whiten_bytes(std::max(0, br.y), height - 1, (br.x - 7) / 8, row_bytes - 1);
}

// Whether a pixel of a side is the scanner's background, within the settings' tolerance.
class ScannerBackground {
 public:
  ScannerBackground(const HalfSide& side, int tolerance)
      : image_(side.image),
        compared_(side.image.is_gray() ? 1 : 3),
        median_{side.scanner_median.blue, side.scanner_median.green, side.scanner_median.red},
        tolerance_(tolerance) {}

  bool contains(int x, int y) const {
    const uint8_t* pixel = image_.row(y) + x * image_.channels();
    for (int c = 0; c < compared_; ++c) {
      if (std::abs(pixel[c] - median_[c]) > tolerance_) return false;
    }
    return true;
  }

 private:
  ImageView image_;
  int compared_;
  std::array<int, 3> median_;  // In memory order.
  int tolerance_;
};

// How far past the scanner's background the whitening reaches, in pixels across a side of the
// given slope.
int whitening_reach(const blank_page_settings_type& settings, double slope, int resolution) {
  return static_cast<int>(std::sqrt(1 + slope * slope) * settings.step_in * resolution / 300);
}

// Whitens from a pair of opposite sides of the page outwards along `axis`: from the left and right
// ones row by row, or from the top and bottom ones column by column. Positions are given along the
// walk down the sides and across it.
void whiten_from_sides(const HalfSide& side, const ScannerBackground& background,
                       const blank_page_settings_type& settings, numeric::Axis axis,
                       MutableImageView residual) {
  const bool by_rows = axis == numeric::Axis::kHorizontal;
  const ImageView image = side.image;
  const int walk_length = by_rows ? image.height() : image.width();
  const int cross_length = by_rows ? image.width() : image.height();
  const auto along = [&](double_point_type point) { return by_rows ? point.y : point.x; };
  const auto across = [&](double_point_type point) { return by_rows ? point.x : point.y; };
  const auto is_background = [&](int walked, int crossed) {
    return by_rows ? background.contains(crossed, walked) : background.contains(walked, crossed);
  };
  const auto whiten = [&](int walked, int first, int last) {
    if (by_rows) return bitonal_fill_row_span(residual.row(walked), first, last, true);
    for (int y = first; y <= last; ++y) set_white(residual.row(y), walked);
  };
  // A row's whitening from the left stops short of the image's last column; a column's from the
  // top may reach its last row.
  const int near_limit = by_rows ? cross_length - 1 : cross_length;
  const tetragon_type& corners = side.corners;
  for (const bool near : {true, false}) {
    const double_point_type start =
        near ? corners.top_left : (by_rows ? corners.top_right : corners.bottom_left);
    const double_point_type end =
        near ? (by_rows ? corners.bottom_left : corners.top_right) : corners.bottom_right;
    const double slope = (across(end) - across(start)) / (along(end) - along(start));
    const int reach = whitening_reach(settings, slope, by_rows ? image.x_dpi() : image.y_dpi());
    const int first = std::max(0, static_cast<int>(along(start)));
    for (int walked = first; walked <= std::min(walk_length - 1, static_cast<int>(along(end)) + 1);
         ++walked) {
      int edge = static_cast<int>(across(start)) + static_cast<int>((walked - first) * slope);
      if (edge < 0 || edge >= cross_length) continue;
      if (near) {
        while (edge < cross_length && is_background(walked, edge)) ++edge;
        const int last = std::min(near_limit, std::max(0, edge + reach)) - 1;
        if (last >= 0) whiten(walked, 0, last);
      } else {
        while (edge >= 0 && is_background(walked, edge)) --edge;
        whiten(walked, std::min(cross_length - 1, std::max(0, edge - reach)), cross_length - 1);
      }
    }
  }
}

// Whitens the residual outside the side's page: from each side of the page inwards across the
// scanner's background, and a margin more.
void whiten_outside_page(const HalfSide& side, const blank_page_settings_type& settings,
                         MutableImageView residual) {
  const ScannerBackground background(side, settings.scanner_bkg_thr);
  for (const numeric::Axis axis : numeric::kBothAxes) {
    whiten_from_sides(side, background, settings, axis, residual);
  }
  whiten_corners(side.corners, residual);
}

// Both sides at half resolution, the back mirrored so that it lies as seen through the front.
// The sides' holes move with them.
Status halve_sides(const blank_page_settings_type& settings, BleedThroughSide& front,
                   BleedThroughSide& back, HalfSide& front_half, HalfSide& back_half) {
  front_half = {.corners = halved(front.corners),
                .scanner_median = front.scanner_median,
                .blank = front.blank};
  Image half_back;
  EQPX_TRY(reduce_image_by_2(front.image, front_half.image));
  EQPX_TRY(reduce_image_by_2(back.image, half_back));
  const int back_width = half_back.width();
  back_half = {.image = mirrored_image(half_back),
               .corners = mirrored(halved(back.corners), back_width),
               .scanner_median = back.scanner_median,
               .blank = back.blank};
  if (settings.holes) {
    halve_holes(front.holes);
    halve_holes(back.holes);
    mirror_holes(back.holes, back_width);
  }
  prepare_side(front_half, front.holes, settings);
  prepare_side(back_half, back.holes, settings);
  return Status::kOk;
}

// What of the faint side's content the strong side does not explain once the two are registered,
// black on white, with the outside of the page and small specks taken away. `radius` is in pixels.
Status unexplained_content(const HalfSide& faint, const HalfSide& strong,
                           const blank_page_settings_type& settings, int radius, Image& residual) {
  side_map_type map =
      make_side_map(strong.corners, faint.corners, strong.image, faint.image, settings);
  const Image strong_mask = matching_mask(strong, kStrongContentGray);
  const Image faint_mask = matching_mask(faint, settings.bright_thr);
  register_sides(map, kSubsampling, kVerticalMargin, strong_mask, faint_mask, settings);

  residual = make_image(faint.image.format().as_bitonal(), 0xFF);
  EQPX_TRY(find_unexplained(faint, strong, map, settings, radius, residual));
  whiten_outside_page(faint, settings, residual);
  return despeckle_bitonal(residual, residual.x_dpi() * settings.max_speck_size / 300);
}

}  // namespace

Status check_bleed_through(const blank_page_settings_type& settings, BleedThroughSide front,
                           BleedThroughSide back) {
  EQPX_TRY(check_image(front.image));
  EQPX_TRY(check_image(back.image));
  if (!corners_in_order(front.corners) || !corners_in_order(back.corners)) {
    return return_error(Status::kImageParam);
  }
  *front.blank = *back.blank = false;
  if (front.image.is_bitonal() || front.image.bits() != back.image.bits()) return Status::kOk;

  HalfSide front_half;
  HalfSide back_half;
  EQPX_TRY(halve_sides(settings, front, back, front_half, back_half));
  // The fainter side is the one that may hold nothing but the other showing through.
  const bool back_stronger = back_half.strength > front_half.strength;
  HalfSide& faint = back_stronger ? front_half : back_half;
  const HalfSide& strong = back_stronger ? back_half : front_half;
  // The search radius follows the front's resolution.
  const int radius = front_half.image.x_dpi() * settings.bt_radius / 300;
  Image residual;
  EQPX_TRY(unexplained_content(faint, strong, settings, radius, residual));
  bool blank = false;
  EQPX_TRY(blank_test_bitonal(residual, {}, {}, faint.corners, settings, blank));
  *faint.blank = blank;
  return Status::kOk;
}

}  // namespace eqpx
