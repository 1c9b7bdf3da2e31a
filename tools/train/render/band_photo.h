// Photographs lettering as a phone delivers a small machine-readable zone: grey print on tinted
// paper, soft, a few pixels tall, compressed, enlarged, and binarised by the engine's band
// binariser. Plain prints (press.h) cover scans and sharp photographs.
#pragma once

#include "tools/train/render/press.h"

namespace train {

struct BandPhotoConditions {
  double min_height = 7;  // Pixels to the unit at the size photographed, before enlarging.
  double max_height = 14;
  bool neighbours = true;  // Other characters to either side, at the band's pitch.
};

// The glyph of `character` in the middle, with its cell as the band reader cuts it: neighbours may
// reach into it. Nothing if the face lacks a character or the glyph came out illegible.
std::optional<Print> photograph_in_band(Face& face, char32_t character,
                                        std::u32string_view neighbours,
                                        const BandPhotoConditions& conditions, Studio& studio);

}  // namespace train
