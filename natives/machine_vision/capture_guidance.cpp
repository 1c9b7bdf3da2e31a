// The natives of com.tavex.android.jnx.machine_vision.CaptureGuidance.

#include "vel/machine_vision/tracking/capture_guidance.h"

#include <algorithm>
#include <mutex>

#include "natives/machine_vision/frame_bridge.h"

using namespace tavex::natives;
using namespace tavex::vel::machine_vision;

namespace {

// Java makes a guidance object for each frame and never disposes of it. So the natives own them,
// and delete those whose Java objects have been collected whenever their number has doubled.
class GuidancePool {
 public:
  // Copies the guidance into the pool and returns its address as the handle. The lock covers the
  // sweep as well as the insertion, so frames may be handled on several threads.
  jlong add(JNIEnv* env, jobject owner, const CaptureGuidance& guidance) {
    const std::lock_guard lock(m_mutex);
    // Swept before the new entry goes in, so the sweep never meets an entry whose owner has yet to
    // be set by this call.
    if (m_entries.size() >= m_sweepAt) sweep(env);
    Entry& entry = m_entries.emplace_back(Entry{std::make_unique<CaptureGuidance>(guidance)});
    // Weak, because a strong reference would keep the Java object alive and its entry could never
    // be swept. If the reference cannot be made, the entry stays behind with a null owner, which
    // the next sweep treats as collected.
    entry.owner = checked(env, env->NewWeakGlobalRef(owner));
    // The handle points at the heap object, not at the Entry, so it stays valid when the vector
    // grows or a sweep moves entries.
    return toHandle(entry.guidance.get());
  }

 private:
  struct Entry {
    std::unique_ptr<CaptureGuidance> guidance;
    jweak owner = nullptr;
  };

  static constexpr size_t kFirstSweep = 64;

  // The caller must hold m_mutex. Erasing an entry deletes its guidance through the unique_ptr,
  // but the weak reference has to be released by hand.
  void sweep(JNIEnv* env) {
    std::erase_if(m_entries, [&](const Entry& entry) {
      // A weak reference compares equal to null once its object has been collected.
      const bool isCollected = env->IsSameObject(entry.owner, nullptr);
      // Deleting inside the predicate relies on erase_if testing each entry exactly once; a second
      // test would use a dead reference.
      if (isCollected) env->DeleteWeakGlobalRef(entry.owner);
      return isCollected;
    });
    // If 50 entries survive, the next sweep comes at 100; if 10 survive, at 64. Waiting for the
    // number to double keeps the cost of sweeping small for each added object.
    m_sweepAt = std::max(kFirstSweep, 2 * m_entries.size());
  }

  // Guards m_entries and m_sweepAt.
  std::mutex m_mutex;
  std::vector<Entry> m_entries;
  size_t m_sweepAt = kFirstSweep;
};

GuidancePool pool;
// Used only to look guidance up. It must not be used to dispose of any, since the pool owns the
// objects and would delete them a second time.
HandleField<CaptureGuidance> guidanceOf;
HandleField<TrackedDocument> documentOf;
jfieldID sourceField;

}  // namespace

