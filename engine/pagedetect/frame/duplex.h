// Lets the two sides of a sheet, each the mirror image of the other, correct each other.
#pragma once

#include "engine/pagedetect/side_detection.h"

namespace eqpx::pagedetect {

// A side that is not trusted takes over the other's outline, unless that one was warped. If both
// are trusted, a weak angle gives way to a strong one, and sides of the crop box that disagree are
// widened to hold both. The front's settings govern.
void reconcile_front_back(DetectedSide& front, DetectedSide& back);

}  // namespace eqpx::pagedetect
