// The platform's lists, points, rectangles and byte arrays, to and from Java. Their ids are cached
// on first use. A null argument throws std::runtime_error, and so does a point of another class.
#pragma once

#include <jni.h>

#include <cstdint>
#include <iterator>
#include <span>
#include <string>

#include "natives/support/local_ref.h"

namespace tavex::natives {

enum class ListClass { kArrayList, kVector };

jobject newEmptyList(JNIEnv* env, ListClass kind, size_t capacity);

// These work on any java.util.List.
void appendToList(JNIEnv* env, jobject list, jobject item);
jint listSize(JNIEnv* env, jobject list);
LocalRef<jobject> listItem(JNIEnv* env, jobject list, jint index);

// A list of `toJava(item)`, a new local reference, for each of `items`.
template <class Items, class ToJava>
jobject newList(JNIEnv* env, ListClass kind, Items&& items, ToJava toJava) {
  LocalRef list(env, newEmptyList(env, kind, std::size(items)));
  for (auto&& item : items) appendToList(env, list.get(), LocalRef(env, toJava(item)).get());
  return list.release();
}

// A String[].
jobjectArray newStringArray(JNIEnv* env, std::span<const std::wstring> texts);

// android.graphics.Point
struct JavaPoint {
  jint x, y;
};
jobject newPoint(JNIEnv* env, JavaPoint point);
JavaPoint readPoint(JNIEnv* env, jobject point);

// android.graphics.Rect
struct JavaRect {
  jint left, top, right, bottom;
};
jobject newRect(JNIEnv* env, JavaRect rect);
JavaRect readRect(JNIEnv* env, jobject rect);

// The elements of a byte[], for reading while this object lives. Null reads as empty.
class ByteArrayElements {
 public:
  ByteArrayElements(JNIEnv* env, jbyteArray array);
  ByteArrayElements(const ByteArrayElements&) = delete;
  ByteArrayElements& operator=(const ByteArrayElements&) = delete;
  ~ByteArrayElements();

  std::span<uint8_t> bytes() const { return {reinterpret_cast<uint8_t*>(m_elements), m_length}; }

 private:
  JNIEnv* m_env;
  jbyteArray m_array;
  jbyte* m_elements = nullptr;
  size_t m_length = 0;
};

}  // namespace tavex::natives
