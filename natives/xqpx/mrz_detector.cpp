// The natives of com.tavex.android.jnx.xqpx.Detection.XQpxMrzDetector, which hands out no
// processed image.

#include "vel/xqpx/detection/MrzDetector/mrz_detector.h"
#include "natives/xqpx/detector_natives.h"

using tavex::vel::xqpx::detection::MrzDetector;

extern "C" {

XQPX_DETECTOR_NATIVES(Java_com_tavex_android_jnx_xqpx_Detection_XQpxMrzDetector, MrzDetector, false)

}  // extern "C"
