/*
 * Turns a side's page in place by quarter turns and takes the alternate images and the stored
 * results along. CRotate_ProcessProc copies the page's format first, because the page is turned
 * before the rest and the results have to be turned within the old size. The number of turns
 * starts from the orientation found for the side, and a request stored in the results adds to it
 * once the orientation is known. Zero turns ends the work before an image is touched.
 */
#include "engine/modules/geometry/rotation.h"

#include <utility>

#include "engine/imaging/rotate/quarter_turn.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/side_results.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

constexpr int kTurnsPerCircle = 4;

// Requests that turn a page only if it would come out portrait.
constexpr int kLandscapeCounterClockwise = 8;
constexpr int kLandscapeClockwise = 9;

int additional_turns(int request, bool portrait) {
  if (request >= 1 && request < kTurnsPerCircle) return request;
  if (portrait && request == kLandscapeCounterClockwise) return 1;
  if (portrait && request == kLandscapeClockwise) return 3;
  return 0;
}

}  // namespace

int CRotate_LoadSettings(const ModuleContext& context, int width, int height) {
  const SettingsStore& store = context.store;
  const int found = store.get_int(Bag::kDefaults, found_orientation_key(context.side)).value_or(0);
  if (!switch_is_on(store, context.results(), kOrientationDoneKey)) return found;

  const int request =
      store.get_int(context.results(), "DetectOrientation.AdditionalRotation").value_or(0);
  // An odd number of found turns swaps the sides, so the page comes out portrait if it is now
  // wider than high. A page of 3300 x 2550 with 1 found turn is portrait, and request 8 makes that
  // 2 turns.
  const int more = additional_turns(request, found % 2 == 0 ? width < height : width > height);
  return more == 0 ? found : (found % kTurnsPerCircle + more) % kTurnsPerCircle;
}

Status rotate_alternates_and_results(const ModuleContext& context, int quarter_turns,
                                     const ImageFormat& page) {
  if (quarter_turns == 0) return Status::kOk;
  for (const std::string_view name : kAlternateImages) {
    if (Image* image = module_get_image(context, name)) {
      EQPX_TRY(rotate_image_quadrant(*image, quarter_turns, *image));
    }
  }
  SideResults results = load_all_results(context.store, context.side, page);
  rotate_all_results(results, quarter_turns, page.width, page.height);
  // An odd turn swaps the axes: 300 x 200 dpi is saved as 200 x 300.
  const ImageFormat turned = quarter_turns % 2 == 0 ? page : page.at_dpi(page.y_dpi, page.x_dpi);
  save_all_results(context.store, context.side, turned, std::move(results));
  return Status::kOk;
}

Status CRotate_ProcessProc(const ModuleContext& context) {
  if (!CRotate_IsEnabled(context.store, context.results())) return Status::kOk;
  Image* page = module_get_image(context);
  if (!page) return Status::kOk;
  const ImageFormat format = page->format();
  const int quarter_turns = CRotate_LoadSettings(context, format.width, format.height);
  if (quarter_turns == 0) return Status::kOk;
  EQPX_TRY(rotate_image_quadrant(*page, quarter_turns, *page));
  return rotate_alternates_and_results(context, quarter_turns, format);
}

}  // namespace eqpx
