// The natives of com.tavex.android.jnx.document.Field.

#include "vel/document/field.h"

#include "natives/document/rectangles.h"
#include "natives/support/handles.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using tavex::vel::document::Field;

namespace {

HandleField<Field> fieldOf;

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_document_Field_nativeStaticInitializer(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] { fieldOf.bind(env, type, "m_ptr"); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Field_nativeCreate__(JNIEnv* env,
                                                                                 jclass) {
  return guarded(env, [] { return newHandle<Field>(); });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_document_Field_nativeCreate__IILandroid_graphics_Rect_2Ljava_lang_String_2Ljava_lang_String_2F(
    JNIEnv* env, jclass, jint id, jint pageIndex, jobject rectangle, jstring label, jstring value,
    jfloat confidence) {
  return guarded(env, [&] {
    return newHandle<Field>(id, pageIndex, readRectangle(env, rectangle),
                            jstring_to_wstring(env, label), jstring_to_wstring(env, value),
                            confidence, /*difference=*/0.0f);
  });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Field_nativeCreateCopy(JNIEnv* env,
                                                                                   jclass,
                                                                                   jlong source) {
  return guarded(env, [&] { return newHandle<Field>(fromHandle<Field>(source)); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Field_nativeDispose(JNIEnv* env,
                                                                               jobject self) {
  fieldOf.dispose(env, self);
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_document_Field_nativeGetId(JNIEnv* env,
                                                                             jobject self) {
  return guarded(env, [&] { return fieldOf(env, self).getId(); });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_document_Field_nativeGetPageIndex(JNIEnv* env,
                                                                                    jobject self) {
  return guarded(env, [&] { return fieldOf(env, self).getPageIndex(); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Field_nativeSetPageIndex(
    JNIEnv* env, jobject self, jint pageIndex) {
  guarded(env, [&] { fieldOf(env, self).setPageIndex(pageIndex); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Field_nativeSetRectangle(
    JNIEnv* env, jobject self, jobject rectangle) {
  guarded(env, [&] { fieldOf(env, self).setRectangle(readRectangle(env, rectangle)); });
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_document_Field_nativeGetRectangle(JNIEnv* env, jobject self) {
  return guarded(env, [&] { return newRectangle(env, fieldOf(env, self).getRectangle()); });
}

JNIEXPORT jstring JNICALL Java_com_tavex_android_jnx_document_Field_nativeGetLabel(JNIEnv* env,
                                                                                   jobject self) {
  return guarded(env, [&] { return wstring_to_jstring(env, fieldOf(env, self).getLabel()); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Field_nativeSetLabel(JNIEnv* env,
                                                                                jobject self,
                                                                                jstring label) {
  guarded(env, [&] { fieldOf(env, self).setLabel(jstring_to_wstring(env, label)); });
}

JNIEXPORT jstring JNICALL Java_com_tavex_android_jnx_document_Field_nativeGetValue(JNIEnv* env,
                                                                                   jobject self) {
  return guarded(env, [&] { return wstring_to_jstring(env, fieldOf(env, self).getValue()); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Field_nativeSetValue(JNIEnv* env,
                                                                                jobject self,
                                                                                jstring value) {
  guarded(env, [&] { fieldOf(env, self).setValue(jstring_to_wstring(env, value)); });
}

JNIEXPORT jfloat JNICALL
Java_com_tavex_android_jnx_document_Field_nativeGetConfidence(JNIEnv* env, jobject self) {
  return guarded(env, [&] { return fieldOf(env, self).getConfidence(); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Field_nativeSetConfidence(
    JNIEnv* env, jobject self, jfloat confidence) {
  guarded(env, [&] { fieldOf(env, self).setConfidence(confidence); });
}

}  // extern "C"
