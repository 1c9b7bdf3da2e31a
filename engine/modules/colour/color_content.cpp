#include "engine/modules/colour/color_content.h"

#include <cmath>

#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/image_check.h"
#include "engine/imaging/measure/color_clusters.h"
#include "engine/imaging/measure/profiles.h"
#include "engine/imaging/measure/trace.h"

namespace eqpx {
namespace {

constexpr int kFirstLabel = 2;
constexpr uint8_t kMarkedBlock = kMarkToTrace;
constexpr uint8_t kQuietBlock = 255;
constexpr double kFlatPlane = 1e-6;

int weight_of(const uint8_t* p) { return p[0] + 7 * p[1] + 2 * p[2]; }

struct Vec3 {
  double r = 0, g = 0, b = 0;
  Vec3 operator-(const Vec3& o) const { return {r - o.r, g - o.g, b - o.b}; }
  Vec3 operator*(double k) const { return {r * k, g * k, b * k}; }
  double dot(const Vec3& o) const { return r * o.r + g * o.g + b * o.b; }
  Vec3 cross(const Vec3& o) const {
    return {g * o.b - b * o.g, b * o.r - r * o.b, r * o.g - g * o.r};
  }
  double length() const { return std::sqrt(dot(*this)); }
};

// A cluster with what the analysis works out about its colour.
struct Cluster {
  Vec3 mean;
  double brightness = 0;
  double spread = 0;
  int count = 0;
  double excess = 0;  // How far its colour lies beyond what the page could mix.
  bool color = false;
};

struct Analysis {
  const color_detect_settings_type& s;
  int width = 0, height = 0, x_dpi = 0, y_dpi = 0;
  int max_clusters = 0;
  int cluster_count = 0;
  Image half;
  Vector<int> starts, stops;
  Vector<uint8_t> edges;
  ColorHistogram histogram;
  Vector<Cluster> clusters;
  Vector<uint8_t> labels;  // Of each half-image pixel.
  int counted = 0;

