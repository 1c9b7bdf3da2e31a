// Measures the commonest size of the characters on a page, without reading them.
#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/orientation_settings.h"

namespace eqpx::pagedetect {

struct SizeMode {
  int pixels = 0;
  int count = -1;  // Of the characters within two pixels of that size.
};

struct CharSize {
  SizeMode width;
  SizeMode height;

  bool is_upright() const { return height.pixels > width.pixels; }
};

// Cuts the page, of any depth, at several levels until enough characters agree.
Status measure_char_size(ImageView image, const tetragon_type& page,
                         const orientation_settings_type& limits, CharSize& size);

}  // namespace eqpx::pagedetect
