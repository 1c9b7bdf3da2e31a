// The native of com.tavex.mobile.fieldharvest.NativeLibrary: the Tesseract factory handed over.
#include <jni.h>

#include "field_harvest/common/engine_lock.h"
#include "field_harvest/jni/java_bridge.h"
#include "natives/support/handles.h"

using namespace tavex::field_harvest;

// Takes over the factory, deleting the one it replaces; 0 removes it.
extern "C" JNIEXPORT void JNICALL Java_com_tavex_mobile_fieldharvest_NativeLibrary_initialize(
    JNIEnv* env, jclass, jlong factoryHandle) {
  env->GetJavaVM(&javaVm);
  auto* factory =
      tavex::natives::pointerOf<ocr_engine::tvx_tesseract::IInternalTesseractEngineFactory>(
          factoryHandle);
  if (factory != tesseractEngineFactory.get()) tesseractEngineFactory.reset(factory);
}