  int bin_label(const uint8_t* pixel) const {
    const int label = histogram.labels[color_lut_index(pixel[2], pixel[1], pixel[0])];
    return label == kNoCluster || label >= max_clusters ? max_clusters : label;
  }
  uint8_t& label_at(int x, int y) { return labels[size_t{1} * y * width + x]; }
  bool near_white(const Cluster& c) const {
    const int limit = 256 - s.bkg_channel_brightness_thr;
    return c.mean.r > limit && c.mean.g > limit && c.mean.b > limit;
  }
  bool dark(const Cluster& c) const {
    return c.mean.r < s.dark_thr && c.mean.g < s.dark_thr && c.mean.b < s.dark_thr;
  }
  static bool colourful(const Cluster& c, int d) {
    return c.spread >= 2 * d - (d - 8) * c.brightness / 256;
  }
  static double chroma(const Cluster& c) {
    const double m = (c.mean.r + c.mean.g + c.mean.b) / 3;
    return (c.mean - Vec3{m, m, m}).length();
  }
  static double allowance(double brightness, int d) {
    return std::max(0.0, 128 - 16 * std::sqrt(brightness)) + d;
  }
};

void reduce_half_darkest(Analysis& a, ImageView image) {
  for (int i = 0; i < a.height; ++i) {
    uint8_t* out = a.half.row(i);
    for (int j = a.starts[i]; j < a.stops[i]; ++j) {
      const uint8_t* best = nullptr;
      for (const auto& [dy, dx] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
        const uint8_t* p = image.pixel(2 * j + dx, 2 * i + dy);
        if (!best || weight_of(p) <= weight_of(best)) best = p;
      }
      std::copy_n(best, 3, out + 3 * j);
    }
  }
}

void mark_color_edges(Analysis& a, int threshold) {
  for (int i = 0; i + 1 < a.height; ++i) {
    for (int j = a.starts[i] + 1; j <= a.stops[i] - 2; ++j) {
      const uint8_t* p = a.half.pixel(j, i);
      for (const auto& [dy, dx] : {std::pair{0, -1}, {1, -1}, {1, 0}, {1, 1}}) {
        const uint8_t* q = a.half.pixel(j + dx, i + dy);
        bool differs = false;
        for (int c = 0; c < 3; ++c) differs = differs || std::abs(p[c] - q[c]) >= threshold;
        if (!differs) continue;
        const bool self = weight_of(p) > weight_of(q);
        a.edges[size_t{1} * (self ? i : i + dy) * a.width + (self ? j : j + dx)] = 1;
      }
    }
  }
  for (int x = 0; x < a.width; ++x)
    a.edges[x] = a.edges[size_t{1} * (a.height - 1) * a.width + x] = 0;
  for (int y = 0; y < a.height; ++y)
    a.edges[size_t{1} * y * a.width] = a.edges[size_t{1} * y * a.width + a.width - 1] = 0;
}

void build_color_clusters(Analysis& a) {
  const Image edge_mask = [&] {
    Image mask = make_image(a.half.format().as_gray(), 0);
    for (int y = 0; y < a.height; ++y)
      std::copy_n(a.edges.data() + size_t{1} * y * a.width, a.width, mask.row(y));
    return mask;
  }();
  count_colors(a.half, {a.starts, a.stops}, edge_mask, a.histogram);
  a.counted = a.histogram.pixel_count;
  a.cluster_count =
      cluster_color_histogram(a.histogram, {.first_label = kFirstLabel,
                                            .label_limit = a.max_clusters,
                                            .radius = std::clamp(a.s.cluster_dist, 1, 2),
                                            .descent = ClusterDescent::kFromOwnBins});
  const Vector<ColorCluster> described = describe_color_clusters(a.histogram, a.max_clusters);
  a.clusters.assign(a.max_clusters + 1, {});
  for (int label = 0; label < a.max_clusters; ++label) {
    const ColorCluster& d = described[label];
    Cluster& c = a.clusters[label];
    c.count = d.pixel_count;
    if (c.count == 0) continue;
    c.mean = {1.0 * d.red, 1.0 * d.green, 1.0 * d.blue};
    c.brightness = (2.0 * d.red + 7.0 * d.green + d.blue) / 10;
    c.spread =
        std::max({std::abs(d.green - d.blue), std::abs(d.red - d.green), std::abs(d.red - d.blue)});
  }
}

// Dark text keeps its own pixels and loses the colour fringe around it.
void remove_fringes(Analysis& a, int r, int dark_gray, int light_gray) {
  Vector<bool> text(a.max_clusters + 1);
  for (int label = 0; label < a.max_clusters; ++label) {
    const Cluster& c = a.clusters[label];
    const double largest = std::max({c.mean.r, c.mean.g, c.mean.b});
    text[label] = c.count > 0 &&
                  ((c.brightness < dark_gray && largest < (dark_gray + light_gray) / 2) ||
                   (c.brightness < light_gray && c.spread < (light_gray - c.brightness) * 0.25));
  }
  for (int y = r; y < a.height - r; ++y) {
    for (int x = a.starts[y] + r; x < a.stops[y] - r; ++x) {
      if (!text[a.bin_label(a.half.pixel(x, y))]) continue;
      for (int yy = y - r; yy <= y + r; ++yy) {
        for (int xx = x - r; xx <= x + r; ++xx) {
          uint8_t& label = a.label_at(xx, yy);
          if (!text[std::min<int>(label, a.max_clusters)])
            label = static_cast<uint8_t>(std::min(a.max_clusters, 255));
        }
      }
    }
  }
}

void remove_streaks(Analysis& a, int r) {
  const int m = a.max_clusters;
  const uint8_t none = static_cast<uint8_t>(std::min(m, 255));
  Vector<int> rows(size_t{1} * (m + 1) * a.height);
  Vector<int> columns(size_t{1} * (m + 1) * a.width);
  for (int y = 0; y < a.height; ++y) {
    for (int x = a.starts[y]; x < a.stops[y]; ++x) {
      int label = a.label_at(x, y);
      if (label >= m) label = a.bin_label(a.half.pixel(x, y));
      ++rows[size_t{1} * label * a.height + y];
      ++columns[size_t{1} * label * a.width + x];
    }
  }
  for (int label = kFirstLabel; label < a.cluster_count; ++label) {
    int* count = rows.data() + size_t{1} * label * a.height;
    for (int n = 0; n < a.s.num_horz_streaks; ++n) {
      const int y = static_cast<int>(std::max_element(count, count + a.height) - count);
      if (count[y] <= a.s.thr_horz_streaks) break;
      count[y] = -(m + label);
      for (int x = 0; x < a.width; ++x) {
        if (a.label_at(x, y) != label) continue;
        for (int yy = std::max(0, y - r); yy <= std::min(a.height - 1, y + r); ++yy)
          a.label_at(x, yy) = none;
      }
    }
  }
  for (int label = kFirstLabel; label < a.cluster_count; ++label) {
    int* count = columns.data() + size_t{1} * label * a.width;
    for (int n = 0; n < a.s.num_vert_streaks; ++n) {
      const int x = static_cast<int>(std::max_element(count, count + a.width) - count);
      if (count[x] <= a.s.thr_vert_streaks) break;
      count[x] = -(m + label);
      for (int y = 0; y < a.height; ++y) {
        if (a.bin_label(a.half.pixel(x, y)) != label) continue;
        for (int xx = std::max(0, x - r); xx <= std::min(a.width - 1, x + r); ++xx)
          a.label_at(xx, y) = none;
      }
    }
  }
}

// A colour that can be mixed from the paper, black and white is not colour content.
void drop_mixable_colors(Analysis& a, const Vec3& black, const Vec3& white, const Vec3& paper,
                         int d) {
  const Vec3 u = paper - black;
  const Vec3 v = white - black;
  const Vec3 n = v.cross(u);
  const double n_length = n.length();
  if (n_length <= kFlatPlane) return;  // Paper on the gray axis: nothing to measure against.
  const double v_length = v.length();
  const Vec3 u_across = u - v * (v.dot(u) / (v_length * v_length));
  const double b = v.dot(u) / v_length;
  const double c = u_across.length();
  const double bonus =
      std::min(8.0, std::max({std::abs(u.r - u.g), std::abs(u.r - u.b), std::abs(u.g - u.b)}) / 8);
  for (int label = kFirstLabel; label < a.cluster_count; ++label) {
    Cluster& cl = a.clusters[label];
    if (!cl.color) continue;
    const Vec3 dv = cl.mean - black;
    const double h = dv.dot(n) / n_length;
    const Vec3 in_plane = dv - n * (h / n_length);
    const double x = v.dot(in_plane) / v_length;
    const Vec3 e = in_plane - v * (v.dot(in_plane) / (v_length * v_length));
    const double y = e.dot(u_across) > 0 ? e.length() : -e.length();
    const double t = triangle_distance_2d(v_length, b, c, x, y);
    const double distance = std::sqrt(t * t + h * h);
    const double allowance = Analysis::allowance(cl.brightness, d) + bonus;
    cl.color = distance > allowance;
    if (cl.color) cl.excess = distance - allowance;
  }
}

double score_blocks(Analysis& a) {
  const int bw = std::max(1, a.x_dpi / 10);
  const int bh = std::max(1, a.y_dpi / 10);
  const int columns = a.width / bw;
  const int rows = a.height / bh;
  const int blocks = columns * rows;
  if (blocks == 0) return 0;
  const int area = std::max(1, std::min(a.s.max_area_thr * 100, blocks));
  const int threshold = (a.s.score_multiplier * ((bw + bh) / 2) / 100) * 50 + 50;
  Image marks = make_image(
      {columns, rows, 8, 1, std::max(1, a.x_dpi / 10), std::max(1, a.y_dpi / 10)}, kQuietBlock);
  Vector<double> values(size_t{1} * columns * rows);
  for (int by = 0; by < rows; ++by) {
    for (int bx = 0; bx < columns; ++bx) {
      double sum = 0;
      for (int y = by * bh; y < by * bh + bh; ++y) {
        const int from = std::max(a.starts[y], bx * bw);
        const int to = std::min(a.stops[y], bx * bw + bw);
        for (int x = from; x < to; ++x) {
          const int label = a.label_at(x, y);
          if (label < a.max_clusters && a.clusters[label].color) sum += a.clusters[label].excess;
        }
      }
      if (sum > threshold) {
        marks.row(by)[bx] = kMarkedBlock;
        values[size_t{1} * by * columns + bx] = sum;
      }
    }
  }
  Vector<TracedComponent> regions;
  static_cast<void>(color_detect_clusters(
      marks, values, {.column_reach = 2, .row_reach = 2, .min_pixels = 3, .limit = blocks / 4},
      regions));
  double total = 0;
  for (const TracedComponent& region : regions) total += region.value_sum;
  return a.s.max_area_thr * std::sqrt(total / (bw * bh)) * 100 / area;
}

// The half-resolution image of the page's inside, its edges and its colour clusters.
void prepare_analysis(Analysis& a, ImageView image, const tetragon_type& corners) {
  a.width = image.width() / 2, a.height = image.height() / 2;
  a.x_dpi = image.x_dpi() / 2, a.y_dpi = image.y_dpi() / 2;
  a.max_clusters = std::clamp(a.s.max_color_clusters, 1, 255);
  a.half = make_image({a.width, a.height, 24, 3, a.x_dpi, a.y_dpi}, 0);
  const int step = a.x_dpi * a.s.step_inside / 300;
  tetragon_type area = map_corners(corners, [](double_point_type p) {
    return double_point_type{p.x / 2, p.y / 2};
  });
  static_cast<void>(inset_tetragon(area, step));
  a.starts.resize(a.height), a.stops.resize(a.height);
  compute_starts_stops_for_tetragon(&area, a.width, a.starts, a.stops);
  init_min_max_arrays(a.width, step, a.starts, a.stops);
  reduce_half_darkest(a, image);
  a.edges.assign(size_t{1} * a.width * a.height, 0);
  mark_color_edges(a, a.s.min_edge_strength * 120 / 100);
  build_color_clusters(a);
}

// Whether the largest cluster is the paper, and whether the paper is coloured.
void judge_background(const Analysis& a, const Cluster& background, int d,
                      color_detect_result_type& result) {
  if (int64_t{background.count} * 100 / a.counted <= std::clamp(a.s.min_background_perc, 0, 100)) {
    return;
  }
  result.found_bkg = true;
  double chroma = 0;
  if (!a.near_white(background) && !a.dark(background) && Analysis::colourful(background, d)) {
    chroma = Analysis::chroma(background);
    const double allowance = Analysis::allowance(background.brightness, d);
    if (chroma >= allowance) {
      result.color_bkg = true;
      result.confidence_background = static_cast<int>(std::min(100.0, 5 * (chroma - allowance)));
      return;
    }
  }
  result.confidence_background = 100 - static_cast<int>(std::min(100.0, 5 * chroma));
}

// Each pixel's cluster, or none on an edge.
void label_pixels(Analysis& a) {
  const uint8_t none = static_cast<uint8_t>(std::min(a.max_clusters, 255));
  a.labels.assign(size_t{1} * a.width * a.height, 0);
  for (int y = 0; y < a.height; ++y) {
    for (int x = a.starts[y]; x < a.stops[y]; ++x) {
      a.label_at(x, y) = a.edges[size_t{1} * y * a.width + x]
                             ? none
                             : static_cast<uint8_t>(std::min(255, a.bin_label(a.half.pixel(x, y))));
    }
  }
}

// The darkest and the lightest cluster of a useful size, or grays set by the settings.
struct GrayPoints {
  Vec3 black;
  Vec3 white;
};

GrayPoints find_gray_points(const Analysis& a) {
  const int least = (a.x_dpi * a.s.min_class_count) / 300 * a.y_dpi / 300;
  const double dark = 2.0 * a.s.bkg_channel_brightness_thr;
  const double light = 256.0 - a.s.bkg_channel_brightness_thr;
  GrayPoints points{{dark, dark, dark}, {light, light, light}};
  int white_level = -1;
  int black_level = INT_MAX;
  for (int label = kFirstLabel; label < a.cluster_count; ++label) {
    const Cluster& c = a.clusters[label];
    if (c.count <= least) continue;
    const int level = static_cast<int>(c.brightness);
    if (a.near_white(c) && level > white_level) white_level = level, points.white = c.mean;
    if (a.dark(c) && level < black_level) black_level = level, points.black = c.mean;
  }
  return points;
}

void flag_color_clusters(Analysis& a, int d) {
  for (int label = kFirstLabel; label < a.cluster_count; ++label) {
    Cluster& c = a.clusters[label];
    if (a.near_white(c) || a.dark(c) || !Analysis::colourful(c, d)) continue;
    const double chroma = Analysis::chroma(c);
    const double allowance = Analysis::allowance(c.brightness, d);
    if (chroma >= allowance) c.color = true, c.excess = chroma - allowance;
  }
}

Status measure_color_content(ImageView image, const tetragon_type& corners,
                             const color_detect_settings_type& s,
                             color_detect_result_type& result) {
  result = {};
  EQPX_TRY(check_image(image));
  if (image.bits() < 24 || image.width() < 2 || image.height() < 2) return Status::kOk;

  Analysis a{.s = s};
  prepare_analysis(a, image, corners);
  int largest = 0;
  for (int label = kFirstLabel; label < a.cluster_count; ++label) {
    if (a.clusters[label].count > a.clusters[largest].count) largest = label;
  }
  Cluster& background = a.clusters[largest];
  result.bkg_color = {static_cast<uint8_t>(background.mean.r),
                      static_cast<uint8_t>(background.mean.g),
                      static_cast<uint8_t>(background.mean.b)};
  if (a.counted == 0) return Status::kOk;
  int d = s.bkg_channel_diff_thr;
  judge_background(a, background, d, result);
  background.excess = 0;

  label_pixels(a);
  const int r = s.radius / 2;
  if (r > 0) remove_fringes(a, r, s.dark_gray - 12, s.light_gray - 12);
  remove_streaks(a, r);

  const GrayPoints gray = find_gray_points(a);
  if (!result.found_bkg) d /= 2;
  flag_color_clusters(a, d);
  if (result.found_bkg && result.color_bkg) {
    drop_mixable_colors(a, gray.black, gray.white, background.mean, d);
  }
  for (int label = kFirstLabel; label < a.cluster_count; ++label) {
    const Cluster& c = a.clusters[label];
    if (c.color && int64_t{c.count} * 100 / a.counted > s.large_color_perc) {
      result.score = kColorAreaScore;
      return Status::kOk;
    }
  }
  result.score = score_blocks(a);
  return Status::kOk;
}

int percent_of(double value) { return static_cast<int>(std::min(100.0, value)); }

}  // namespace

double triangle_distance_2d(double a, double b, double c, double x, double y) {
  if (y >= 0 && b * c * (c * x - b * y) >= 0 && a * c * (c * x + (a - b) * y - a * c) <= 0)
    return 0;
  const auto to_segment = [&](double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    const double t =
        length2 == 0 ? 0 : std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0);
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
  };
  const double nearest =
      std::min({to_segment(0, 0, a, 0), to_segment(a, 0, b, c), to_segment(0, 0, b, c)});
  return nearest * (y > 0 ? 0.35 : 1.15);
}

