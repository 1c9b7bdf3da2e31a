// The natives of com.tavex.android.jnx.xqpx.Detection.XQpxFARDetector.

#include "vel/xqpx/detection/FARDetector/far_detector.h"
#include "natives/xqpx/detector_natives.h"

using tavex::vel::xqpx::detection::FARDetector;

extern "C" {

XQPX_DETECTOR_NATIVES(Java_com_tavex_android_jnx_xqpx_Detection_XQpxFARDetector, FARDetector, true)
XQPX_DETECTOR_PROCESSED_IMAGE(Java_com_tavex_android_jnx_xqpx_Detection_XQpxFARDetector,
                              FARDetector)

}  // extern "C"
