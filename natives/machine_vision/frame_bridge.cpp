/*
 * Turns Java arguments into engine types: a configuration from a file path or from its text, where
 * a null string throws, and a list of points into OpenCV points.
 */
#include "natives/machine_vision/frame_bridge.h"

#include "natives/support/jni_base.h"

namespace tavex::natives {

using vel::configuration::Configuration;

Configuration configurationFromFile(JNIEnv* env, jstring path) {
  Configuration configuration;
  configuration.load(jstring_to_wstring(env, path));
  return configuration;
}

Configuration configurationFromText(JNIEnv* env, jstring text) {
  Configuration configuration;
  configuration.loadFromString(jstring_to_wstring(env, text));
  return configuration;
}

std::vector<cv::Point2f> readPointVector(JNIEnv* env, jobject points) {
  std::vector<cv::Point2f> result;
  for (jint i = 0, count = listSize(env, points); i < count; ++i) {
    const JavaPoint point = readPoint(env, listItem(env, points, i).get());
    // The coordinates pass through the integer cv::Point, so the floats in the result are whole
    // numbers.
    result.push_back(cv::Point(point.x, point.y));
  }
  return result;
}

}  // namespace tavex::natives
