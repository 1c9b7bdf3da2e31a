// Finds text on cluttered or unevenly lit ground: whatever the networks read as a character, at any
// of thirty thresholds, is collected, and lines are sought among those characters.
#pragma once

#include "engine/core/image.h"
#include "engine/records/text_line.h"

namespace eqpx {

struct DetectedFields {
  text_line_list_type dark;  // Dark text on a light ground.
  text_line_list_type light;
};

// For an image of any depth. The work is that of sixty binarisations.
Status detect_fields(ImageView image, DetectedFields& fields);

}  // namespace eqpx
