// Where the text line of one ID-card field lies in the image cut out for it: its first and last
// rows and its left and right columns.
#pragma once

#include "engine/core/image.h"
#include "engine/core/settings_store.h"
#include "engine/zones/common/ink_emphasis.h"

namespace eqpx {

struct FieldLineRequest {
  const SettingsStore* store = nullptr;
  Bag bag = Bag::kDefaults;
  bool accents = false;          // Read with the network of diacritics: look above the line too.
  bool descenders = false;       // The template admits letters that reach below the line.
  bool use_recognition = false;  // Binarise by finding what the networks can read.
  int left_start = 0;            // Where the field begins in the image,
  int top_start = 0;
  int right_margin = 0;  // and how much of its right and bottom is not the field's.
  int bottom_margin = 0;
  int line_height = 0;  // Expected, in pixels.
  ink_emphasis_type ink{};
  bool accept_dashes = false;   // The field may be a lone dash.
  bool low_min_height = false;  // The template has small letters.
};

// All relative to the field image.
struct FieldLine {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
};

// With `binarized`, only fills that with the 1-bit field and leaves `line` at its start values.
Status locate_id_card_text_lines(const FieldLineRequest& request, ImageView colour_field,
                                 ImageView field, Image* binarized, FieldLine& line);

}  // namespace eqpx
