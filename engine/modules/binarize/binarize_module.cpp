// Makes the side's 1-bit image, and starts its index image with the ink and the barcodes.

#include <utility>

#include "engine/binarize/binarize.h"
#include "engine/core/bits.h"
#include "engine/core/drawing.h"
#include "engine/modules/framework/index_image.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/results/stored_page_result.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

constexpr int kLinearBarcodeTypes = 12;
// Linear types 0 to 11 take the marks 32 to 43.
constexpr uint8_t kFirstLinearMark = 32;
constexpr uint8_t kFirstMatrixMark = 57;
constexpr uint8_t kBarcodeSpaceMark = 63;
constexpr int kGrayBarcodeAlgorithm = 2;

// The readers need a 1-bit image whatever the output is to be.
bool CBinarize_IsEnabled(const SettingsStore& store, Bag bag) {
  return output_color_format(store, bag) == ColorFormat::kBitonal ||
         CFindText_IsEnabled(store, bag) || CDetectMpHp_IsEnabled(store, bag) ||
         CFindLines_IsEnabled(store, bag) != 0 || CZoneExtract_IsEnabled(store, bag);
}

// The bars of a barcode get the mark of its symbology.
void mark_barcodes(ImageView bitonal, const barcode_list_type& barcodes, MutableImageView index) {
  // Without barcodes there is no need for the pass over every pixel below.
  if (barcodes.empty()) return;
  for (const barcode_type& barcode : barcodes) {
    const int type = barcode.type_index;
    // A type outside the known range would give a mark that belongs to something else, so such a
    // barcode is left as plain ink.
    if (type < 0 || type >= kBarcodeTypeCount) continue;
    // Type 3 gets 32 + 3 = 35, and the first matrix type, 12, gets 57.
    const int mark = type < kLinearBarcodeTypes ? kFirstLinearMark + type
                                                : kFirstMatrixMark + type - kLinearBarcodeTypes;
    image_fill_tetragon(index, barcode.corners, Rgb::gray(mark));
  }
  // The fill above covered bars and spaces alike, so a second pass tells them apart by the 1-bit
  // image. It keeps to the area that both images cover, which holds y and x in range for each of
  // them.
  const Rect area = index.bounds().clipped_to(bitonal.bounds());
  for (int y = 0; y <= area.bottom; ++y) {
    uint8_t* marks = index.row(y);
    for (int x = 0; x <= area.right; ++x) {
      // kNone is ruled out first, so that an unmarked pixel does not pass for a barcode through
      // the bits of its value.
      const bool in_barcode = marks[x] != index_mark::kNone && (marks[x] & index_mark::kBarcodeBit);
      if (in_barcode && is_white(bitonal.row(y), x)) marks[x] = kBarcodeSpaceMark;
    }
  }
}

// Ink has to go in before the barcodes. The fill then replaces it inside each barcode; in the
// other order the bars would end up as plain ink again.
void mark_index_image(const ModuleContext& context, ImageView bitonal,
                      const barcode_list_type& barcodes) {
  Image& index = get_index_image(context, bitonal);
  const Rect area = index.bounds().clipped_to(bitonal.bounds());
  for (int y = 0; y <= area.bottom; ++y) {
    uint8_t* marks = index.row(y);
    for_each_black_span(bitonal.row(y), 0, area.width(), [&](int first, int end) {
      std::fill(marks + first, marks + end, index_mark::kInk);
    });
  }
  mark_barcodes(bitonal, barcodes, index);
}

// Makes the 1-bit image the page, and keeps the one that it was made from.
void replace_page(const ModuleContext& context, Image& page, Image bitonal, int threshold) {
  // `page` refers to the caller's image, so from here on the caller's page is the 1-bit one and
  // `source` owns the old pixels.
  Image source = std::exchange(page, std::move(bitonal));
  mark_engine_polarity(context);
  // The threshold is stored as its distance from white, not as the level that the binarizer
  // reported.
  context.store.set_int(context.results(), "global_threshold", kWhite - threshold);
  // The copy for the gray barcode algorithm has to be made before `source` is moved into the
  // colour image below.
  if (context.store.get_int(Bag::kDefaults, "Barcode.sw.algorithm") == kGrayBarcodeAlgorithm) {
    module_put_image(context, "Image.Threshold.Source", image_create_copy(source));
  }
  module_put_image(context, kColorImage, std::move(source));
}

}  // namespace

Status CBinarize_ProcessProc(const ModuleContext& context) {
  const SettingsStore& store = context.store;
  if (!CBinarize_IsEnabled(store, context.results())) return Status::kOk;
  Image* page = module_get_image(context);
  if (!page) return return_error(Status::kImageParam);
  const barcode_list_type barcodes = CBarcode_LoadResults(store, context.results());
  // A page that is 1-bit already needs no threshold, so only the index image is made and no
  // threshold is stored.
  if (page->is_bitonal()) {
    mark_index_image(context, *page, barcodes);
    return Status::kOk;
  }

  BinarizerSettings settings;
  EQPX_TRY(load_binarizer_settings(&store, context.results(), settings));
  const tetragon_type outline =
      CSkwDet_LoadResults(store, context.settings(), page->format()).page_corners;
  BinarizeHints hints{barcodes};
  // The scanner mask is optional; without one the hint keeps its default.
  if (const Image* mask = module_get_image(context, kScannerMaskImage)) hints.scanner_mask = *mask;
  Image bitonal;
  binarize_result_type levels;
  EQPX_TRY(binarize_image(*page, outline, settings, bitonal, hints, &levels));

  // The view is taken before `bitonal` is moved from, because both branches below give the image
  // away and the index image still has to be made from its pixels.
  const ImageView result = bitonal;
  if (output_color_format(store, context.results()) == ColorFormat::kBitonal) {
    replace_page(context, *page, std::move(bitonal), levels.threshold);
  } else {
    // The page stays gray or colour as the output wants it, and the 1-bit image is kept beside it.
    module_put_image(context, kAltImage, std::move(bitonal));
  }
  mark_index_image(context, result, barcodes);
  return Status::kOk;
}

}  // namespace eqpx
