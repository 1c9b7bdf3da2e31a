// The natives of com.tavex.android.jnx.xqpx.XQpxOperations and XQpxBlur.

#include "natives/support/guard.h"
#include "natives/xqpx/images.h"
#include "vel/xqpx/core/geometry.h"
#include "vel/xqpx/detail/blur.h"

using namespace tavex::natives;
using namespace tavex::natives::xqpx;

extern "C" {

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_xqpx_XQpxOperations_nativeRotateImage(
    JNIEnv* env, jclass, jlong source, jlong destination, jint angle) {
  guarded(env, [&] {
    tavex::vel::xqpx::rotate(fromHandle<QpxImage>(source), fromHandle<QpxImage>(destination),
                             angle);
  });
}

JNIEXPORT jfloat JNICALL Java_com_tavex_android_jnx_xqpx_XQpxBlur_nativeDetect(JNIEnv* env, jclass,
                                                                               jlong image) {
  return guarded(env, [&] {
    return tavex::vel::xqpx::detail::Blur::getBlurConfidence(
        fromHandle<QpxImage>(image).detail().mat);
  });
}

}  // extern "C"
