// The bridge's one native: com.tavex.mobile.fieldharvest.Tesseract.
#include <jni.h>

#include "field_harvest/tesseract/internal_tesseract_engine_factory.h"
#include "natives/support/guard.h"
#include "natives/support/handles.h"

using tavex::field_harvest::ocr_engine::tvx_tesseract::InternalTesseractEngineFactory;
using tavex::natives::guarded;
using tavex::natives::newHandle;

// A new factory, which the front end's NativeLibrary.initialize takes over.
extern "C" JNIEXPORT jlong JNICALL
Java_com_tavex_mobile_fieldharvest_Tesseract_initialize(JNIEnv* env, jclass) {
  return guarded(env, [] { return newHandle<InternalTesseractEngineFactory>(); });
}
