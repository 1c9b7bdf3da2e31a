#include "engine/imaging/measure/color_clusters.h"

#include "engine/core/bits.h"
#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

constexpr int kLevelsPerBin = 8;
constexpr int kBinsPerChannel = 256 / kLevelsPerBin;

// Red, green and blue.
constexpr std::array<int, 3> coordinates_of(int bin) {
  return {bin / square(kBinsPerChannel), bin / kBinsPerChannel % kBinsPerChannel,
          bin % kBinsPerChannel};
}

// Calls `visit(bin)` in ascending order.
template <class Visit>
void for_each_bin_around(int centre, int radius, Visit visit) {
  const auto middle = coordinates_of(centre);
  const auto first = [&](int axis) { return std::max(middle[axis] - radius, 0); };
  const auto last = [&](int axis) { return std::min(middle[axis] + radius, kBinsPerChannel - 1); };
  for (int red = first(0); red <= last(0); ++red) {
    for (int green = first(1); green <= last(1); ++green) {
      for (int blue = first(2); blue <= last(2); ++blue) {
        visit((red * kBinsPerChannel + green) * kBinsPerChannel + blue);
      }
    }
  }
}

// Appends each bin that it labels to `labelled`.
void grow_cluster(ColorHistogram& histogram, int peak, int label, const ClusterSearch& search,
                  Vector<int>& labelled) {
  int* labels = histogram.labels.data();
  const int* counts = histogram.counts.data();
  const auto give = [&](int bin) {
    if (labels[bin] == kNoCluster) labelled.push_back(bin);
    labels[bin] = label;
  };
  give(peak);
  for_each_bin_around(peak, std::clamp(search.radius, 1, 2), [&](int bin) {
    const bool own = search.descent == ClusterDescent::kFromOwnBins && labels[bin] == label;
    if (labels[bin] != kNoCluster && !own) return;
    give(bin);
    for_each_bin_around(bin, 1, [&](int neighbour) {
      if (labels[neighbour] == kNoCluster && counts[neighbour] < counts[bin]) give(neighbour);
    });
  });
}

// The bins whose count is not 0, in ascending order. Most of a histogram is empty, so the counts
// are read several at a time.
Vector<int> filled_bins(const ColorHistogram& histogram) {
  constexpr int kGroup = 8;
  static_assert(kColorLutSize % kGroup == 0);
  const int* counts = histogram.counts.data();
  Vector<int> filled;
  for (int group = 0; group < kColorLutSize; group += kGroup) {
    int any = 0;
    for (int i = 0; i < kGroup; ++i) any |= counts[group + i];
    if (any == 0) continue;
    for (int bin = group; bin < group + kGroup; ++bin) {
      if (counts[bin] != 0) filled.push_back(bin);
    }
  }
  return filled;
}

// Labels the peaks among the bins that hold pixels, fullest first and the lower bin on ties, and
// returns the first label that was not used. Appends every bin that had no label and now has one.
int label_peaks(ColorHistogram& histogram, Vector<int> fullest_first, const ClusterSearch& search,
                Vector<int>& labelled) {
  std::erase_if(fullest_first, [&](int bin) { return histogram.counts[bin] < 0; });
  std::ranges::sort(fullest_first, {},
                    [&](int bin) { return std::pair(-histogram.counts[bin], bin); });
  int label = search.first_label;
  for (const int bin : fullest_first) {
    if (label >= search.label_limit) break;
    if (histogram.labels[bin] == kNoCluster)
      grow_cluster(histogram, bin, label++, search, labelled);
  }
  return label;
}

// Sums those of the bins whose label is below the limit. Bins left out must be empty.
Vector<ColorCluster> describe_bins(const ColorHistogram& histogram, std::span<const int> bins,
                                   int label_limit) {
  Vector<ColorCluster> clusters(std::max(label_limit, 0));
  Vector<std::array<int64_t, 3>> sums(clusters.size());
  for (const int bin : bins) {
    const int label = histogram.labels[bin];
    if (label < 0 || label >= label_limit) continue;
    clusters[label].pixel_count += histogram.counts[bin];
    for (int c = 0; c < 3; ++c)
      sums[label][c] += int64_t{coordinates_of(bin)[c]} * histogram.counts[bin];
  }
  for (int label = 0; label < label_limit; ++label) {
    const int count = clusters[label].pixel_count;
    if (count == 0) continue;
    const auto mean = [&](int c) {
      return static_cast<int>(sums[label][c] * kLevelsPerBin / count) + kLevelsPerBin - 1;
    };
    clusters[label] = {mean(0), mean(1), mean(2), count};
  }
  return clusters;
}

