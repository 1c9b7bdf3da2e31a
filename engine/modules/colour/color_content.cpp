/*
 * Scores how much real colour a page holds and sorts it into a content class with a confidence.
 * detect_color_content calls measure_color_content, which passes one Analysis through the steps:
 * half-size image, edges, colour clusters, then a label for each pixel. Labels are cleared around
 * dark text and along streaks, clusters are flagged as colour with an excess, and the excess is
 * summed by blocks into the score. The steps depend on this order, since each reads what earlier
 * ones left in the Analysis. The thresholds are applied to the score at the very end.
 */
#include "engine/modules/colour/color_content.h"

#include <cmath>

#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/image_check.h"
#include "engine/imaging/measure/color_clusters.h"
#include "engine/imaging/measure/profiles.h"
#include "engine/imaging/measure/trace.h"

namespace eqpx {
namespace {

// Clusters are numbered from here. The loops over clusters start at it, and label 0 serves as the
// value of pixels outside the page.
constexpr int kFirstLabel = 2;
constexpr uint8_t kMarkedBlock = kMarkToTrace;
constexpr uint8_t kQuietBlock = 255;
// A cross product shorter than this means that black, white and paper lie on one line and span no
// triangle.
constexpr double kFlatPlane = 1e-6;

// Ten times the brightness of a pixel stored as blue, green, red; a gray of level v gives 10 v.
int weight_of(const uint8_t* p) { return p[0] + 7 * p[1] + 2 * p[2]; }

// A colour as a point in red, green, blue space, so that distances and planes between colours can
// be computed.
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
  // On the scale of a channel: (2 red + 7 green + blue) / 10.
  double brightness = 0;
  // The largest difference between two channels; 0 for a gray.
  double spread = 0;
  int count = 0;
  double excess = 0;  // How far its colour lies beyond what the page could mix.
  bool color = false;
};

// The working state shared by the steps of one measurement. It refers to the settings without
// copying them, so they must outlive it.
struct Analysis {
  const color_detect_settings_type& settings;
  int width = 0, height = 0, x_dpi = 0, y_dpi = 0;
  // From 1 to 255, so that it fits a byte. It is also the label for "no cluster".
  int max_clusters = 0;
  int cluster_count = 0;
  Image half;
  // The page's span in each row of the half image, from starts[y] up to but not including
  // stops[y].
  Vector<int> starts, stops;
  Vector<uint8_t> edges;
  ColorHistogram histogram;
  // Has max_clusters + 1 entries. The last stays empty, so the "no cluster" label can be looked up
  // like the others.
  Vector<Cluster> clusters;
  Vector<uint8_t> labels;  // Of each half-image pixel.
  int counted = 0;

