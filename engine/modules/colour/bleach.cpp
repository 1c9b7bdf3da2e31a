// Background bleach: evens out the background of a gray or colour page. The colours inside the page
// are clustered, the background clusters widened and merged, optionally a shading removed and the
// background snapped to a set colour, and every background pixel repainted with its cluster's
// colour. Text and pictures keep their pixels.

#include "engine/modules/colour/bleach.h"

#include "engine/core/color_levels.h"
#include "engine/imaging/image_check.h"
#include "engine/imaging/measure/color_clusters.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/stored_page_result.h"
#include "engine/records/settings/color_settings.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

// The most clusters build_color_histograms may give. Labels therefore stay well below kNoLabel and
// fit a byte.
constexpr int kBleachClusters = 10;
constexpr int kDarkClusterLevel = 60;
// Marks a pixel whose colour belongs to no cluster. Such a pixel is neither counted nor repainted.
constexpr uint8_t kNoLabel = 255;
// The weights add up to 10, so this is a gray of level 64, and kShadingBrightness is one of level
// 128.
constexpr int kWideningBrightness = 640;  // Of 2 red + 7 green + blue.
constexpr int kShadingBrightness = 1280;
constexpr int kShadingColorfulness = 20;

// kJoining lasts only while widen_background_clusters runs. It keeps a cluster that has just been
// absorbed from absorbing others in the same pass.
enum class Flag : int { kNone = 0, kBackground = 1, kJoining = 11 };

struct BleachCluster {
  int red = 0, green = 0, blue = 0;
  int count = 0;
  Flag flag = Flag::kNone;

  int brightness() const { return 2 * red + 7 * green + blue; }
  // Exact equality is enough, because colours become equal by being copied or by taking the same
  // group mean.
  bool same_color(const BleachCluster& o) const {
    return red == o.red && green == o.green && blue == o.blue;
  }
  void take_color(const BleachCluster& o) { red = o.red, green = o.green, blue = o.blue; }
};

// A cluster's index in `all` is its label in the label image, so entries must not be reordered or
// removed. Merging changes colours and flags, not labels.
struct Clusters {
  Vector<BleachCluster> all;
  int main = 0;
  int total = 0;
};

// How often the background clusters are seen beside each other: the pixels of each, and for each
// pair the percentage of the first's pixels that touch the second. Only flagged clusters take part.
struct Cooccurrence {
  // Counted by count_cooccurrence inside the page spans, without the last row and the pixels at
  // the span ends, so it is smaller than BleachCluster::count.
  Vector<int> pixels;
  Vector<Vector<int>> together;
};

// Looks at the right neighbour and the three below, half of the eight, so a pair of adjacent
// pixels is visited from one side only. The result is therefore not symmetric: together[i][j] and
// together[j][i] can differ, and group_cooccurring checks both.
Cooccurrence count_cooccurrence(const Clusters& clusters, ImageView labels,
                                std::span<const int> starts, std::span<const int> stops) {
  const int count = count_of(clusters.all);
  Cooccurrence seen{Vector<int>(count), Vector<Vector<int>>(count, Vector<int>(count))};
  for (int y = 0; y + 1 < labels.height(); ++y) {
    const uint8_t* row = labels.row(y);
    const uint8_t* below = labels.row(y + 1);
    // Starting one pixel in and stopping one early keeps x - 1 and x + 1 inside the row's span.
    for (int x = starts[y] + 1; x <= stops[y] - 2; ++x) {
      const int label = row[x];
      if (label == kNoLabel || label >= count || clusters.all[label].flag != Flag::kBackground)
        continue;
      ++seen.pixels[label];
      const int around[] = {row[x + 1], below[x - 1], below[x], below[x + 1]};
      for (int other = 0; other < count; ++other) {
        // A neighbouring label counts once per pixel however many of the four carry it, so the
        // later percentage cannot pass 100.
        if (std::ranges::count(around, other) > 0) ++seen.together[label][other];
      }
    }
  }
  // Rows of unflagged clusters are already zero, but background pixels may have touched them.
  // Clearing the columns too keeps text and pictures from being merged into the background.
  for (int i = 0; i < count; ++i) {
    if (clusters.all[i].flag != Flag::kNone) continue;
    for (int other = 0; other < count; ++other)
      seen.together[i][other] = seen.together[other][i] = 0;
  }
  for (int i = 0; i < count; ++i) {
    if (seen.pixels[i] == 0) continue;
    for (int other = 0; other < count; ++other) {
      // Integer percent, rounded down: 7 touching pixels of 30 give 23. Clusters without counted
      // pixels were skipped above, which avoids a division by zero.
      seen.together[i][other] = seen.together[i][other] * 100 / seen.pixels[i];
    }
  }
  return seen;
}

