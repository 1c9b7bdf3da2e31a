#include "engine/modules/framework/index_image.h"

#include <algorithm>

#include "engine/core/bits.h"

namespace eqpx {
namespace {

bool is_selected(int mark, Marked which) {
  constexpr int kHighBits = 0xC0;
  if (mark == index_mark::kNone) return false;
  const bool barcode = (mark & index_mark::kBarcodeBit) != 0;
  switch (which) {
    case Marked::kSpecks:
      return mark == index_mark::kSpeck;
    case Marked::kBarcodes:
      return barcode;
    case Marked::kBarcodesAndLines:
      return barcode || mark == index_mark::kGraphicLine;
    case Marked::kAllButText:
      return barcode || (mark & ~kHighBits) == index_mark::kGraphicLine ||
             ((mark & kHighBits) != 0 && (mark & kHighBits) != kHighBits);
  }
  return false;
}

}  // namespace

Image& get_index_image(const ModuleContext& context, ImageView page) {
  if (Image* index = module_get_image(context, kIndexImage)) return *index;
  return context.store.set_image(context.settings(), kIndexImage,
                                 make_image(page.format().as_gray(), index_mark::kNone));
}

void whiten_marked(MutableImageView image, ImageView index, Marked which) {
  if (!image.is_bitonal()) return;
  std::array<bool, 256> selected;
  for (int mark = 0; mark < count_of(selected); ++mark) selected[mark] = is_selected(mark, which);

  const int width = std::min(image.width(), index.width());
  for (int y = 0; y < std::min(image.height(), index.height()); ++y) {
    uint8_t* row = image.row(y);
    const uint8_t* marks = index.row(y);
    for (int start = 0; start < width; start += 8) {
      if (row[start / 8] == kWhite) continue;
      for (int x = start; x < std::min(start + 8, width); ++x) {
        if (selected[marks[x]]) set_white(row, x);
      }
    }
  }
}

Image make_work_copy(ImageView page, ImageView index, Marked which) {
  Image copy = image_create_copy(page);
  whiten_marked(copy, index, which);
  return copy;
}

}  // namespace eqpx
