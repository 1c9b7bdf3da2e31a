/*
 * Checks an image and trims it before a page is looked for, adjusting settings and result to suit.
 * Cutting off scanner bands or a text snippet replaces the caller's image, so later coordinates
 * refer to the trimmed one. A snippet also becomes the external page, through
 * use_external_corners.
 */
#include "engine/pagedetect/frame/image_preparation.h"

#include "engine/pagedetect/frame/pixel_settings.h"
#include "engine/pagedetect/frame/scanner_bands.h"
#include "engine/pagedetect/page_outline.h"

namespace eqpx::pagedetect {

Status check_page_image(ImageView image) {
  // The first failing test decides the status: resolution, then size, then whether a row of pixels
  // fits the stride.
  if (std::min(image.x_dpi(), image.y_dpi()) < 1) return Status::kBadDpi;
  if (std::min(image.width(), image.height()) < 1) return Status::kBadWidthHeight;
  return image.format().row_bytes() > image.stride() ? Status::kBadLineWidth : Status::kOk;
}

scanner_bands_type cut_scanner_bands(const page_detect_settings_type& settings, Image& image) {
  if (image.is_bitonal() || settings.page_already_deskewed_and_cropped) return {};
  const PerSide<bool> search = {settings.correct_left > 0, settings.correct_width > 0,
                                settings.correct_top > 0, settings.correct_height > 0};
  const scanner_bands_type bands = detect_scanner_bands(image, search, settings.filler_variability);
  const Rect left = area_inside_offsets(image.width(), image.height(), bands.width);
  const Rect searched = area_inside_offsets(left.width(), left.height(), settings.offsets);
  // Measures what would be left after the bands and then after the configured offsets. If too
  // little remains, the image stays untouched and no bands are reported.
  if (!bands.found_bands || left.empty() ||
      std::min(searched.width(), searched.height()) <= kMinPagePixels) {
    return {};
  }
  remove_scanner_bands(bands, image);
  return bands;
}

Status cut_text_snippet(page_detect_settings_type& settings, Image& image,
                        page_detect_result_type& result) {
  const Rect& snippet = settings.text_snippet;
  const int half_side = truncate(
      std::min(1.0 * snippet.right - snippet.left, 1.0 * snippet.bottom - snippet.top) / 2);
  // The lower limit is applied last and wins. A snippet of 200 by 60 has a half side of 30; limits
  // of 5 and 20 make the margin 20.
  const double margin = std::max(std::min(half_side, settings.text_snippet_margin_max),
                                 settings.text_snippet_margin_min);
  const Rect box = Rect{truncate(snippet.left - margin), truncate(snippet.top - margin),
                        truncate(snippet.right + margin), truncate(snippet.bottom + margin)}
                       .clipped_to(image.bounds());
  if (box.empty()) return Status::kImageParam;

  // The last row and column are left out, and a 1-bit image is cut at a whole byte.
  const Rect kept = Rect{box.left, box.top, box.right - 1, box.bottom - 1}.moved(
      image.is_bitonal() ? -(box.left % 8) : 0, 0);
  EQPX_TRY(image_create_from_rect(image, kept, image));
  result.snippet_offset_x = kept.left;
  result.snippet_offset_y = kept.top;
  // The snippet without its margin, in the cut image's coordinates: a left edge at 50 in an image
  // cut at 30 becomes 20.
  result.roi = corners_of(snippet);
  tetragon_translate(result.roi, -kept.left, -kept.top);

  use_external_corners(corners_of(box.moved(-box.left, -box.top)), settings);
  settings.do_rectangularization_detection = settings.do_rectangularization = false;
  return Status::kOk;
}

void use_external_corners(const tetragon_type& corners, page_detect_settings_type& settings) {
  settings.external_page_corners = corners;
  settings.use_external_page_corners = true;
  // Clearing this keeps a single source for the page.
  settings.use_external_tetragon_sides = false;
}

scanner_background_record configured_background(const bkg_thresholds_type& thresholds, int bits) {
  constexpr int kDarkestWhite = 128;
  scanner_background_record background = {
      .bitdepth = bits, .min = thresholds.dark, .max = thresholds.bright, .is_black = true};
  // The median is the midpoint of the thresholds: 20 and 60 give 40. One channel with a bright
  // threshold of 128 or more is enough to make the background not black.
  for (const auto channel : {&Rgb::red, &Rgb::green, &Rgb::blue}) {
    background.median.*channel = (background.min.*channel + background.max.*channel) / 2;
    if (background.max.*channel >= kDarkestWhite) background.is_black = false;
  }
  return background;
}

}  // namespace eqpx::pagedetect