// The group of each cluster, named by its largest member, or -1 for a cluster never seen. Two
// groups join when a member of one touches a member of the other more often than the threshold.
Vector<int> group_cooccurring(const Cooccurrence& seen, int threshold) {
  const int count = count_of(seen.pixels);
  Vector<int> group(count);
  for (int i = 0; i < count; ++i) group[i] = seen.pixels[i] > 0 ? i : -1;
  // Repeats until a full pass changes nothing. A merge removes one group name, so this ends.
  // Merging is transitive: if A touches B and B touches C often enough, all three share a group
  // even when A and C do not meet.
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 0; i < count; ++i) {
      for (int j = i + 1; j < count; ++j) {
        if (group[i] < 0 || group[j] < 0 || group[i] == group[j]) continue;
        // One direction above the threshold suffices. A small cluster lying within a large one may
        // touch it with 80 percent of its pixels, while the large one touches it with 2 percent.
        if (seen.together[i][j] <= threshold && seen.together[j][i] <= threshold) continue;
        // The names are compared by the pixels of the clusters they stand for, and the larger name
        // survives. On a tie the group of i keeps its name.
        const bool i_yields = seen.pixels[group[i]] < seen.pixels[group[j]];
        const int from = i_yields ? group[i] : group[j];
        const int to = i_yields ? group[j] : group[i];
        for (int& member : group) {
          if (member == from) member = to;
        }
        changed = true;
      }
    }
  }
  return group;
}

// Every member of a group takes the group's mean colour, weighted by the members' pixels.
void take_group_colors(Clusters& clusters, std::span<const int> group,
                       std::span<const int> pixels) {
  const int count = count_of(clusters.all);
  for (int name = 0; name < count; ++name) {
    // 64 bits are needed because a channel of 255 times more than about 8.4 million pixels no
    // longer fits an int.
    int64_t red = 0, green = 0, blue = 0, total = 0;
    for (int i = 0; i < count; ++i) {
      if (group[i] != name) continue;
      red += int64_t{clusters.all[i].red} * pixels[i];
      green += int64_t{clusters.all[i].green} * pixels[i];
      blue += int64_t{clusters.all[i].blue} * pixels[i];
      total += pixels[i];
    }
    // No cluster carries this name, because it was merged into another group or was never seen, so
    // there is no mean to form.
    if (total == 0) continue;
    for (int i = 0; i < count; ++i) {
      if (group[i] != name) continue;
      // Example: red 200 over 300 pixels and red 220 over 100 pixels give 82000 / 400 = 205 for
      // both members. The sums are complete before the first colour is overwritten.
      clusters.all[i].red = static_cast<int>(red / total);
      clusters.all[i].green = static_cast<int>(green / total);
      clusters.all[i].blue = static_cast<int>(blue / total);
    }
  }
}

// Clusters that are seen next to each other often enough become one, of their mean colour.
void merge_cooccurring_clusters(Clusters& clusters, int threshold, ImageView labels,
                                std::span<const int> starts, std::span<const int> stops) {
  // A percentage cannot exceed 100, so a higher threshold switches the merging off and saves the
  // counting.
  if (threshold > 100 || count_of(clusters.all) < 2) return;
  const Cooccurrence seen = count_cooccurrence(clusters, labels, starts, stops);
  const Vector<int> group = group_cooccurring(seen, threshold);
  take_group_colors(clusters, group, seen.pixels);
}

