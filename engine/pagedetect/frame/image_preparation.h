// What is done to a side's image once, before any attempt to find its page.
#pragma once

#include "engine/records/page_result.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx::pagedetect {

// kBadDpi, kBadWidthHeight or kBadLineWidth.
Status check_page_image(ImageView image);

// Takes off the bands that the settings look for, if enough of the image is left. The offsets are
// pixels.
scanner_bands_type cut_scanner_bands(const page_detect_settings_type& settings, Image& image);

// Cuts the image down to the text snippet and a margin, records where the snippet is, and makes
// what is left the page of `settings`. kImageParam if the snippet misses the image.
Status cut_text_snippet(page_detect_settings_type& settings, Image& image,
                        page_detect_result_type& result);

// Makes these corners the page, in place of a search.
void use_external_corners(const tetragon_type& corners, page_detect_settings_type& settings);

// The background as the settings' thresholds describe it, until it is measured.
scanner_background_record configured_background(const bkg_thresholds_type& thresholds, int bits);

}  // namespace eqpx::pagedetect
