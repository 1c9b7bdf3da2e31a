// Builds Java's TrackedDocument, with its boundary and reference feature, from the native one.
#pragma once

#include <jni.h>

#include "vel/machine_vision/detectors/detected_document.h"

namespace tavex::natives {

// For a static initialiser: looks the classes up while the application's class loader is at hand.
void cacheTrackedDocumentIds(JNIEnv* env);

// The Java object carries the address of `document`, from which capture guidance is built.
jobject newTrackedDocument(JNIEnv* env, const vel::machine_vision::TrackedDocument& document);

}  // namespace tavex::natives
