// The template process of zone extraction: finds a form's zones on the page, which may be shifted
// or slightly scaled against the template, and makes a text line of each field of each zone. The
// fitted variant takes every zone as one field and makes aligned edges agree across the form.
#pragma once

#include "engine/binarize/binarize.h"
#include "engine/records/settings/zone_settings.h"
#include "engine/records/text_line.h"

namespace eqpx {

// The working copy holds this many zones; templates with more are refused.
inline constexpr int kMaxTemplateZones = 50;

// `output` is white, of the page's size, and receives the ink of the fields. `page` is colour or
// gray, and `page_bitonal` is its 1-bit image. Zone geometry is in 1/500 inch. On success the
// fields' records follow the lines of `list`; on failure the list stays as it was.
Status extract_template_zones(const zone_extract_settings_type& settings, text_line_list_type& list,
                              MutableImageView output, ImageView page, ImageView page_bitonal,
                              const BinarizerSettings& binarizer);

Status extract_template_zones_fitted(const zone_extract_settings_type& settings,
                                     text_line_list_type& list, MutableImageView output,
                                     ImageView page, ImageView page_bitonal,
                                     const BinarizerSettings& binarizer);

// From the template's 1/500 inch to pixels at `dpi`.
inline int from_template_units(int value, int dpi) {
  return static_cast<int>(int64_t{value} * dpi / 500);
}

// What both share: the checks of depth, size and zone count.
Status check_template_inputs(const zone_extract_settings_type& settings, ImageView page,
                             ImageView page_bitonal);

}  // namespace eqpx
