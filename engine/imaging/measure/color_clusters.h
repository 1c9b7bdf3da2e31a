// The dominant colours of an area, as clusters around the peaks of a 32 x 32 x 32 histogram.
// Bins are indexed by color_lut_index; a gray pixel counts as the colour (v, v, v).
#pragma once

#include <climits>
#include <span>

#include "engine/core/color_levels.h"
#include "engine/core/image.h"

namespace eqpx {

inline constexpr int kNoCluster = INT_MAX;

struct ColorHistogram {
  Vector<int> counts = Vector<int>(kColorLutSize);
  Vector<int> labels = Vector<int>(kColorLutSize, kNoCluster);  // The cluster of each bin.
  int pixel_count = 0;
};

// The columns [starts[y], stops[y]) of every row y of an image.
struct RowSpans {
  std::span<const int> starts;
  std::span<const int> stops;
};

// Adds the pixels of a gray or colour image. Where a `mask` of its size is given, only those that
// are black in it (0 in a gray mask).
void count_colors(ImageView source, RowSpans area, ImageView mask, ColorHistogram& histogram);

// Which bins of the cube around a peak hand their label on to emptier neighbours.
enum class ClusterDescent {
  kFromFreeBins,  // Those that had no label yet when their turn came.
  kFromOwnBins,   // Also the peak and those that this descent has labelled.
};

struct ClusterSearch {
  int first_label = 0;
  int label_limit = 0;  // Excluded.
  int radius = 1;       // Of the cube, in bins; clamped to 1..2.
  ClusterDescent descent = ClusterDescent::kFromFreeBins;
  bool keep_labels = false;  // Bins that are labelled already stay so.
};

// Labels the bins around the peaks, highest first. Returns the first label that was not used.
int cluster_color_histogram(ColorHistogram& histogram, const ClusterSearch& search);

struct ColorCluster {
  // The upper end of the mean bin; 0 in a cluster without pixels.
  int red = 0;
  int green = 0;
  int blue = 0;
  int pixel_count = 0;
  bool flagged = false;  // By build_color_histograms: large and light enough to be a background.
};

// One record for each label below the limit.
Vector<ColorCluster> describe_color_clusters(const ColorHistogram& histogram, int label_limit);

// The first with the most pixels; 0 if none has any.
int largest_color_cluster(std::span<const ColorCluster> clusters);

struct BackgroundSearch {
  int radius = 1;
  int share_percent = 0;  // Of the area, that a cluster needs to be flagged.
  int cluster_limit = 1;
  int dark_threshold = 0;  // A cluster below this in every channel is not flagged.
};

struct BackgroundColors {
  ColorHistogram histogram;
  Vector<ColorCluster> clusters;  // As many as the limit, and at least one.
  int largest = 0;                // Always flagged.
  int flagged_count = 0;
  int last_flagged = 0;
};

// Counts, clusters and flags in one go, starting afresh. The `mask` may be empty; otherwise
// kImageParam unless it is 1-bit and of the source's size.
Status build_color_histograms(ImageView source, RowSpans area, ImageView mask,
                              const BackgroundSearch& search, BackgroundColors& colors);

// Whether a colour is light and pale enough to be bleached. Its channels must all reach `lower`,
// and may differ by `offset` there; the limit on the smaller of any two rises to `upper` at white.
bool is_color_in_bleach_range(Rgb color, int upper, int lower, int offset);

}  // namespace eqpx
