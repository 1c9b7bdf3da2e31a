/*
 * Converts between the engine's band direction codes and the stored orientation, and derives a
 * levelling angle from it. The two code switches are inverses over the four known directions, so a
 * direction added to one must be added to the other. Any other value collapses to unknown and
 * comes back as EQPX_BAND_UNDECIDED.
 */
#include "vel/xqpx/detection/MrzDetector/mrz_orientation.h"

#include "jnx/qpxwrapper/qpx.h"

namespace tavex::vel::xqpx::detection::detail {

void MrzOrientation::setFromEqpxResult(int direction) {
  switch (direction) {
    case EQPX_BAND_UPRIGHT:
      code = kUp;
      break;
    case EQPX_BAND_UPSIDE_DOWN:
      code = kDown;
      break;
    case EQPX_BAND_READS_AFTER_CCW_TURN:
      code = kRight;
      break;
    case EQPX_BAND_READS_AFTER_CW_TURN:
      code = kLeft;
      break;
    default:
      code = kUnknown;
  }
}

int MrzOrientation::MrzDirection() const {
  switch (code) {
    case kUp:
      return EQPX_BAND_UPRIGHT;
    case kDown:
      return EQPX_BAND_UPSIDE_DOWN;
    case kRight:
      return EQPX_BAND_READS_AFTER_CCW_TURN;
    case kLeft:
      return EQPX_BAND_READS_AFTER_CW_TURN;
    default:
      return EQPX_BAND_UNDECIDED;
  }
}

// Unknown yields 0.0 just like upright, so a caller that must tell the two apart has to ask
// IsUnknown().
double MrzOrientation::RotationAngleToUpright() const {
  switch (code) {
    case kDown:
      return 180.0;
    case kLeft:
      return -90.0;
    case kRight:
      return 90.0;
    default:
      return 0.0;
  }
}

}  // namespace tavex::vel::xqpx::detection::detail
