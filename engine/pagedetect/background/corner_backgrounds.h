// Decides which of an image's four corners show the background rather than the page.
#pragma once

#include "engine/records/settings/page_detect_settings.h"
#include "engine/rectify/background_model.h"

namespace eqpx::pagedetect {

// What the search looks at, as "CSkewDetect.use_image" numbers it.
enum SearchedImage { kPageImageItself = 0, kDifferenceImage = 1, kBinarizedImage = 2 };

struct CornerBackgrounds {
  Vector<Rect> patches;          // Of the corners that are background.
  BackgroundSamples samples;     // Of those patches.
  bool any_gray_sample = false;  // In any corner, accepted or not.
};

// The thresholds for the image that is searched.
inline const bkg_thresholds_type& searched_thresholds(const page_detect_settings_type& settings) {
  return settings.use_image == kDifferenceImage ? settings.diff_bkg_thresholds
                                                : settings.bkg_thresholds;
}

// Samples a square of `patch_size` pixels in each corner of a gray or colour image, inside the
// settings' offsets, which are pixels.
CornerBackgrounds classify_corner_backgrounds(ImageView image, int patch_size,
                                              const page_detect_settings_type& settings);

// Widens the model's ranges by every neighbourhood that lies within `patch`.
void learn_patch_ranges(ImageView image, const Rect& patch, BackgroundModel& model);

}  // namespace eqpx::pagedetect
