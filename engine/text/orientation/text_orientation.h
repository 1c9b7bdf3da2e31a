// Decides which way the text of a 1-bit page stands.
#pragma once

#include "engine/text/orientation/orientation_votes.h"

namespace eqpx {

struct TextOrientation {
  TextDirection direction = TextDirection::kUp;
  int confidence = 0;  // Percent of the votes; 0 for an unsure decision that was not forced.
};

// One side of a sheet. Only what lies inside `outline`, in pixels, is looked at.
struct OrientationInput {
  ImageView page;
  tetragon_type outline;
  const orientation_settings_type& settings;
};

// Reads dark or light text first, whichever the page suggests, and the other if that says little.
Status detect_side_orientation(const OrientationInput& side, TextOrientation& result);

// Both sides of a sheet. If the front's settings allow it, a side without confidence takes the
// other's result, mirrored.
Status detect_text_orientation(const OrientationInput& front, const OrientationInput& back,
                               TextOrientation& front_result, TextOrientation& back_result);

}  // namespace eqpx
