/*
 * Derives the error limit from the background's brightness, which is a decided white threshold or
 * else comes from the model's medians. The limit jumps between the black and the white value or
 * moves linearly between them.
 */
#include "engine/pagedetect/background/error_limit.h"

namespace eqpx {

int background_brightness(int white_threshold, const BackgroundModel& model, int bits) {
  if (white_threshold != kUndecidedBrightness) return white_threshold;
  const auto& [blue, green, red] = model;
  return bits == 24 ? (blue.median + 7 * green.median + 2 * red.median) / 10 : blue.median;
}

int bkg_error_sum_limit(int white_threshold, const BackgroundModel& model, int bits,
                        const page_detect_settings_type& settings) {
  const int brightness = background_brightness(white_threshold, model, bits);
  const int white = bits == 8 ? settings.gray_stats_error_sum_thr_white_bkg
                              : settings.color_stats_error_sum_thr_white_bkg;
  const int black = bits == 8 ? settings.gray_stats_error_sum_thr_black_bkg
                              : settings.color_stats_error_sum_thr_black_bkg;

  const int dark = settings.prorate_error_sum_thr_bkg_brightness_min;
  const int bright = settings.prorate_error_sum_thr_bkg_brightness_max;
  // An empty or reversed range falls back to the jump too, which keeps the division below from
  // meeting zero.
  if (!settings.prorate_error_sum_thr_bkg_brightness || dark < 0 || dark >= bright ||
      bright > kWhite) {
    return brightness > kUndecidedBrightness ? white : black;
  }
  // With limits of 100 for black and 300 for white and a range of 50 to 250, brightness 100 gives
  // 100 + 200 * 50 / 200 = 150.
  const int above_dark = std::clamp(brightness, dark, bright) - dark;
  // Only the step from the dark limit is truncated, towards zero.
  return black + truncate((1.0 * white - black) * above_dark / (bright - dark));
}

}  // namespace eqpx
