// Turns a gray or colour page into a 1-bit image. Strokes are thresholded against their own
// surroundings and flat areas against one level; both limits are normally found from the page.
#pragma once

#include <span>

#include "engine/core/image.h"
#include "engine/records/barcode.h"
#include "engine/records/settings/binarize_settings.h"
#include "engine/records/settings/find_text_settings.h"
#include "engine/records/settings/orientation_settings.h"

namespace eqpx {

// On a speckled page the binariser looks for text, for which it needs the other two records.
struct BinarizerSettings {
  binarize_settings_type binarize{};
  orientation_settings_type orientation{};
  find_text_settings_type find_text{};
};

// Loads all three; without a store, the defaults.
Status load_binarizer_settings(const SettingsStore* store, Bag bag, BinarizerSettings& settings,
                               const BinarizeOverrides& overrides = {});

// Stands for every level in the result of a page that was 1-bit already.
inline constexpr int kNotThresholded = -2;

// The levels that were used, 0 to 255. Fed back through the settings they give the same picture.
struct binarize_result_type {
  int threshold = kAutomaticThreshold;  // Flat areas are black below it.
  int gray_edge = kAutomaticThreshold;  // The contrast from which an edge counts.
  int blue_edge = kAutomaticThreshold;  // These three stay automatic unless they were analysed.
  int green_edge = kAutomaticThreshold;
  int red_edge = kAutomaticThreshold;
};

// What is known about a page beyond its outline.
struct BinarizeHints {
  std::span<const barcode_type> barcodes{};  // Each is cut at one level of its own.
  ImageView scanner_mask{};                  // 1-bit, white on the scanner's background.
};

// Replaces `output`, which must be another image, by a 1-bit one of the input's size. Levels are
// measured inside `page`, in pixels, and applied everywhere.
//
// `settings` may come back changed: a small image turns enhancement off, an enhanced run leaves
// smoothing on and small-text protection off, and a speckled page changes the orientation
// settings' acceptance count and turns their second polarity off.
Status binarize_image(ImageView input, const tetragon_type& page, BinarizerSettings& settings,
                      Image& output, const BinarizeHints& hints = {},
                      binarize_result_type* result = nullptr);

}  // namespace eqpx