  // Looks the pixel's colour up in the histogram, whatever `labels` says about that pixel.
  // remove_fringes and remove_streaks use this to recognise pixels whose label has been cleared.
  int bin_label(const uint8_t* pixel) const {
    const int label = histogram.labels[color_lut_index(pixel[2], pixel[1], pixel[0])];
    return label == kNoCluster || label >= max_clusters ? max_clusters : label;
  }
  uint8_t& label_at(int x, int y) { return labels[size_t{1} * y * width + x]; }
  bool near_white(const Cluster& c) const {
    const int limit = 256 - settings.bkg_channel_brightness_thr;
    return c.mean.r > limit && c.mean.g > limit && c.mean.b > limit;
  }
  bool dark(const Cluster& c) const {
    return c.mean.r < settings.dark_thr && c.mean.g < settings.dark_thr &&
           c.mean.b < settings.dark_thr;
  }
  // The spread needed falls as the colour gets brighter, if the channel difference is above 8.
  // With a difference of 24 it is 48 at brightness 0, 40 at 128 and about 32 at full brightness.
  static bool colourful(const Cluster& c, int channel_difference) {
    return c.spread >= 2 * channel_difference - (channel_difference - 8) * c.brightness / 256;
  }
  // The distance from the gray of the same mean: (200, 180, 160) has mean 180 and differs by (20,
  // 0, -20), which gives about 28.
  static double chroma(const Cluster& c) {
    const double m = (c.mean.r + c.mean.g + c.mean.b) / 3;
    return (c.mean - Vec3{m, m, m}).length();
  }
  // Dark colours must show more chroma to count. At brightness 16 the extra is 128 - 16 * 4 = 64;
  // from brightness 64 on it is 0 and the channel difference alone remains.
  static double allowance(double brightness, int channel_difference) {
    return std::max(0.0, 128 - 16 * std::sqrt(brightness)) + channel_difference;
  }
};

// Keeps the darkest pixel of each 2 by 2 square, so thin strokes survive the reduction. The pixel
// is taken whole, not channel by channel, so no colour arises that the page does not have. Outside
// the spans the half image keeps its initial zeros.
void reduce_half_darkest(Analysis& analysis, ImageView image) {
  for (int i = 0; i < analysis.height; ++i) {
    uint8_t* out = analysis.half.row(i);
    for (int j = analysis.starts[i]; j < analysis.stops[i]; ++j) {
      const uint8_t* best = nullptr;
      for (const auto& [dy, dx] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
        const uint8_t* p = image.pixel(2 * j + dx, 2 * i + dy);
        if (!best || weight_of(p) <= weight_of(best)) best = p;
      }
      std::copy_n(best, 3, out + 3 * j);
    }
  }
}

// Compares each pixel with its left neighbour and the three below, which meets adjacent pairs
// once. One channel differing by the threshold is enough.
void mark_color_edges(Analysis& analysis, int threshold) {
  for (int i = 0; i + 1 < analysis.height; ++i) {
    for (int j = analysis.starts[i] + 1; j <= analysis.stops[i] - 2; ++j) {
      const uint8_t* p = analysis.half.pixel(j, i);
      for (const auto& [dy, dx] : {std::pair{0, -1}, {1, -1}, {1, 0}, {1, 1}}) {
        const uint8_t* q = analysis.half.pixel(j + dx, i + dy);
        bool differs = false;
        for (int c = 0; c < 3; ++c) differs = differs || std::abs(p[c] - q[c]) >= threshold;
        if (!differs) continue;
        // The lighter pixel of the two is marked, so the dark side of a stroke is not made an edge
        // by its surroundings. At equal weight the neighbour is marked.
        const bool self = weight_of(p) > weight_of(q);
        analysis.edges[size_t{1} * (self ? i : i + dy) * analysis.width + (self ? j : j + dx)] = 1;
      }
    }
  }
  // Clears the outermost rows and columns of the image, which the neighbour offsets above can
  // reach.
  for (int x = 0; x < analysis.width; ++x)
    analysis.edges[x] = analysis.edges[size_t{1} * (analysis.height - 1) * analysis.width + x] = 0;
  for (int y = 0; y < analysis.height; ++y)
    analysis.edges[size_t{1} * y * analysis.width] =
        analysis.edges[size_t{1} * y * analysis.width + analysis.width - 1] = 0;
}

void build_color_clusters(Analysis& analysis) {
  const Image edge_mask = [&] {
    Image mask = make_image(analysis.half.format().as_gray(), 0);
    for (int y = 0; y < analysis.height; ++y)
      std::copy_n(analysis.edges.data() + size_t{1} * y * analysis.width, analysis.width,
                  mask.row(y));
    return mask;
  }();
  count_colors(analysis.half, {analysis.starts, analysis.stops}, edge_mask, analysis.histogram);
  analysis.counted = analysis.histogram.pixel_count;
  analysis.cluster_count = cluster_color_histogram(
      analysis.histogram, {.first_label = kFirstLabel,
                           .label_limit = analysis.max_clusters,
                           .radius = std::clamp(analysis.settings.cluster_dist, 1, 2),
                           .descent = ClusterDescent::kFromOwnBins});
  const Vector<ColorCluster> described =
      describe_color_clusters(analysis.histogram, analysis.max_clusters);
  // Also resets the entries, so labels without pixels keep a zero count and a black mean.
  analysis.clusters.assign(analysis.max_clusters + 1, {});
  for (int label = 0; label < analysis.max_clusters; ++label) {
    const ColorCluster& found = described[label];
    Cluster& c = analysis.clusters[label];
    c.count = found.pixel_count;
    if (c.count == 0) continue;
    c.mean = {1.0 * found.red, 1.0 * found.green, 1.0 * found.blue};
    c.brightness = (2.0 * found.red + 7.0 * found.green + found.blue) / 10;
    c.spread = std::max({std::abs(found.green - found.blue), std::abs(found.red - found.green),
                         std::abs(found.red - found.blue)});
  }
}

// Dark text keeps its own pixels and loses the colour fringe around it.
void remove_fringes(Analysis& analysis, int radius, int dark_gray, int light_gray) {
  // Text is either dark throughout or a darkish, nearly gray colour. In the second case the spread
  // may grow with darkness: with a light_gray of 160, a brightness of 100 allows less than 15 and
  // one of 60 less than 25. The entry for "no cluster" stays false.
  Vector<bool> text(analysis.max_clusters + 1);
  for (int label = 0; label < analysis.max_clusters; ++label) {
    const Cluster& c = analysis.clusters[label];
    const double largest = std::max({c.mean.r, c.mean.g, c.mean.b});
    text[label] = c.count > 0 &&
                  ((c.brightness < dark_gray && largest < (dark_gray + light_gray) / 2) ||
                   (c.brightness < light_gray && c.spread < (light_gray - c.brightness) * 0.25));
  }
  // The margin of `radius` rows keeps the window inside the image.
  for (int y = radius; y < analysis.height - radius; ++y) {
    for (int x = analysis.starts[y] + radius; x < analysis.stops[y] - radius; ++x) {
      // Uses the pixel's colour instead of its label, so a text pixel that was labelled "none" as
      // an edge still clears its surroundings.
      if (!text[analysis.bin_label(analysis.half.pixel(x, y))]) continue;
      for (int yy = y - radius; yy <= y + radius; ++yy) {
        for (int xx = x - radius; xx <= x + radius; ++xx) {
          uint8_t& label = analysis.label_at(xx, yy);
          // Labels of text clusters stay, and other labels in the window are cleared. The min
          // keeps the lookup within `text`.
          if (!text[std::min<int>(label, analysis.max_clusters)])
            label = static_cast<uint8_t>(std::min(analysis.max_clusters, 255));
        }
      }
    }
  }
}

// Clears rows and columns that one cluster fills to an unusual length, such as a scanner line.
// Both counts are taken before anything is cleared, so clearing rows does not shorten the columns
// counted for the second pass.
void remove_streaks(Analysis& analysis, int radius) {
  const int max_clusters = analysis.max_clusters;
  const uint8_t none = static_cast<uint8_t>(std::min(max_clusters, 255));
  Vector<int> rows(size_t{1} * (max_clusters + 1) * analysis.height);
  Vector<int> columns(size_t{1} * (max_clusters + 1) * analysis.width);
  for (int y = 0; y < analysis.height; ++y) {
    for (int x = analysis.starts[y]; x < analysis.stops[y]; ++x) {
      int label = analysis.label_at(x, y);
      // An edge or fringe pixel counts for the cluster of its colour; otherwise a thin streak,
      // much of it edge, would seem too short.
      if (label >= max_clusters) label = analysis.bin_label(analysis.half.pixel(x, y));
      ++rows[size_t{1} * label * analysis.height + y];
      ++columns[size_t{1} * label * analysis.width + x];
    }
  }
  for (int label = kFirstLabel; label < analysis.cluster_count; ++label) {
    int* count = rows.data() + size_t{1} * label * analysis.height;
    for (int n = 0; n < analysis.settings.num_horz_streaks; ++n) {
      const int y = static_cast<int>(std::max_element(count, count + analysis.height) - count);
      // This is the longest row left, so when it does not pass the threshold no other can.
      if (count[y] <= analysis.settings.thr_horz_streaks) break;
      // A negative count takes the row out of the next search for the maximum.
      count[y] = -(max_clusters + label);
      for (int x = 0; x < analysis.width; ++x) {
        if (analysis.label_at(x, y) != label) continue;
        // The neighbouring rows are cleared whatever their label: a radius of 2 clears up to five
        // rows at this x.
        for (int yy = std::max(0, y - radius); yy <= std::min(analysis.height - 1, y + radius);
             ++yy)
          analysis.label_at(x, yy) = none;
      }
    }
  }
  for (int label = kFirstLabel; label < analysis.cluster_count; ++label) {
    int* count = columns.data() + size_t{1} * label * analysis.width;
    for (int n = 0; n < analysis.settings.num_vert_streaks; ++n) {
      const int x = static_cast<int>(std::max_element(count, count + analysis.width) - count);
      if (count[x] <= analysis.settings.thr_vert_streaks) break;
      count[x] = -(max_clusters + label);
      for (int y = 0; y < analysis.height; ++y) {
        // Tested by colour, unlike in the row pass, so pixels already cleared still clear their
        // neighbours across the streak.
        if (analysis.bin_label(analysis.half.pixel(x, y)) != label) continue;
        for (int xx = std::max(0, x - radius); xx <= std::min(analysis.width - 1, x + radius); ++xx)
          analysis.label_at(xx, y) = none;
      }
    }
  }
}

// A colour that can be mixed from the paper, black and white is not colour content.
void drop_mixable_colors(Analysis& analysis, const Vec3& black, const Vec3& white,
                         const Vec3& paper, int channel_difference) {
  // Black becomes the origin. The mixable colours then fill the triangle with corners at black,
  // white and paper, and n is perpendicular to it.
  const Vec3 u = paper - black;
  const Vec3 v = white - black;
  const Vec3 n = v.cross(u);
  const double n_length = n.length();
  if (n_length <= kFlatPlane) return;  // Paper on the gray axis: nothing to measure against.
  // Not zero here, since a zero v would have made n zero and returned above.
  const double v_length = v.length();
  // The triangle in its own plane: black at (0, 0), white at (v_length, 0) and paper at (b, c),
  // where c is the paper's distance from the line through black and white.
  const Vec3 u_across = u - v * (v.dot(u) / (v_length * v_length));
  const double b = v.dot(u) / v_length;
  const double c = u_across.length();
  // Stronger paper colour earns more tolerance, up to 8: a largest difference of 40 between the
  // channels of u gives 5, and 64 or more gives 8.
  const double bonus =
      std::min(8.0, std::max({std::abs(u.r - u.g), std::abs(u.r - u.b), std::abs(u.g - u.b)}) / 8);
  for (int label = kFirstLabel; label < analysis.cluster_count; ++label) {
    Cluster& cl = analysis.clusters[label];
    if (!cl.color) continue;
    const Vec3 dv = cl.mean - black;
    // Splits the cluster's colour into its height h above the plane and its position (x, y) in it.
    // y is positive on the paper's side of the line through black and white.
    const double h = dv.dot(n) / n_length;
    const Vec3 in_plane = dv - n * (h / n_length);
    const double x = v.dot(in_plane) / v_length;
    const Vec3 e = in_plane - v * (v.dot(in_plane) / (v_length * v_length));
    const double y = e.dot(u_across) > 0 ? e.length() : -e.length();
    const double t = triangle_distance_2d(v_length, b, c, x, y);
    const double distance = std::sqrt(t * t + h * h);
    const double allowance = Analysis::allowance(cl.brightness, channel_difference) + bonus;
    // This step can only take the colour flag away. For clusters that keep it, the excess is now
    // measured from the triangle instead of from the gray axis.
    cl.color = distance > allowance;
    if (cl.color) cl.excess = distance - allowance;
  }
}

double score_blocks(Analysis& analysis) {
  // Blocks are a tenth of an inch: 15 pixels at a half-image resolution of 150 dpi. Remainders at
  // the right and bottom edges are left out.
  const int bw = std::max(1, analysis.x_dpi / 10);
  const int bh = std::max(1, analysis.y_dpi / 10);
  const int columns = analysis.width / bw;
  const int rows = analysis.height / bh;
  const int blocks = columns * rows;
  if (blocks == 0) return 0;
  const int area = std::max(1, std::min(analysis.settings.max_area_thr * 100, blocks));
  // The division by 100 is done in integers before the factor 50, so the threshold moves in steps
  // of 50. With 15-pixel blocks, a multiplier of 30 gives 450 / 100 = 4 and a threshold of 250.
  const int threshold = (analysis.settings.score_multiplier * ((bw + bh) / 2) / 100) * 50 + 50;
  Image marks = make_image(
      {columns, rows, 8, 1, std::max(1, analysis.x_dpi / 10), std::max(1, analysis.y_dpi / 10)},
      kQuietBlock);
  Vector<double> values(size_t{1} * columns * rows);
  for (int by = 0; by < rows; ++by) {
    for (int bx = 0; bx < columns; ++bx) {
      double sum = 0;
      for (int y = by * bh; y < by * bh + bh; ++y) {
        // Limits the block to the page's span; where they do not overlap, `to` is not above `from`
        // and the row adds nothing.
        const int from = std::max(analysis.starts[y], bx * bw);
        const int to = std::min(analysis.stops[y], bx * bw + bw);
        for (int x = from; x < to; ++x) {
          const int label = analysis.label_at(x, y);
          if (label < analysis.max_clusters && analysis.clusters[label].color)
            sum += analysis.clusters[label].excess;
        }
      }
      // Blocks with scattered weak colour stay quiet and do not contribute to a region's sum.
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
  // On a page with at least max_area_thr * 100 blocks the settings cancel out, leaving the root of
  // the total per block area: 400 gives 20. With fewer blocks the score rises in proportion, so
  // the same colour weighs more on a small page; half as many blocks give 40.
  return analysis.settings.max_area_thr * std::sqrt(total / (bw * bh)) * 100 / area;
}

// The half-resolution image of the page's inside, its edges and its colour clusters.
void prepare_analysis(Analysis& analysis, ImageView image, const tetragon_type& corners) {
  analysis.width = image.width() / 2, analysis.height = image.height() / 2;
  analysis.x_dpi = image.x_dpi() / 2, analysis.y_dpi = image.y_dpi() / 2;
  analysis.max_clusters = std::clamp(analysis.settings.max_color_clusters, 1, 255);
  analysis.half =
      make_image({analysis.width, analysis.height, 24, 3, analysis.x_dpi, analysis.y_dpi}, 0);
  // The setting is in pixels at 300 dpi: 20 become 10 at a half-image resolution of 150 dpi.
  const int step = analysis.x_dpi * analysis.settings.step_inside / 300;
  tetragon_type area = map_corners(corners, [](double_point_type p) {
    return double_point_type{p.x / 2, p.y / 2};
  });
  static_cast<void>(inset_tetragon(area, step));
  analysis.starts.resize(analysis.height), analysis.stops.resize(analysis.height);
  compute_starts_stops_for_tetragon(&area, analysis.width, analysis.starts, analysis.stops);
  init_min_max_arrays(analysis.width, step, analysis.starts, analysis.stops);
  // The edges are found in the half image and then handed to the colour count as a mask, so these
  // steps cannot change places.
  reduce_half_darkest(analysis, image);
  analysis.edges.assign(size_t{1} * analysis.width * analysis.height, 0);
  mark_color_edges(analysis, analysis.settings.min_edge_strength * 120 / 100);
  build_color_clusters(analysis);
}

// Whether the largest cluster is the paper, and whether the paper is coloured.
void judge_background(const Analysis& analysis, const Cluster& background, int channel_difference,
                      color_detect_result_type& result) {
  // The caller has made sure that `counted` is not 0. At or below the minimum share the result
  // keeps its defaults, with no background found.
  if (int64_t{background.count} * 100 / analysis.counted <=
      std::clamp(analysis.settings.min_background_perc, 0, 100)) {
    return;
  }
  result.found_bkg = true;
  double chroma = 0;
  if (!analysis.near_white(background) && !analysis.dark(background) &&
      Analysis::colourful(background, channel_difference)) {
    chroma = Analysis::chroma(background);
    const double allowance = Analysis::allowance(background.brightness, channel_difference);
    if (chroma >= allowance) {
      result.color_bkg = true;
      // Five points for each unit beyond the allowance: 12 units give 60, and 20 or more give 100.
      result.confidence_background = static_cast<int>(std::min(100.0, 5 * (chroma - allowance)));
      return;
    }
  }
  // The confidence that the paper is not coloured. It is 100 when the colour tests were not
  // reached, and falls by five for each unit of chroma otherwise.
  result.confidence_background = 100 - static_cast<int>(std::min(100.0, 5 * chroma));
}

// Each pixel's cluster, or none on an edge.
void label_pixels(Analysis& analysis) {
  const uint8_t none = static_cast<uint8_t>(std::min(analysis.max_clusters, 255));
  // Pixels outside the spans keep label 0, which is not flagged as colour.
  analysis.labels.assign(size_t{1} * analysis.width * analysis.height, 0);
  for (int y = 0; y < analysis.height; ++y) {
    for (int x = analysis.starts[y]; x < analysis.stops[y]; ++x) {
      analysis.label_at(x, y) =
          analysis.edges[size_t{1} * y * analysis.width + x]
              ? none
              : static_cast<uint8_t>(std::min(255, analysis.bin_label(analysis.half.pixel(x, y))));
    }
  }
}

// The darkest and the lightest cluster of a useful size, or grays set by the settings.
struct GrayPoints {
  Vec3 black;
  Vec3 white;
};

GrayPoints find_gray_points(const Analysis& analysis) {
  // The setting is a pixel count at 300 dpi, scaled by both resolutions: 400 become 200 and then
  // 100 at 150 by 150 dpi.
  const int least =
      (analysis.x_dpi * analysis.settings.min_class_count) / 300 * analysis.y_dpi / 300;
  const double dark = 2.0 * analysis.settings.bkg_channel_brightness_thr;
  const double light = 256.0 - analysis.settings.bkg_channel_brightness_thr;
  // The grays used when no cluster qualifies: a threshold of 40 gives black at 80 and white at
  // 216.
  GrayPoints points{{dark, dark, dark}, {light, light, light}};
  int white_level = -1;
  int black_level = INT_MAX;
  for (int label = kFirstLabel; label < analysis.cluster_count; ++label) {
    const Cluster& c = analysis.clusters[label];
    if (c.count <= least) continue;
    const int level = static_cast<int>(c.brightness);
    if (analysis.near_white(c) && level > white_level) white_level = level, points.white = c.mean;
    if (analysis.dark(c) && level < black_level) black_level = level, points.black = c.mean;
  }
  return points;
}

// A cluster must pass both tests, the spread between its channels and its distance from gray. The
// excess is what score_blocks later adds up for each of its pixels.
void flag_color_clusters(Analysis& analysis, int channel_difference) {
  for (int label = kFirstLabel; label < analysis.cluster_count; ++label) {
    Cluster& c = analysis.clusters[label];
    if (analysis.near_white(c) || analysis.dark(c) || !Analysis::colourful(c, channel_difference))
      continue;
    const double chroma = Analysis::chroma(c);
    const double allowance = Analysis::allowance(c.brightness, channel_difference);
    if (chroma >= allowance) c.color = true, c.excess = chroma - allowance;
  }
}

Status measure_color_content(ImageView image, const tetragon_type& corners,
                             const color_detect_settings_type& settings,
                             color_detect_result_type& result) {
  result = {};
  EQPX_TRY(check_image(image));
  // Images without full colour, or too small to halve, count as a success with an empty result.
  if (image.bits() < 24 || image.width() < 2 || image.height() < 2) return Status::kOk;

  Analysis analysis{.settings = settings};
  prepare_analysis(analysis, image, corners);
  // Starts from label 0, and a cluster must be strictly larger to replace the current one, so the
  // lowest label wins a tie.
  int largest = 0;
  for (int label = kFirstLabel; label < analysis.cluster_count; ++label) {
    if (analysis.clusters[label].count > analysis.clusters[largest].count) largest = label;
  }
  Cluster& background = analysis.clusters[largest];
  result.bkg_color = {static_cast<uint8_t>(background.mean.r),
                      static_cast<uint8_t>(background.mean.g),
                      static_cast<uint8_t>(background.mean.b)};
  // Nothing was counted, so the shares computed below would divide by zero.
  if (analysis.counted == 0) return Status::kOk;
  int channel_difference = settings.bkg_channel_diff_thr;
  judge_background(analysis, background, channel_difference, result);
  background.excess = 0;

  label_pixels(analysis);
  // The setting is in pixels of the full image. A value of 0 or 1 becomes 0: fringes are then left
  // alone, and streaks are cleared without their neighbours.
  const int radius = settings.radius / 2;
  if (radius > 0)
    remove_fringes(analysis, radius, settings.dark_gray - 12, settings.light_gray - 12);
  remove_streaks(analysis, radius);

  const GrayPoints gray = find_gray_points(analysis);
  // Without a known paper colour, half the difference is enough for a cluster to count as colour.
  // judge_background has already run with the full value.
  if (!result.found_bkg) channel_difference /= 2;
  flag_color_clusters(analysis, channel_difference);
  if (result.found_bkg && result.color_bkg) {
    // The paper is itself a corner of the triangle, so its distance is about 0 and coloured paper
    // does not count as content.
    drop_mixable_colors(analysis, gray.black, gray.white, background.mean, channel_difference);
  }
  for (int label = kFirstLabel; label < analysis.cluster_count; ++label) {
    const Cluster& c = analysis.clusters[label];
    // One colour covering this much of the page settles the matter, and the block score is not
    // needed.
    if (c.color && int64_t{c.count} * 100 / analysis.counted > settings.large_color_perc) {
      result.score = kColorAreaScore;
      return Status::kOk;
    }
  }
  result.score = score_blocks(analysis);
  return Status::kOk;
}

int percent_of(double value) { return static_cast<int>(std::min(100.0, value)); }

}  // namespace

// The distance of (x, y) from the triangle (0, 0), (a, 0), (b, c), which is 0 inside, weighted by
// the side it lies on. With a = 200, b = 100 and c = 50, the point (100, 70) is 20 above the tip
// and gives 7, while (100, -20) is 20 below the base and gives 23.
double triangle_distance_2d(double a, double b, double c, double x, double y) {
  if (y >= 0 && b * c * (c * x - b * y) >= 0 && a * c * (c * x + (a - b) * y - a * c) <= 0)
    return 0;
  const auto to_segment = [&](double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    // Clamping t keeps the nearest point between the segment's ends; a segment without length is
    // treated as its first end.
    const double t =
        length2 == 0 ? 0 : std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0);
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
  };
  const double nearest =
      std::min({to_segment(0, 0, a, 0), to_segment(a, 0, b, c), to_segment(0, 0, b, c)});
  return nearest * (y > 0 ? 0.35 : 1.15);
}

// Turns the score into a class. The cases are tried in order: coloured paper, the fixed large-area
// score, small objects, large content, none.
Status detect_color_content(ImageView image, const tetragon_type& corners,
                            const color_detect_settings_type& settings,
                            color_detect_result_type& result) {
  EQPX_TRY(measure_color_content(image, corners, settings, result));
  const double score = result.score;
  const double small = settings.small_color_threshold;
  const double large = settings.large_color_threshold;
  int small_confidence = 0;
  bool small_found = false;
  if (settings.small_obj_enable) {
    small_found = score > small;
    // The confidence is the distance from the threshold in percent of it: a score of 30 against 20
    // gives 50.
    small_confidence = percent_of(std::abs(score - small) * 100 / small);
  }
  if (!settings.drop_bg_color_for_bitonal_fg && result.color_bkg) {
    result.content = ColorContent::kColoredBackground;
    result.confidence_content = 100;
  } else if (score == kColorAreaScore) {
    result.content = ColorContent::kLargeArea;
    result.confidence_content = 100;
  } else {
    const int large_confidence = percent_of(std::abs(score - large) * 100 / large);
    // Small objects come before the large class even when the score passes both thresholds; the
    // better of the two confidences is then reported.
    if (small_found) {
      result.content = ColorContent::kSmallObjects;
      result.confidence_content =
          score <= large ? small_confidence : std::max(large_confidence, small_confidence);
    } else if (score > large) {
      result.content = ColorContent::kLarge;
      result.confidence_content = large_confidence;
    } else {
      result.content = ColorContent::kNone;
      // "No colour" must hold against both thresholds, so the weaker confidence counts: a score of
      // 10 against 20 and 50 gives 50 and 80, and 50 is reported.
      result.confidence_content = settings.small_obj_enable
                                      ? std::min(large_confidence, small_confidence)
                                      : large_confidence;
    }
  }
  return Status::kOk;
}

}  // namespace eqpx
