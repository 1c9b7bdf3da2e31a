/*
 * Samples the image's corners and builds the background model in one of two ways. If at least one
 * corner is background, the medians come from the accepted corners' samples together, and their
 * patches then widen the ranges. If none is, a fixed model takes over, made from the settings'
 * thresholds or from plain white or black.
 */
#include "engine/pagedetect/background/page_background.h"

#include "engine/pagedetect/background/corner_backgrounds.h"
#include "engine/pagedetect/background/error_limit.h"

namespace eqpx {
namespace {

using namespace pagedetect;

// The smallest square that holds the wanted number of neighbourhoods.
int patch_size_for(int neighbourhoods) {
  // Pixels within reach of the border serve only as neighbours, so the search starts at a square
  // with two columns of centres.
  int size = 2 * kNeighbourhoodColumnReach + 2;
  while (int64_t{size - 2 * kNeighbourhoodColumnReach} * (size - 2 * kNeighbourhoodRowReach) <
         neighbourhoods) {
    ++size;
  }
  return size;
}

// Dark 200 and bright 250 give median 225, spread 25 and sample spread 12.
bkg_stats_type fixed_range(int dark, int bright) {
  const int median = (dark + bright) / 2;
  const int spread = (bright - dark) / 2;
  bkg_stats_type stats{.median = median, .low = dark, .high = bright, .spread = spread};
  stats.widen({dark, median, bright, spread});
  stats.sample_spread = (bright - dark) / 4;
  return stats;
}

BackgroundModel fixed_model(Rgb dark, Rgb bright) {
  return {fixed_range(dark.blue, bright.blue), fixed_range(dark.green, bright.green),
          fixed_range(dark.red, bright.red)};
}

BackgroundModel substitute_model(const CornerBackgrounds& corners,
                                 const page_detect_settings_type& settings) {
  const bkg_thresholds_type& thresholds = settings.thresholds_in_use();
  // A difference image ignores the thresholds and gets plain white. Otherwise an undecided
  // threshold leaves the choice to the corners: a gray sample in any of them makes it white, none
  // makes it black.
  const bool is_difference = settings.use_image == kDifferenceImage;
  if (!is_difference && thresholds.white != kUndecidedBrightness) {
    return fixed_model(thresholds.dark, thresholds.bright);
  }
  const Rgb color = Rgb::gray(is_difference || corners.any_gray_sample ? kWhite : kBlack);
  return fixed_model(color, color);
}

}  // namespace

BackgroundModel estimate_background(ImageView image, const page_detect_settings_type& settings) {
  const CornerBackgrounds corners = classify_corner_backgrounds(
      image, patch_size_for(settings.stats_bkg_corner_samples), settings);
  if (corners.patches.empty()) return substitute_model(corners, settings);

  BackgroundModel model;
  // A gray image uses its one histogram for all three entries.
  for (int c = 0; c < count_of(model); ++c) {
    bkg_histogram_median_and_spread(corners.samples.histograms[image.is_color() ? c : 0],
                                    corners.samples.count, model[c]);
    model[c].sample_spread = 0;  // The ranges of several corners say more than their spread.
  }
  for (const Rect& patch : corners.patches) learn_patch_ranges(image, patch, model);
  return model;
}

}  // namespace eqpx