Status detect_color_content(ImageView image, const tetragon_type& corners,
                            const color_detect_settings_type& s, color_detect_result_type& result) {
  EQPX_TRY(measure_color_content(image, corners, s, result));
  const double score = result.score;
  const double small = s.small_color_threshold;
  const double large = s.large_color_threshold;
  int q = 0;
  bool small_found = false;
  if (s.small_obj_enable) {
    small_found = score > small;
    q = percent_of(std::abs(score - small) * 100 / small);
  }
  if (!s.drop_bg_color_for_bitonal_fg && result.color_bkg) {
    result.content = ColorContent::kColoredBackground;
    result.confidence_content = 100;
  } else if (score == kColorAreaScore) {
    result.content = ColorContent::kLargeArea;
    result.confidence_content = 100;
  } else {
    const int p = percent_of(std::abs(score - large) * 100 / large);
    if (small_found) {
      result.content = ColorContent::kSmallObjects;
      result.confidence_content = score <= large ? q : std::max(p, q);
    } else if (score > large) {
      result.content = ColorContent::kLarge;
      result.confidence_content = p;
    } else {
      result.content = ColorContent::kNone;
      result.confidence_content = s.small_obj_enable ? std::min(p, q) : p;
    }
  }
  return Status::kOk;
}

}  // namespace eqpx
