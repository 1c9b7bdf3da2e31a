// Finds the rules, box edges and underlines of a 1-bit page, and the pixels that belong to them.
#pragma once

#include "engine/core/image.h"
#include "engine/records/graphic_line.h"
#include "engine/records/settings/text_settings.h"

namespace eqpx {

// Where the pixels of the lines go. Both images are optional, and have the page's size. Strokes of
// text that cross a line are spared, as are short lines unless they connect two long ones.
struct GraphicLineMarks {
  MutableImageView erase_from{};   // 1-bit, and may be the page itself. Needs `remove_lines`.
  MutableImageView index_image{};  // 8-bit.
  uint8_t label = 0;
};

// Replaces the lines of `list`. kImageParam if an image has the wrong depth or size, or if
// `aspect_thr` is 0.
Status find_graphic_lines(ImageView page, const find_lines_settings_type& settings,
                          graphic_line_list_type& list, const GraphicLineMarks& marks = {});

}  // namespace eqpx
