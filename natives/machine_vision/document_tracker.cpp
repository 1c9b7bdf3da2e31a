// The natives of com.tavex.android.jnx.machine_vision.DocumentTracker.

#include "vel/machine_vision/tracking/document_tracker.h"

#include "natives/machine_vision/frame_bridge.h"
#include "natives/machine_vision/tracked_documents.h"
#include "natives/support/jni_base.h"
#include "vel/machine_vision/tracking/preview_frame.h"

using namespace tavex::natives;
using namespace tavex::vel::machine_vision;

namespace {

// Keeps a tracker and its current frame for each Java object. A grab native stores the frame,
// nativeProcessFrame runs the tracker on it, nativeGetProcessedImage turns it into a bitmap and
// nativeReleaseFrame drops it.
FrameBridge<DocumentTracker> bridge;

// The Java object's booleans, which mirror the tracker's switches.
struct SwitchField {
  const char* name;
  bool ReferenceFeatureConfig::*member;
  jfieldID id = nullptr;
};

// An entry added here is looked up and copied both ways without further code, but the Java class
// must have a boolean field of exactly that name, or nativeInit fails.
SwitchField switchFields[] = {
    {"RunDetection", &ReferenceFeatureConfig::RunDetection},
    {"RunLocalSearch", &ReferenceFeatureConfig::RunLocalSearch},
    {"RunDirectionDetection", &ReferenceFeatureConfig::RunDirectionDetection},
    {"RunRecognition", &ReferenceFeatureConfig::RunRecognition},
    {"RunEdgeDetection", &ReferenceFeatureConfig::RunEdgeDetection},
    {"RunBoundaryDetection", &ReferenceFeatureConfig::RunBoundaryDetection},
    {"ReuseLastInformation", &ReferenceFeatureConfig::ReuseLastInformation},
};

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeInit(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] {
    bridge.bind(env, type);
    for (SwitchField& field : switchFields) field.id = fieldId(env, type, field.name, "Z");
    // nativeDocuments creates TrackedDocument objects in Java, so their ids are looked up here
    // along with the tracker's own.
    cacheTrackedDocumentIds(env);
  });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeCreate(JNIEnv* env, jobject self) {
  return bridge.create(env, self);
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeDispose(
    JNIEnv* env, jobject self) {
  bridge.dispose(env, self);
}

JNIEXPORT jstring JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeGetVersion(JNIEnv* env, jobject) {
  return guarded(env, [&] { return wstring_to_jstring(env, DocumentTracker::getVersion()); });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeReset(JNIEnv* env, jobject self) {
  guarded(env, [&] {
    DocumentTracker& tracker = bridge.analyzer(env, self);
    tracker.reset();
    // Java's booleans have to follow the reset. Otherwise the next nativeProcessFrame would write
    // their old values over the switches just reset.
    for (const SwitchField& field : switchFields) {
      env->SetBooleanField(self, field.id, tracker.switches().*field.member);
    }
  });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeInitializeFromFile(
    JNIEnv* env, jobject self, jstring path, jstring prefix) {
  guarded(env, [&] {
    // Read before the tracker is touched, so a null path throws and leaves it as it was.
    const Configuration configuration = configurationFromFile(env, path);
    bridge.analyzer(env, self).initialize(configuration, jstring_to_wstring(env, prefix));
  });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeInitializeFromString(
    JNIEnv* env, jobject self, jstring text, jstring prefix) {
  guarded(env, [&] {
    const Configuration configuration = configurationFromText(env, text);
    bridge.analyzer(env, self).initialize(configuration, jstring_to_wstring(env, prefix));
  });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeStartup(
    JNIEnv* env, jobject self) {
  guarded(env, [&] { bridge.analyzer(env, self).startup(); });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeGrabVideoFrame(
    JNIEnv* env, jobject self, jbyteArray data, jint width, jint height) {
  guarded(env, [&] {
    cv::Mat& frame = bridge.frame(env, self);
    // The old frame goes first, so that a failed conversion leaves an empty frame, which
    // nativeProcessFrame skips, and not a stale one.
    frame.release();
    // The array elements are a temporary that ends with this statement, so the new frame must have
    // pixels of its own and not point into them.
    frame = frameOfPreview(ByteArrayElements(env, data).bytes(), {width, height});
  });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeGrabImageFrame(JNIEnv* env,
                                                                                jobject self,
                                                                                jobject bitmap) {
  // Taken outside the lambda, where __func__ would name the lambda's call operator instead of this
  // native.
  const char* name = __func__;
  // Unlike nativeGrabVideoFrame, a failure here is only logged.
  loggedOnly(env, [&] { bridge.grabBitmap(env, self, bitmap, name); });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeProcessFrame(JNIEnv* env,
                                                                              jobject self) {
  guarded(env, [&] {
    const cv::Mat& frame = bridge.frame(env, self);
    // With nothing grabbed, or after a release, the call does nothing: the tracker neither runs
    // nor receives the switches.
    if (frame.empty()) return;
    DocumentTracker& tracker = bridge.analyzer(env, self);
    // Copied for every frame, so a boolean changed in Java takes effect with the next frame, and a
    // switch changed only in the tracker is overwritten here.
    for (const SwitchField& field : switchFields) {
      tracker.switches().*field.member = env->GetBooleanField(self, field.id);
    }
    tracker.processFrame(frame);
  });
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeGetProcessedImage(JNIEnv* env,
                                                                                   jobject self) {
  const char* name = __func__;
  // Reads the bridge's current frame, so it has to be called before nativeReleaseFrame.
  return loggedOnly(env, [&] { return bitmapOfFrame(env, bridge.frame(env, self), name); });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeReleaseFrame(JNIEnv* env,
                                                                              jobject self) {
  bridge.releaseFrame(env, self);
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_nativeDocuments(JNIEnv* env,
                                                                           jobject self) {
  return guarded(env, [&] {
    // A reference to the tracker's own row, not a copy, so the tracker must not process another
    // frame while the list is being built.
    const DocumentTracker::Row& row = bridge.analyzer(env, self).Documents();
    // The row's size is only an upper bound, because inactive documents are left out: a row of 5
    // with 2 active gives a list of 2.
    const jobject documents = newEmptyList(env, ListClass::kVector, row.size());
    for (const TrackedDocument& document : row) {
      if (!document.m_IsActive) continue;
      // The LocalRef ends with the statement, so at most one document's reference is held here at
      // a time.
      appendToList(env, documents, LocalRef(env, newTrackedDocument(env, document)).get());
    }
    return documents;
  });
}

// Plain functions that the library exports under this class's prefix; Java does not call them.

JNIEXPORT void Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_RGBA_Bitmap_TO_BGRA_cvMat(
    cv::Mat& frame, const void* pixels, int rowBytes) {
  RGBA_Bitmap_TO_BGRA_cvMat(frame, pixels, rowBytes);
}

JNIEXPORT void
Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_RGB565_Bitmap_TO_BGRA_cvMat(
    cv::Mat& frame, const void* pixels, int rowBytes) {
  RGB565_Bitmap_TO_BGRA_cvMat(frame, pixels, rowBytes);
}

JNIEXPORT void Java_com_tavex_android_jnx_machine_1vision_DocumentTracker_BGRA_cvMat_TO_RGBA_Bitmap(
    const cv::Mat& frame, void* pixels) {
  // No row length is passed in, so the target must be tightly packed: 640 columns mean rows of
  // 2560 bytes.
  BGRA_cvMat_TO_RGBA_Bitmap(frame, pixels, 4 * frame.cols);
}

}  // extern "C"
