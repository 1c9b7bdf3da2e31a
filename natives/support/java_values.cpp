#include "natives/support/java_values.h"

#include <new>
#include <stdexcept>
#include <string>

#include "natives/support/ids.h"
#include "natives/support/jni_base.h"

namespace tavex::natives {
namespace {

struct ListIds {
  JNIEnv* env;
  JavaClass arrayList{env, "java/util/ArrayList", "(I)V"};
  JavaClass vector{env, "java/util/Vector", "(I)V"};
  jclass list = globalClass(env, "java/util/List");
  jmethodID add = methodId(env, list, "add", "(Ljava/lang/Object;)Z");
  jmethodID size = methodId(env, list, "size", "()I");
  jmethodID get = methodId(env, list, "get", "(I)Ljava/lang/Object;");
};

struct PointIds {
  JNIEnv* env;
  JavaClass point{env, "android/graphics/Point", "(II)V"};
  jfieldID x = fieldId(env, point.type(), "x", "I");
  jfieldID y = fieldId(env, point.type(), "y", "I");
};

struct RectIds {
  JNIEnv* env;
  JavaClass rect{env, "android/graphics/Rect", "(IIII)V"};
  jfieldID left = fieldId(env, rect.type(), "left", "I");
  jfieldID top = fieldId(env, rect.type(), "top", "I");
  jfieldID right = fieldId(env, rect.type(), "right", "I");
  jfieldID bottom = fieldId(env, rect.type(), "bottom", "I");
};

void require(jobject object, const char* what) {
  if (object == nullptr) throw std::runtime_error(std::string("The ") + what + " is null.");
}

}  // namespace

jobject newEmptyList(JNIEnv* env, ListClass kind, size_t capacity) {
  const ListIds& ids = cachedIds<ListIds>(env);
  const JavaClass& type = kind == ListClass::kVector ? ids.vector : ids.arrayList;
  return type.create(env, static_cast<jint>(capacity));
}

void appendToList(JNIEnv* env, jobject list, jobject item) {
  require(list, "list");
  env->CallBooleanMethod(list, cachedIds<ListIds>(env).add, item);
  check(env);
}

jint listSize(JNIEnv* env, jobject list) {
  require(list, "list");
  return checked(env, env->CallIntMethod(list, cachedIds<ListIds>(env).size));
}

LocalRef<jobject> listItem(JNIEnv* env, jobject list, jint index) {
  require(list, "list");
  return {env, checked(env, env->CallObjectMethod(list, cachedIds<ListIds>(env).get, index))};
}

jobjectArray newStringArray(JNIEnv* env, std::span<const std::wstring> texts) {
  const LocalRef type(env, checked(env, env->FindClass("java/lang/String")));
  const auto count = static_cast<jsize>(texts.size());
  LocalRef array(env, checked(env, env->NewObjectArray(count, type.get(), nullptr)));
  for (jsize i = 0; i < count; ++i) {
    const LocalRef text(env, checked(env, wstring_to_jstring(env, texts[i])));
    env->SetObjectArrayElement(array.get(), i, text.get());
  }
  return array.release();
}

jobject newPoint(JNIEnv* env, JavaPoint point) {
  return cachedIds<PointIds>(env).point.create(env, point.x, point.y);
}

JavaPoint readPoint(JNIEnv* env, jobject point) {
  require(point, "point");
  const PointIds& ids = cachedIds<PointIds>(env);
  // A raw Vector or ArrayList can hold anything, and the fields of a Point may only be read from a
  // Point.
  if (!env->IsInstanceOf(point, ids.point.type())) {
    throw std::runtime_error("The point is not an android.graphics.Point.");
  }
  return {env->GetIntField(point, ids.x), env->GetIntField(point, ids.y)};
}

jobject newRect(JNIEnv* env, JavaRect rect) {
  return cachedIds<RectIds>(env).rect.create(env, rect.left, rect.top, rect.right, rect.bottom);
}

JavaRect readRect(JNIEnv* env, jobject rect) {
  require(rect, "rectangle");
  const RectIds& ids = cachedIds<RectIds>(env);
  return {env->GetIntField(rect, ids.left), env->GetIntField(rect, ids.top),
          env->GetIntField(rect, ids.right), env->GetIntField(rect, ids.bottom)};
}

ByteArrayElements::ByteArrayElements(JNIEnv* env, jbyteArray array) : m_env(env), m_array(array) {
  if (array == nullptr) return;
  m_length = env->GetArrayLength(array);
  m_elements = env->GetByteArrayElements(array, nullptr);
  if (m_elements == nullptr) throw std::bad_alloc();
}

ByteArrayElements::~ByteArrayElements() {
  if (m_elements != nullptr) m_env->ReleaseByteArrayElements(m_array, m_elements, JNI_ABORT);
}

}  // namespace tavex::natives
