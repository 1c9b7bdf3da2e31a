#include "engine/records/barcode.h"

#include <cmath>

namespace eqpx {

BarcodeDirection direction_from_points(double_point_type start, double_point_type end) {
  constexpr double kMinSpanPixels = 8;
  const double across = std::abs(end.x - start.x);
  const double down = std::abs(end.y - start.y);
  if (across < kMinSpanPixels && down < kMinSpanPixels) return BarcodeDirection::kNone;
  if (across >= down) {
    return start.x < end.x ? BarcodeDirection::kLeftToRight : BarcodeDirection::kRightToLeft;
  }
  return start.y < end.y ? BarcodeDirection::kTopToBottom : BarcodeDirection::kBottomToTop;
}

}  // namespace eqpx
