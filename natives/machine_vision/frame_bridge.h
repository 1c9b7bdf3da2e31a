// What the natives of the machine-vision classes share: an object with its frame, configurations
// from Java strings, point lists, and the guard of the natives that only log their failures.
#pragma once

#include <jni.h>

#include <memory>
#include <opencv2/core/mat.hpp>
#include <vector>

#include "jnx/utilities/log.h"
#include "natives/support/bitmap_frames.h"
#include "natives/support/handles.h"
#include "natives/support/java_values.h"
#include "vel/configuration/configuration.h"
#include "vel/machine_vision/geometry/image_ops.h"

namespace tavex::natives {

vel::configuration::Configuration configurationFromFile(JNIEnv* env, jstring path);
vel::configuration::Configuration configurationFromText(JNIEnv* env, jstring text);

// A Vector of Points, each coordinate cut toward zero.
template <class Point>
jobject newPointVector(JNIEnv* env, const std::vector<Point>& points) {
  return newList(env, ListClass::kVector, points, [&](const Point& point) {
    const cv::Point whole = vel::machine_vision::truncated(point);
    return newPoint(env, {whole.x, whole.y});
  });
}

// A Vector of such Vectors.
template <class Point>
jobject newContourVector(JNIEnv* env, const std::vector<std::vector<Point>>& contours) {
  return newList(env, ListClass::kVector, contours,
                 [&](const std::vector<Point>& contour) { return newPointVector(env, contour); });
}

std::vector<cv::Point2f> readPointVector(JNIEnv* env, jobject points);

// Like `guarded`, but a failure is logged and not raised. What Java itself has raised stays
// pending.
template <class Body>
std::invoke_result_t<Body> loggedOnly(JNIEnv* env, Body&& body) noexcept {
  return guarded(env, [&] {
    try {
      return body();
    } catch (const std::exception& error) {
      jnx::base::android::logDebug(error.what());
      return std::invoke_result_t<Body>();
    }
  });
}

// The fields "m_impl" and "m_frame" of a Java class whose objects own an analyser and the frame
// that it works on.
template <class Analyzer>
struct FrameBridge {
  void bind(JNIEnv* env, jclass type) {
    analyzer.bind(env, type, "m_impl");
    frame.bind(env, type, "m_frame");
  }

  // Stores a new empty frame, and returns the analyser for Java to store.
  jlong create(JNIEnv* env, jobject owner) const {
    return guarded(env, [&] {
      auto created = std::make_unique<Analyzer>();
      frame.set(env, owner, newHandle<cv::Mat>());
      return toHandle(created.release());
    });
  }

  void dispose(JNIEnv* env, jobject owner) const {
    analyzer.dispose(env, owner);
    frame.dispose(env, owner);
    frame.set(env, owner, 0);
  }

  void releaseFrame(JNIEnv* env, jobject owner) const {
    guarded(env, [&] { frame(env, owner).release(); });
  }

  // The frame shares the pixels of the matrix with this handle.
  void shareFrame(JNIEnv* env, jobject owner, jlong matrix) const {
    guarded(env, [&] { frame(env, owner) = fromHandle<cv::Mat>(matrix); });
  }

  // Unguarded, since the classes report a bad bitmap differently. A failure leaves the frame empty.
  void grabBitmap(JNIEnv* env, jobject owner, jobject bitmap, const char* nativeName) const {
    cv::Mat& target = frame(env, owner);
    target.release();
    target = frameOfBitmap(env, bitmap, nativeName);
  }

  HandleField<Analyzer> analyzer;
  HandleField<cv::Mat> frame;
};

}  // namespace tavex::natives