// Empties a histogram, keeping its buffers where they have the right size.
void clear_histogram(ColorHistogram& histogram) {
  histogram.counts.assign(kColorLutSize, 0);
  histogram.labels.assign(kColorLutSize, kNoCluster);
  histogram.pixel_count = 0;
}

}  // namespace

void count_colors(ImageView source, RowSpans area, ImageView mask, ColorHistogram& histogram) {
  const int height = std::min({source.height(), count_of(area.starts), count_of(area.stops)});
  const bool packed_mask = mask.is_bitonal();
  // The body's own pointer and count stay in registers.
  histogram.pixel_count += imaging::with_channels(source, [&](auto channels) {
    constexpr int kNext = channels > 1;  // A gray pixel is its own green and red.
    int* const counts = histogram.counts.data();
    const auto count = [counts](const uint8_t* pixel) {
      ++counts[color_lut_index(pixel[2 * kNext], pixel[kNext], pixel[0])];
    };
    int counted = 0;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = source.row(y);
      const int first = std::max(area.starts[y], 0);
      const int stop = std::min(area.stops[y], source.width());
      if (mask.empty()) {
        for (int x = first; x < stop; ++x) count(row + x * channels);
        counted += std::max(stop - first, 0);
        continue;
      }
      const uint8_t* skip = mask.row(y);
      for (int x = first; x < stop; ++x) {
        if (packed_mask ? is_white(skip, x) : skip[x] != 0) continue;
        count(row + x * channels);
        ++counted;
      }
    }
    return counted;
  });
}

int cluster_color_histogram(ColorHistogram& histogram, const ClusterSearch& search) {
  if (!search.keep_labels) std::ranges::fill(histogram.labels, kNoCluster);
  Vector<int> labelled;
  const int label = label_peaks(histogram, filled_bins(histogram), search, labelled);
  // New labels all lie below the limit; only kept ones can reach it.
  if (search.keep_labels) {
    for (int& kept : histogram.labels) {
      if (kept >= search.label_limit) kept = kNoCluster;
    }
  }
  return label;
}

Vector<ColorCluster> describe_color_clusters(const ColorHistogram& histogram, int label_limit) {
  return describe_bins(histogram, filled_bins(histogram), label_limit);
}

int largest_color_cluster(std::span<const ColorCluster> clusters) {
  return static_cast<int>(std::ranges::max_element(clusters, {}, &ColorCluster::pixel_count) -
                          clusters.begin());
}

Status build_color_histograms(ImageView source, RowSpans area, ImageView mask,
                              const BackgroundSearch& search, BackgroundColors& colors) {
  if (!imaging::has_byte_pixels(source) ||
      (!mask.empty() && !(mask.is_bitonal() && imaging::same_size(mask, source)))) {
    return return_error(Status::kImageParam);
  }
  // The histogram's buffers are kept for the caller's next area.
  clear_histogram(colors.histogram);
  colors.clusters.clear();
  colors.largest = colors.flagged_count = colors.last_flagged = 0;
  const int limit = std::clamp(search.cluster_limit, 0, kColorLutSize);
  count_colors(source, area, mask, colors.histogram);
  Vector<int> labelled;
  label_peaks(colors.histogram, filled_bins(colors.histogram),
              {.label_limit = limit, .radius = search.radius}, labelled);
  colors.clusters = describe_bins(colors.histogram, labelled, std::max(limit, 1));
  colors.largest = largest_color_cluster(colors.clusters);

  const int64_t enough =
      int64_t{colors.histogram.pixel_count} * std::clamp(search.share_percent, 0, 100) / 100;
  for (int label = 0; label < count_of(colors.clusters); ++label) {
    ColorCluster& cluster = colors.clusters[label];
    const bool dark = std::max({cluster.red, cluster.green, cluster.blue}) < search.dark_threshold;
    cluster.flagged = label == colors.largest || (cluster.pixel_count >= enough && !dark);
    if (!cluster.flagged) continue;
    ++colors.flagged_count;
    colors.last_flagged = label;
  }
  return Status::kOk;
}

bool is_color_in_bleach_range(Rgb color, int upper, int lower, int offset) {
  const auto [darkest, brightest] = std::minmax({color.red, color.green, color.blue});
  if (lower >= upper || lower + offset > 255) return darkest >= std::max(upper, lower);
  // The limit rises with the larger of two channels, so the two extremes decide for all pairs.
  const double slope = static_cast<double>(upper - lower) / (256 - lower - offset);
  return slope * brightest + (upper - 256 * slope) <= darkest;
}

}  // namespace eqpx
