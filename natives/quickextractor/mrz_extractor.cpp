// The natives of com.tavex.android.jnx.quickextractor.MrzExtractor.

#include "vel/validation/mrz/quick/mrz_extractor.h"

#include "natives/support/guard.h"
#include "natives/support/handles.h"

using namespace tavex::natives;
using tavex::jnx::qpxwrapper::native::QpxImage;
using tavex::jnx::quick_extractor::MrzExtractor;
using tavex::vel::document::Document;

extern "C" {

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_quickextractor_MrzExtractor_construct(JNIEnv* env, jclass) {
  return guarded(env, [] { return newHandle<MrzExtractor>(); });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_quickextractor_MrzExtractor_destroy(JNIEnv*, jclass, jlong extractor) {
  disposeHandle<MrzExtractor>(extractor);
  return 0;
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_quickextractor_MrzExtractor_extract(
    JNIEnv* env, jclass, jlong extractor, jlong image, jboolean correctCheckDigits) {
  return guarded(env, kUnlogged, [&] {
    return newHandle<Document>(fromHandle<MrzExtractor>(extractor).extract(
        fromHandle<QpxImage>(image), correctCheckDigits != JNI_FALSE));
  });
}

}  // extern "C"
