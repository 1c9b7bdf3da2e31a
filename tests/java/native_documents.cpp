// Detection results made to order, for the tests of the natives that copy them into Java: the
// natives of com.tavex.android.jnx.xqpx.NativeDocuments.

#include <jni.h>

#include <cstdint>
#include <vector>

#include "vel/xqpx/detection/document.h"

using tavex::vel::xqpx::detection::Document;
using tavex::vel::xqpx::detection::DocumentBoundary;
using tavex::vel::xqpx::detection::DocumentLandmark;

namespace {

// Reads the array as x, y pairs. The bound i + 1 drops an unpaired last value, so five floats give
// two points, and an empty array gives none.
std::vector<cv::Point2f> pointsOf(JNIEnv* env, jfloatArray coordinates) {
  std::vector<float> values(env->GetArrayLength(coordinates));
  env->GetFloatArrayRegion(coordinates, 0, static_cast<jsize>(values.size()), values.data());
  std::vector<cv::Point2f> points;
  for (size_t i = 0; i + 1 < values.size(); i += 2) points.emplace_back(values[i], values[i + 1]);
  return points;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_xqpx_NativeDocuments_create(
    JNIEnv* env, jclass, jfloatArray corners, jfloatArray confidences, jint landmarkType,
    jfloatArray landmarkCorners) {
  std::vector<float> edgeConfidences(env->GetArrayLength(confidences));
  env->GetFloatArrayRegion(confidences, 0, static_cast<jsize>(edgeConfidences.size()),
                           edgeConfidences.data());
  // The document outlives this call and belongs to the Java side, which must pass the returned
  // handle to delete once to free it.
  auto* document =
      new Document(L"MRFDetector", DocumentBoundary(pointsOf(env, corners), edgeConfidences),
                   DocumentLandmark(static_cast<DocumentLandmark::LandmarkType>(landmarkType),
                                    pointsOf(env, landmarkCorners), {}),
                   0.5f);
  // Going through intptr_t keeps the conversion to the 64-bit jlong well defined where pointers
  // are narrower.
  return static_cast<jlong>(reinterpret_cast<intptr_t>(document));
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_xqpx_NativeDocuments_delete(JNIEnv*, jclass,
                                                                              jlong document) {
  // Reverses the casts of create, so the handle must come from there and must not be used
  // afterwards. A handle of 0 becomes a null pointer, which delete ignores.
  delete reinterpret_cast<Document*>(static_cast<intptr_t>(document));
}

}  // extern "C"
