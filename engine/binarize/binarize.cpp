/*
 * Reduces a page to black and white by a route chosen from its size and settings. Tiny images are
 * cut at one level, and pages that need no analysis go through a local contrast threshold. Others
 * get a full pass, which marks edges and then composes the picture. With enhancement on, a reduced
 * copy decides what is ink, and a second pass at full resolution supplies only the outlines. One
 * record of levels starts from the settings and is handed from step to step. Barcodes are redrawn
 * last.
 */
#include "engine/binarize/binarize.h"

#include "engine/binarize/barcode_areas.h"
#include "engine/binarize/contrast.h"
#include "engine/binarize/full_pass.h"
#include "engine/core/bits.h"
#include "engine/imaging/filter/smooth.h"
#include "engine/imaging/scale/bitonal_scale.h"
#include "engine/imaging/scale/fixed_ratio.h"
#include "engine/imaging/tone/convert.h"
#include "engine/imaging/tone/local_contrast.h"

namespace eqpx {
namespace {

using namespace binarization;

constexpr int kMinAnalysedSide = 24;  // Pixels.
constexpr int kMaxStep = 1 << 20;     // Samples the same as any larger one, without overflowing.
constexpr int kMidGray = 128;
constexpr int kMaxEnhancedEdge = 120;

binarize_result_type levels_from(const binarize_settings_type& settings) {
  // One setting serves as the edge level of gray and of all three colours.
  const int edge = settings.gray.edge_threshold;
  return {settings.brightness_threshold, edge, edge, edge, edge};
}

bool needs_analysis(const binarize_settings_type& settings, const binarize_result_type& levels) {
  // Even with both levels given, any one of these options alone calls for the full pass.
  return !is_given(levels.threshold) || !is_given(levels.gray_edge) || settings.analyze_color ||
         settings.do_adv_clarity || settings.dither_detection || settings.smooth_image;
}

Status binarize_manual_thresholds(ImageView source, const binarize_settings_type& settings,
                                  const binarize_result_type& levels, Image& output) {
  // Must live until the return, because `source` may become a view of it.
  Image converted;
  if (!source.is_gray()) source = converted = make_gray(source, gray_weights(settings));
  output = make_image(source.format().as_bitonal(), kWhite);
  const LocalContrast contrast{edge_sum_threshold(levels.gray_edge),
                               static_cast<uint8_t>(levels.threshold), settings.alpha_strength};
  return threshold_local_contrast(source, contrast, output);
}

// With dither detection on, `source` becomes a view of `storage`, with halftone screens blurred.
Status descreen(const binarize_settings_type& settings, ImageView& source, Image& storage) {
  if (!settings.dither_detection) return Status::kOk;
  storage = image_create_copy(source);
  EQPX_TRY(smooth_with_component_mask(source, storage));
  source = storage;
  return Status::kOk;
}

Status binarize_plain(ImageView source, const PageArea& page, BinarizerSettings& settings,
                      binarize_result_type& levels, Image& output) {
  // Tested before the given levels are looked at, so a strip of 20 by 500 pixels is cut at one
  // level whatever else the settings ask. A missing level becomes 128.
  if (std::min(source.width(), source.height()) < kMinAnalysedSide) {
    if (!is_given(levels.threshold)) levels.threshold = kMidGray;
    levels.gray_edge = kMaxLevel;
    return threshold_image_fixed(source, levels.threshold, output);
  }
  if (!needs_analysis(settings.binarize, levels)) {
    return binarize_manual_thresholds(source, settings.binarize, levels, output);
  }
  Image descreened;
  EQPX_TRY(descreen(settings.binarize, source, descreened));
  FullPass pass(settings, page, levels);
  // The marks have to be made first: composing is handed no source of its own.
  EQPX_TRY(pass.mark_edges(source));
  return pass.compose(output);
}

// Redraws the strokes that both resolutions found from the marks of the finer one.
void sharpen_strokes(ImageView coarse_marks, ImageView fine_marks, int factor,
                     MutableImageView output) {
  const int coarse_width = coarse_marks.width();
  for (int y = 0; y < coarse_marks.height() * factor; ++y) {
    const uint8_t* coarse = coarse_marks.row(y / factor);
    const uint8_t* fine = fine_marks.row(y);
    uint8_t* out = output.row(y);
    for (int block = 0; block < coarse_width; ++block) {
      // Blocks that are flat in the reduced copy keep what they have, so noise seen only at full
      // resolution adds no ink.
      if (coarse[block] == kFlat) continue;
      // At a factor of 2, coarse pixel 5 covers the fine columns 10 and 11. Where the fine mark is
      // flat, the enlarged coarse result stays.
      for (int x = block * factor; x < (block + 1) * factor; ++x) {
        if (fine[x] != kFlat) set_pixel(out, x, fine[x] == kBrightEdge);
      }
    }
  }
}

// Decides what is ink on a reduced copy, where noise has averaged out, and takes only the outlines
// of that ink from the full resolution.
Status binarize_enhanced(ImageView input, const PageArea& page, int factor,
                         BinarizerSettings& settings, binarize_result_type& levels, Image& output) {
  Image reduced;
  Image reduced_mask;
  Image descreened;
  EQPX_TRY(reduce_image(input, factor, reduced));
  if (!page.scanner_mask.empty()) {
    EQPX_TRY(reduce_bitonal_image(page.scanner_mask, factor, reduced_mask));
  }
  PageArea reduced_page{.outline = page.outline, .scanner_mask = reduced_mask};
  scale_tetragon(reduced_page.outline, 1.0 / factor, 1.0 / factor);

  ImageView coarse_source = reduced;
  EQPX_TRY(descreen(settings.binarize, coarse_source, descreened));
  FullPass coarse(settings, reduced_page, levels);
  EQPX_TRY(coarse.mark_edges(coarse_source));
  EQPX_TRY(coarse.compose(output));
  EQPX_TRY(enlarge_bitonal_image(output, factor, output, input.width(), input.height()));
  // `output` was composed from the reduced copy, so its resolution is set back to that of the
  // input.
  output.set_dpi(input.x_dpi(), input.y_dpi());

  // These changes wait until the reduced picture is composed, since both passes share the
  // settings.
  settings.binarize.smooth_image = true;
  settings.binarize.protect_small_text = false;
  for (int* edge : {&levels.gray_edge, &levels.blue_edge, &levels.green_edge, &levels.red_edge}) {
    if (!is_given(*edge)) continue;
    // The wide type keeps the sum from overflowing. An edge of 100 with a delta of 30 would be 130
    // and is held at 120.
    const int64_t raised = int64_t{*edge} + settings.binarize.enhanced_run_contrast_delta;
    *edge = static_cast<int>(std::clamp<int64_t>(raised, kAutomaticThreshold, kMaxEnhancedEdge));
  }
  EQPX_TRY(descreen(settings.binarize, input, descreened));
  FullPass fine(settings, page, levels);
  // This pass is never composed: only its marks are used, to redraw the strokes.
  EQPX_TRY(fine.mark_edges(input));
  sharpen_strokes(coarse.marks(), fine.marks(), factor, output);
  return Status::kOk;
}

}  // namespace

Status load_binarizer_settings(const SettingsStore* store, Bag bag, BinarizerSettings& settings,
                               const BinarizeOverrides& overrides) {
  EQPX_TRY(CBinarize_LoadSettings(store, bag, settings.binarize, overrides));
  EQPX_TRY(CAOrient_LoadSettings(store, bag, settings.orientation));
  return CFindText_LoadSettings(store, bag, settings.find_text);
}

Status binarize_image(ImageView input, const tetragon_type& page, BinarizerSettings& settings,
                      Image& output, const BinarizeHints& hints, binarize_result_type* result) {
  if (input.empty()) return return_error(Status::kImageParam);
  binarize_result_type unwanted;
  binarize_result_type& levels = result ? *result : unwanted;
  if (input.is_bitonal()) {
    // A 1-bit page is copied as it is, so the outline and the hints play no part.
    levels = {kNotThresholded, kNotThresholded, kNotThresholded, kNotThresholded, kNotThresholded};
    output = image_create_copy(input);
    return Status::kOk;
  }

  // Enhancement works at under 300 dpi, and always at half the resolution at most.
  const int factor = std::max(2, input.x_dpi() / 300 + 1);
  // At 600 dpi the factor is 3, so a short side of 71 pixels gives 23 and turns enhancement off.
  if (std::min(input.width(), input.height()) / factor < kMinAnalysedSide) {
    settings.binarize.enhancement_level = 0;
  }
  settings.binarize.step = std::min(settings.binarize.step, kMaxStep);
  // Starting afresh keeps whatever the caller's record held from passing for a given level.
  levels = levels_from(settings.binarize);
  const PageArea area{.outline = page, .scanner_mask = hints.scanner_mask};
  EQPX_TRY(settings.binarize.enhancement_level == 0
               ? binarize_plain(input, area, settings, levels, output)
               : binarize_enhanced(input, area, factor, settings, levels, output));
  // Barcodes come last because they overwrite what either route drew there.
  for (const barcode_type& barcode : hints.barcodes) {
    binarize_barcode_area(input, barcode.corners, output);
  }
  return Status::kOk;
}

}  // namespace eqpx
