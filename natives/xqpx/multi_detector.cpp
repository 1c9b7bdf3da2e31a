// The natives of com.tavex.android.jnx.xqpx.Detection.XQpxMultiDetector.

#include "vel/xqpx/detection/MultiDetector/multi_detector.h"
#include "natives/xqpx/detector_natives.h"

using tavex::vel::xqpx::detection::MultiDetector;

extern "C" {

XQPX_DETECTOR_NATIVES(Java_com_tavex_android_jnx_xqpx_Detection_XQpxMultiDetector, MultiDetector,
                      true)
XQPX_DETECTOR_PROCESSED_IMAGE(Java_com_tavex_android_jnx_xqpx_Detection_XQpxMultiDetector,
                              MultiDetector)

}  // extern "C"