// Smaller clusters a little brighter or darker than a background cluster, and of its hue, join it.
void widen_background_clusters(Clusters& clusters, const bleach_settings_type& settings) {
  const int B = settings.max_brightness_diff;
  const int D = settings.max_darkness_diff;
  const int C = settings.max_channel_diff;
  // Black or dark background clusters do not widen. A cluster absorbed earlier in this loop
  // carries kJoining and is passed over here too, so the background does not creep outwards step
  // by step.
  for (BleachCluster& k : clusters.all) {
    if (k.flag != Flag::kBackground || k.red <= 0 || k.green <= 0 || k.blue <= 0 ||
        k.brightness() <= kWideningBrightness) {
      continue;
    }
    for (BleachCluster& j : clusters.all) {
      // The candidate must have less than half of k's pixels. This also excludes k itself.
      if (k.count <= 2 * j.count) continue;
      const int d[] = {j.red - k.red, j.green - k.green, j.blue - k.blue};
      const auto all_in = [&](int low, int high) {  // low <= d < high, or low < d <= high below 0.
        return std::ranges::all_of(
            d, [&](int v) { return low >= 0 ? v >= low && v < high : v > low && v <= high; });
      };
      // How unevenly the channels moved. Equal shifts keep the hue and give 0, while d = (10, 12,
      // 15) gives 5.
      const int spread =
          std::max({std::abs(d[0] - d[1]), std::abs(d[0] - d[2]), std::abs(d[1] - d[2])});
      // The channels must move the same way: one brighter and another darker fails both ranges.
      // With B = 30 and C = 20, d = (10, 12, 15) is near. d = (40, 42, 43) is not, but its spread
      // of 3 is below 20 / 4, so it passes the doubled range of `farther`.
      const bool near = (all_in(0, B) || all_in(-D, 0)) && spread < C;
      const bool farther = (all_in(0, 2 * B) || all_in(-2 * D, 0)) && spread < C / 4;
      if (near || farther) j.take_color(k), j.flag = Flag::kJoining;
    }
  }
  for (BleachCluster& j : clusters.all) {
    if (j.flag == Flag::kJoining) j.flag = Flag::kBackground;
  }
}

// Gives the brightest coloured cluster other than the main one the main colour and makes it
// background. It changes at most one cluster, which must hold more than a hundredth of the counted
// pixels.
void remove_shading(Clusters& clusters) {
  int best = -1;
  for (int i = 0; i < count_of(clusters.all); ++i) {
    const BleachCluster& k = clusters.all[i];
    const bool colored = std::abs(k.red - k.green) > kShadingColorfulness ||
                         std::abs(k.blue - k.green) > kShadingColorfulness ||
                         std::abs(k.red - k.blue) > kShadingColorfulness;
    if (i == clusters.main || k.count <= clusters.total / 100 || !colored) continue;
    if (best < 0 || k.brightness() > clusters.all[best].brightness()) best = i;
  }
  // Testing the brightest candidate is enough: if it is too dark, so are the others.
  if (best < 0 || clusters.all[best].brightness() <= kShadingBrightness) return;
  clusters.all[best].flag = Flag::kBackground;
  clusters.all[best].take_color(clusters.all[clusters.main]);
}

// Moves the main background colour, and the clusters that already share it, to the colour from the
// settings. Clusters given the main colour by merging, widening or shading removal therefore
// follow it, while other background colours stay.
void snap_background(Clusters& clusters, const bleach_settings_type& settings, bool gray) {
  BleachCluster& main = clusters.all[clusters.main];
  const Rgb color = {static_cast<uint8_t>(main.red), static_cast<uint8_t>(main.green),
                     static_cast<uint8_t>(main.blue)};
  const bool wanted =
      settings.snap_always ||
      (settings.snap_to_white && is_color_in_bleach_range(color, settings.snap_white_white_thr,
                                                          settings.snap_white_light_gray_thr,
                                                          settings.snap_white_channel_diff));
  if (!wanted) return;
  const BleachCluster snap =
      gray ? BleachCluster{settings.snap_gray, settings.snap_gray, settings.snap_gray}
           : BleachCluster{settings.snap_red, settings.snap_green, settings.snap_blue};
  for (int i = 0; i < count_of(clusters.all); ++i) {
    if (i != clusters.main && clusters.all[i].same_color(main)) clusters.all[i].take_color(snap);
  }
  // Must come after the loop, which compares with the old colour through the reference `main`.
  main.take_color(snap);
}

Status check_images(ImageView destination, ImageView source) {
  if (destination.channels() != source.channels() || destination.width() != source.width() ||
      destination.height() != source.height()) {
    return return_error(Status::kBadChannel);
  }
  return check_image(source);
}

}  // namespace

