// Turning a side by quarter turns, counter-clockwise, with all that belongs to it.

#pragma once

#include "engine/modules/framework/module_context.h"

namespace eqpx {

// The key, among the defaults, of the turns that were found to bring a side upright.
constexpr std::string_view found_orientation_key(PageSide side) {
  return side == PageSide::kFront ? "DetectOrientation.Found.Front"
                                  : "DetectOrientation.Found.back";
}

// Set in a side's results once that is known.
inline constexpr std::string_view kOrientationDoneKey = "CAOrient.Processing_Done.Bool";

// The turns for a page of that size: those found and, once the orientation is known, those that the
// caller asks for on top.
int CRotate_LoadSettings(const ModuleContext& context, int width, int height);

// Turns the alternate images and the stored results, but not the page itself. `page` is its format
// before the turn.
Status rotate_alternates_and_results(const ModuleContext& context, int quarter_turns,
                                     const ImageFormat& page);

}  // namespace eqpx
