// What the detection library's natives share about images: the Java image class, and the
// address of a native image, which Java passes to the natives that take one. That address is an
// XQpxImage's; nothing here can tell it from the address of an engine wrapper's image, which these
// natives would read as one of theirs.
#pragma once

#include <jni.h>

#include "natives/support/handles.h"
#include "natives/support/ids.h"
#include "vel/xqpx/core/qpx_image.h"

namespace tavex::natives::xqpx {

using vel::xqpx::QpxImage;

inline constexpr char kImageClass[] = "com/tavex/android/jnx/xqpx/XQpxImage";
inline constexpr char kDocumentClass[] = "com/tavex/android/jnx/xqpx/XQpxDocument";
// The wrappers' constructor that takes a native address.
inline constexpr char kAddressConstructor[] = "(J)V";

// A new Java image that owns a new native image of these pixels.
inline jobject newJavaImage(JNIEnv* env, const JavaClass& imageClass, const QpxImage& image) {
  const jlong handle = newHandle<QpxImage>(image);
  try {
    return imageClass.create(env, handle);
  } catch (...) {
    disposeHandle<QpxImage>(handle);
    throw;
  }
}

}  // namespace tavex::natives::xqpx
