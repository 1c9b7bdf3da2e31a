// The index image: one byte for each pixel of the page, in which the modules mark what they have
// found the pixel to be, so that later ones can leave it out.

#pragma once

#include "engine/modules/framework/module_context.h"

namespace eqpx {

namespace index_mark {
inline constexpr uint8_t kInk = 0;
inline constexpr uint8_t kSpeck = 3;
inline constexpr uint8_t kGraphicLine = 4;
inline constexpr uint8_t kCharacter = 8;
inline constexpr uint8_t kHandPrint = 12;
inline constexpr uint8_t kSignature = 16;
inline constexpr uint8_t kBarcodeBit = 0x20;  // Set in every mark inside a barcode.
inline constexpr uint8_t kNone = 255;
}  // namespace index_mark

// The side's index image. If there is none yet, an unmarked one of the size of `page` is stored.
Image& get_index_image(const ModuleContext& context, ImageView page);

// What is to vanish from a 1-bit image.
enum class Marked {
  kSpecks,
  kBarcodes,
  kBarcodesAndLines,
  kAllButText,  // Those two, and the marks that have just one of the two highest bits.
};

// Whitens the pixels of `image` that have such a mark. Leaves a gray or colour image alone.
void whiten_marked(MutableImageView image, ImageView index, Marked which);

// A copy of `page` with those pixels whitened.
Image make_work_copy(ImageView page, ImageView index, Marked which);

}  // namespace eqpx