extern "C" {

// Has to run before nativeCreate, which reads both m_docPointer and m_sourceValue from the Java
// object.
JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeStaticInitializer(JNIEnv* env,
                                                                                   jclass type) {
  return cacheIds(env, [&] {
    guidanceOf.bind(env, type, "m_impl");
    documentOf.bind(env, type, "m_docPointer");
    sourceField = fieldId(env, type, "m_sourceValue", "I");
  });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeCreate(JNIEnv* env, jobject self) {
  return guarded(env, [&] {
    // The int becomes the enum value without a range check, so the constants in Java must carry
    // the enum's numbers.
    const auto source =
        static_cast<CaptureGuidance::GuidanceSource>(env->GetIntField(self, sourceField));
    // m_docPointer must already refer to a live document at this point. The returned handle is not
    // stored here; the other natives expect to find it in m_impl.
    return pool.add(env, self, CaptureGuidance(documentOf(env, self), source));
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeIsGuidanceAvailable(JNIEnv* env,
                                                                                     jobject self) {
  return guarded(env, [&] { return guidanceOf(env, self).isGuidanceAvailable(); });
}

JNIEXPORT jdouble JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeGetZoomGuidance(
    JNIEnv* env, jobject self, jint x, jint y, jint width, jint height, jdouble lower,
    jdouble upper) {
  return guarded(env, [&] {
    return guidanceOf(env, self).getZoomGuidance({x, y, width, height}, lower, upper);
  });
}

JNIEXPORT jdouble JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeGetTurnGuidance(
    JNIEnv* env, jobject self, jdouble tolerance) {
  return guarded(env, [&] { return guidanceOf(env, self).getTurnGuidance(tolerance); });
}

JNIEXPORT jdouble JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeGetHorizontalMovementGuidance(
    JNIEnv* env, jobject self, jint x, jint y, jint width, jint height, jdouble tolerance) {
  return guarded(env, [&] {
    return guidanceOf(env, self).getHorizontalMovementGuidance({x, y, width, height}, tolerance);
  });
}

JNIEXPORT jdouble JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeGetVerticalMovementGuidance(
    JNIEnv* env, jobject self, jint x, jint y, jint width, jint height, jdouble tolerance) {
  return guarded(env, [&] {
    return guidanceOf(env, self).getVerticalMovementGuidance({x, y, width, height}, tolerance);
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeIsEdgeSupportStrongerThanThreshold(
    JNIEnv* env, jobject self) {
  return guarded(env, [&] { return guidanceOf(env, self).isEdgeSupportStrongerThanThreshold(); });
}

// The overload without the flag behaves as the one below does with anyOrientation set to false.
// The suffixes __DD and __DDZ encode the parameter types and keep the two apart for JNI.
JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeIsAspectRatioWithinLimits__DD(
    JNIEnv* env, jobject self, jdouble expected, jdouble tolerance) {
  return guarded(env, [&] {
    return guidanceOf(env, self).isAspectRatioWithinLimits(expected, tolerance, false);
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeIsAspectRatioWithinLimits__DDZ(
    JNIEnv* env, jobject self, jdouble expected, jdouble tolerance, jboolean anyOrientation) {
  return guarded(env, [&] {
    return guidanceOf(env, self).isAspectRatioWithinLimits(expected, tolerance, anyOrientation);
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeIsInternalContrastLowerThanThreshold(
    JNIEnv* env, jobject self) {
  return guarded(env, [&] { return guidanceOf(env, self).isInternalContrastLowerThanThreshold(); });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeIsTargetRectangleFilled(
    JNIEnv* env, jobject self, jint x, jint y, jint width, jint height, jdouble minCovered,
    jdouble maxAreaRatio) {
  return guarded(env, [&] {
    return guidanceOf(env, self).isTargetRectangleFilled({x, y, width, height}, minCovered,
                                                         maxAreaRatio);
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeIsTargetRectangleBottomEdgeFilled(
    JNIEnv* env, jobject self, jint x, jint y, jint width, jint height, jdouble lower,
    jdouble upper) {
  return guarded(env, [&] {
    return guidanceOf(env, self).isTargetRectangleBottomEdgeFilled({x, y, width, height}, lower,
                                                                   upper);
  });
}

// `flags` is an output array, filled from index 0. An array shorter than the number of edges makes
// the JNI call raise an ArrayIndexOutOfBoundsException; in a longer one the remaining elements
// keep their values.
JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeAreEdgesInView(
    JNIEnv* env, jobject self, jbooleanArray flags, jint width, jint height) {
  guarded(env, [&] {
    if (flags == nullptr) throw std::runtime_error("The array is null.");
    const auto inView = guidanceOf(env, self).areEdgesInView(cv::Size(width, height));
    // Copied because the JNI call needs a contiguous run of jboolean, whatever element type
    // areEdgesInView returns.
    const std::vector<jboolean> bytes(inView.begin(), inView.end());
    env->SetBooleanArrayRegion(flags, 0, static_cast<jsize>(bytes.size()), bytes.data());
  });
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_machine_1vision_CaptureGuidance_nativeGetDocumentRectangle(
    JNIEnv* env, jobject self) {
  return guarded(env, [&] { return newPointVector(env, guidanceOf(env, self).getCorners()); });
}

}  // extern "C"
