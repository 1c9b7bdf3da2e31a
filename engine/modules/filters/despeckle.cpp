/*
 * Removes small specks from a bitonal page, up to a size read from the settings. Where there is an
 * index image, its unclaimed ink is drawn into a temporary mask and the mask is despeckled instead
 * of the page; the pixels that changed are marked in the index, and the page is then whitened from
 * those marks. Without an index the page is despeckled directly.
 */
#include "engine/modules/filters/despeckle.h"

#include <algorithm>

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/modules/framework/index_image.h"
#include "engine/modules/module_steps.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

// Black is a 0 bit. Under a black mask bit the image is ANDed with its earlier state, so a removed
// pixel turns black again (1 & (0 | 0) = 0); under a white one it stays as it is.
void restore_protected(ImageView before, ImageView protect, MutableImageView image) {
  const int bytes = std::min(image.row_bytes(), protect.row_bytes());
  for (int y = 0; y < std::min(image.height(), protect.height()); ++y) {
    for (int i = 0; i < bytes; ++i) image.row(y)[i] &= protect.row(y)[i] | before.row(y)[i];
  }
}

// The XOR compares eight pixels at once and skips unchanged bytes; the index holds one byte per
// pixel.
void mark_changes(ImageView before, ImageView after, MutableImageView index, uint8_t mark) {
  const int width = std::min(after.width(), index.width());
  for (int y = 0; y < std::min(after.height(), index.height()); ++y) {
    for (int start = 0; start < width; start += 8) {
      const int changed = before.row(y)[start / 8] ^ after.row(y)[start / 8];
      if (changed == 0) continue;
      for (int x = start; x < std::min(start + 8, width); ++x) {
        if (changed & bit_mask(x)) index.row(y)[x] = mark;
      }
    }
  }
}

// Black where the index has ink that no module has claimed, such as for a barcode.
Image unclaimed_ink(ImageView index) {
  Image mask = make_image(index.format().as_bitonal(), kWhite);
  const int width = index.width();
  for (int y = 0; y < index.height(); ++y) {
    const uint8_t* marks = index.row(y);
    uint8_t* row = mask.row(y);
    for (int x = 0; x < width; ++x) {
      if (marks[x] == index_mark::kInk) set_black(row, x);
    }
  }
  return mask;
}

bool CDespeck_IsEnabled(const SettingsStore& store, Bag bag) {
  return switch_is_on(store, bag, "CDespeck.Enable", true) &&
         switch_is_on(store, bag, "Despeckle_enable_despeckle");
}

// The size of the largest speck.
int CDespeck_LoadSettings(const SettingsStore& store, Bag bag) {
  // The larger side counts: 3 by 5 gives 5. A missing value counts as 1, so both must be stored as
  // 0 or less to turn despeckling off.
  return std::max(store.get_int(bag, "Despeckle.speckle_width").value_or(1),
                  store.get_int(bag, "Despeckle.speckle_height").value_or(1));
}

}  // namespace

Status despeckle_with_marks(int size, ImageView protect, MutableImageView image,
                            MutableImageView index, uint8_t mark) {
  if (size <= 0 || !image.is_bitonal()) return Status::kOk;
  if (protect.empty() && index.empty()) return despeckle_bitonal(image, size);
  // Despeckling works in place, so both later steps need this copy. Restoring comes before
  // marking, or protected pixels would be marked as specks.
  const Image before = image_create_copy(image);
  EQPX_TRY(despeckle_bitonal(image, size));
  restore_protected(before, protect, image);
  mark_changes(before, image, index, mark);
  return Status::kOk;
}

Status CDespeck_ProcessProc(const ModuleContext& context) {
  if (!CDespeck_IsEnabled(context.store, context.results())) return Status::kOk;
  Image* image = get_binarized_image(context);
  if (!image || !image->is_bitonal()) return Status::kOk;
  const int size = CDespeck_LoadSettings(context.store, context.results());
  Image* index = module_get_image(context, kIndexImage);
  if (!index) return despeckle_with_marks(size, {}, *image, {}, index_mark::kSpeck);

  Image ink = unclaimed_ink(*index);
  EQPX_TRY(despeckle_with_marks(size, {}, ink, *index, index_mark::kSpeck));
  whiten_marked(*image, *index, Marked::kSpecks);
  return Status::kOk;
}

}  // namespace eqpx
