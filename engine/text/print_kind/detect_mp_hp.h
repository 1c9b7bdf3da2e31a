// Tells hand print and signatures from machine print on a 1-bit page.
#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/text_settings.h"
#include "engine/records/text_line.h"

namespace eqpx {

// Where to paint the components. Each image is optional, and has the page's size.
struct PrintKindMarks {
  MutableImageView signature_mask{};  // These three are 1-bit, and are cleared to white first.
  MutableImageView hand_print_mask{};
  MutableImageView machine_print_mask{};
  MutableImageView index_image{};  // 8-bit. Machine print is left as it is there.
  uint8_t hand_print_label = 0;
  uint8_t signature_label = 0;
};

// Appends a line to `list` for each stretch of hand print, and sets the share of hand print.
// kImageParam if an image of `marks` does not fit the page.
Status detect_mp_hp(ImageView page, const mphp_settings_type& settings, text_line_list_type& list,
                    const PrintKindMarks& marks = {});

}  // namespace eqpx