// Clusters the colours inside the page, adjusts the clusters, then paints. The label image is made
// once, before the adjustments, and stays valid because they change the colours and flags behind
// the labels.
Status bleach_core(MutableImageView destination, ImageView source,
                   const bleach_settings_type& settings, const tetragon_type& page) {
  EQPX_TRY(check_images(destination, source));
  if (source.bits() < 8) return image_copy_pixels(source, destination);
  const int height = source.height();
  Vector<int> starts(height), stops(height);
  compute_starts_stops_for_tetragon(&page, source.width(), starts, stops);
  BackgroundColors colors;
  EQPX_TRY(build_color_histograms(source, {starts, stops}, {},
                                  {.radius = settings.cluster_dist,
                                   .share_percent = settings.min_background_perc,
                                   .cluster_limit = kBleachClusters,
                                   .dark_threshold = kDarkClusterLevel},
                                  colors));
  Clusters clusters{.main = colors.largest, .total = colors.histogram.pixel_count};
  // Pushed in the order found, so that the histogram's labels and `main` index this list directly.
  for (const ColorCluster& found : colors.clusters) {
    clusters.all.push_back({found.red, found.green, found.blue, found.pixel_count,
                            found.flagged ? Flag::kBackground : Flag::kNone});
  }
  std::array<uint8_t, kColorLutSize> table;
  for (int bin = 0; bin < kColorLutSize; ++bin) {
    const int label = colors.histogram.labels[bin];
    table[bin] = label == kNoCluster || label >= count_of(clusters.all)
                     ? kNoLabel
                     : static_cast<uint8_t>(label);
  }
  const Image labels = image_apply_color_lut(table, source);

  // The order matters. Merging comes first, so that widening measures from the merged colours, and
  // snapping comes last, so that it catches what the earlier steps gave the main colour.
  merge_cooccurring_clusters(clusters, settings.co_occurrence_threshold, labels, starts, stops);
  widen_background_clusters(clusters, settings);
  if (settings.do_shading_removal) remove_shading(clusters);
  snap_background(clusters, settings, source.channels() == 1);

  const int channels = source.channels();
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = source.row(y);
    const uint8_t* label = labels.row(y);
    uint8_t* to = destination.row(y);
    // The row is copied whole first, so only background pixels need writing below.
    std::copy_n(from, source.row_bytes(), to);
    for (int x = 0; x < source.width(); ++x) {
      if (label[x] == kNoLabel || clusters.all[label[x]].flag != Flag::kBackground) continue;
      const BleachCluster& c = clusters.all[label[x]];
      uint8_t* pixel = to + x * channels;
      if (channels == 1) {
        pixel[0] = static_cast<uint8_t>(c.blue);
      } else {
        // Pixels are stored as blue, green, red.
        pixel[0] = static_cast<uint8_t>(c.blue), pixel[1] = static_cast<uint8_t>(c.green);
        pixel[2] = static_cast<uint8_t>(c.red);
      }
    }
  }
  return Status::kOk;
}

// Besides the setting itself, the output format decides. When both scanner flags are set, gray
// output is refused outright, and colour output is refused unless prefetch or the advanced
// threshold is active.
bool CBleach_IsEnabled(const SettingsStore& store, Bag bag) {
  const bool enabled = flag_is_set(store, bag, "Color.BackgroundBleach.Enable");
  const ColorFormat output = output_color_format(store, bag);
  const bool scanner_switches = flag_is_set(store, bag, "SystemConfig.QPXHardwareAvailable") &&
                                flag_is_set(store, bag, "TvxScsi.Color.Bitonal.Switching.Capable");
  if (output == ColorFormat::kBitonal) return false;
  if (output == ColorFormat::kGray && scanner_switches) return false;
  if (output == ColorFormat::kColor && scanner_switches &&
      !flag_is_set(store, bag, "Prefetch.Active") &&
      !flag_is_set(store, bag, "AdvancedThreshold_Enabled")) {
    return false;
  }
  return enabled;
}

Status CBleach_ProcessProc(const ModuleContext& context) {
  SettingsStore& store = context.store;
  if (!CBleach_IsEnabled(store, context.results())) return Status::kOk;
  Image* image = module_get_image(context);
  if (!image) return Status::kOk;
  bleach_settings_type settings;
  EQPX_TRY(CBleach_LoadSettings(store, context.results(), image->bits() > 8, settings));
  const page_detect_result_type page =
      CSkwDet_LoadResults(store, context.settings(), image->format());
  if (image->bits() < 2) return Status::kOk;
  // bleach_core writes into the image itself, so it reads from a copy.
  const Image source = image_create_copy(*image);
  return bleach_core(*image, source, settings, page.page_corners);
}

}  // namespace eqpx
