// The settings of blank-page detection, and its enable test, which punch-hole detection asks too.
// Lengths and counts marked "at 300 dpi" are scaled by the image's horizontal resolution.

#pragma once

#include "engine/core/settings_store.h"

namespace eqpx {

struct blank_page_settings_type {
  bool scanner_bkg_detect = false;  // Only where the scanner's background is black.
  int scanner_bkg_diff = 64;        // Gray levels either side of the background's median.
  int scanner_bkg_fill_dist = 16;   // Pixels by which the background mask grows.
  bool bleed_through = true;
  bool holes = false;  // Listed punch holes are painted over before testing.
  bool ignore_corners = false;
  int despeck_size = 0;  // 1-bit pages: regions removed before testing.
  int despeck_thickness = 0;
  int despeck_length = 0;
  int min_count_edge = 75;    // Content runs allowed per window, at 300 dpi.
  int min_count_black = 450;  // Content pixels allowed per window, at 300 dpi squared.
  int step_in = 50;           // Of the page's sides, at 300 dpi.
  int run = 2;                // The shortest counted run, at 300 dpi.
  int color_edge = 7;         // In steps of 8 gray levels.
  int scanner_bkg_thr = 16;
  int page_bkg_thr = 24;
  int page_color_edge_thr = 24;
  int x_look_dist_1 = 24;  // At 300 dpi.
  int x_look_dist_2 = 45;
  int match_block_width = 30;
  int match_block_height = 150;
  int min_block_count = 108;
  int max_speck_size = 18;
  double max_stretch_factor = 0.02;
  int bright_thr = 232;
  int bt_edge_thr = 8;
  int bt_gray_thr = 32;
  int bt_radius = 6;  // At 300 dpi.
};

// Runs when the host has not done the detection, or when the sensitivity or the hole switch changed
// since the previous call of this test in the process. With deletion off, also stores "not blank".
Status CBlkPage_IsEnabled(SettingsStore& store, Bag bag, bool& enabled);

// kBadSetting for a matching block of no size.
Status CBlkPage_LoadSettings(const SettingsStore& store, Bag bag, bool scanner_bkg_is_black,
                             blank_page_settings_type& settings);

}  // namespace eqpx
