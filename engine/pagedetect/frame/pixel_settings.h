// The settings of page detection with their distances in pixels, as the stages take them.
#pragma once

#include "engine/pagedetect/side_frame.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx::pagedetect {

// Converts the offsets, the crop tolerance and the shift between the sides of a sheet.
inline page_detect_settings_type in_pixels(page_detect_settings_type settings,
                                           const ImageBase& image) {
  for (Side side : kAllSides) {
    settings.offsets[side] =
        pixels_from_200ths(settings.offsets[side], image.dpi(axis_across(side)));
  }
  settings.thr_crop_crop = pixels_from_200ths(settings.thr_crop_crop, image.x_dpi());
  settings.dx = pixels_from_200ths(settings.dx, image.x_dpi());
  settings.dy = pixels_from_200ths(settings.dy, image.y_dpi());
  return settings;
}

inline Rect area_inside_offsets(int width, int height, const PerSide<int>& offsets) {
  return {offsets.left, offsets.top, width - 1 - offsets.right, height - 1 - offsets.bottom};
}

inline Rect area_inside_offsets(const ImageBase& image, const page_detect_settings_type& settings) {
  return area_inside_offsets(image.width(), image.height(), settings.offsets);
}

}  // namespace eqpx::pagedetect
