// Scales the page, but not its alternates, to the resolution or size that the caller asked for.

#include <algorithm>
#include <utility>

#include "engine/imaging/scale/final_scale.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/side_results.h"

namespace eqpx {
namespace {

// A target of zero or less was not asked for and so cannot miss. For a page of 2550 x 3300 pixels
// at 300 dpi, a dpi of 300 with both sizes at 0 needs no scaling, while a smaller_pixel_dim of
// 1700 does.
bool needs_scaling(const ImageFormat& page, const final_image_settings_type& target) {
  const auto misses = [](int wanted, int actual) { return wanted > 0 && wanted != actual; };
  return misses(target.dpi, page.x_dpi) ||
         misses(target.larger_pixel_dim, std::max(page.width, page.height)) ||
         misses(target.smaller_pixel_dim, std::min(page.width, page.height));
}

}  // namespace

Status CFinalImg_ProcessProc(const ModuleContext& context) {
  const Image* page = module_get_image(context);
  if (!page) return Status::kOk;
  const ImageFormat before = page->format();
  final_image_settings_type target;
  EQPX_TRY(CFinalImg_LoadSettings(context.store, before.x_dpi, target));
  if (!needs_scaling(before, target)) return Status::kOk;

  Image scaled;
  ScaleFactors factors;
  EQPX_TRY(scale_to_final_dpi(*page, target, scaled, factors));
  if (scaled.empty()) return Status::kOk;
  // Read before the move below gives the pixels away, because the results are saved in this format
  // afterwards.
  const ImageFormat after = scaled.format();
  if (after != before) module_put_image(context, kPageImage, std::move(scaled));

  // The results are loaded in the format from before the scaling, since they describe the page as
  // it was until the factors bring them over.
  if (factors.x != 1 || factors.y != 1) {
    SideResults results = load_all_results(context.store, context.side, before);
    scale_all_results(results, factors.x, factors.y);
    save_all_results(context.store, context.side, after, std::move(results));
  }
  return Status::kOk;
}

}  // namespace eqpx
