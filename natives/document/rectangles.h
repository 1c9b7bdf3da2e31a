// The document model's rectangles, to and from android.graphics.Rect.
#pragma once

#include "natives/support/java_values.h"
#include "vel/document/rectangle.h"

namespace tavex::natives {

inline vel::document::Rectangle readRectangle(JNIEnv* env, jobject rect) {
  const JavaRect sides = readRect(env, rect);
  return {sides.left, sides.top, sides.right, sides.bottom};
}

inline jobject newRectangle(JNIEnv* env, const vel::document::Rectangle& rectangle) {
  return newRect(env, {rectangle.left, rectangle.top, rectangle.right, rectangle.bottom});
}

}  // namespace tavex::natives
