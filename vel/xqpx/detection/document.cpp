/*
 * Tests a boundary's edge confidences against a threshold.
 */
#include "vel/xqpx/detection/document.h"

#include <algorithm>

namespace tavex::vel::xqpx::detection {

// A confidence equal to the threshold passes, so 0.5 is enough for 0.5.
bool DocumentBoundary::IsConfident(float threshold) const {
  return std::none_of(confidences.begin(), confidences.end(),
                      [threshold](float confidence) { return confidence < threshold; });
}

}  // namespace tavex::vel::xqpx::detection
