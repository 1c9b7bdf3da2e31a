// The natives of com.tavex.android.jnx.document.Element.

#include "vel/document/element.h"

#include "natives/document/rectangles.h"
#include "natives/support/handles.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using namespace tavex::vel::document;

namespace {

HandleField<Element> elementOf;

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_document_Element_nativeStaticInitializer(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] { elementOf.bind(env, type, "m_ptr"); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Element_nativeCreate__(JNIEnv* env,
                                                                                   jclass) {
  return guarded(env, [] { return newHandle<Element>(); });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_document_Element_nativeCreate__IILandroid_graphics_Rect_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jint id, jint pageIndex, jobject rectangle, jstring token) {
  return guarded(env, [&] {
    return newHandle<Element>(id, pageIndex, readRectangle(env, rectangle),
                              jstring_to_wstring(env, token));
  });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Element_nativeCreateCopy(JNIEnv* env,
                                                                                     jclass,
                                                                                     jlong source) {
  return guarded(env, [&] { return newHandle<Element>(fromHandle<Element>(source)); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Element_nativeDispose(JNIEnv* env,
                                                                                 jobject self) {
  elementOf.dispose(env, self);
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_document_Element_nativeGetId(JNIEnv* env,
                                                                               jobject self) {
  return guarded(env, [&] { return elementOf(env, self).getId(); });
}

JNIEXPORT jint JNICALL
Java_com_tavex_android_jnx_document_Element_nativeGetPageIndex(JNIEnv* env, jobject self) {
  return guarded(env, [&] { return elementOf(env, self).getPageIndex(); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Element_nativeSetPageIndex(
    JNIEnv* env, jobject self, jint pageIndex) {
  guarded(env, [&] { elementOf(env, self).setPageIndex(pageIndex); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Element_nativeSetRectangle(
    JNIEnv* env, jobject self, jobject rectangle) {
  guarded(env, [&] { elementOf(env, self).setRectangle(readRectangle(env, rectangle)); });
}

JNIEXPORT jobject JNICALL Java_com_tavex_android_jnx_document_Element_nativeGetRectangle(
    JNIEnv* env, jobject self, jlong document, jboolean normalized, jboolean stacked) {
  return guarded(env, [&] {
    return newRectangle(
        env, elementOf(env, self).getRectangle(pointerOf<Document>(document), normalized, stacked));
  });
}

JNIEXPORT jstring JNICALL Java_com_tavex_android_jnx_document_Element_nativeGetToken(JNIEnv* env,
                                                                                     jobject self) {
  return guarded(env, [&] { return wstring_to_jstring(env, elementOf(env, self).getToken()); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Element_nativeSetToken(JNIEnv* env,
                                                                                  jobject self,
                                                                                  jstring token) {
  guarded(env, [&] { elementOf(env, self).setToken(jstring_to_wstring(env, token)); });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_document_Element_nativeGetFieldIndex(
    JNIEnv* env, jobject self, jlong document) {
  return guarded(env,
                 [&] { return elementOf(env, self).getFieldIndex(pointerOf<Document>(document)); });
}

}  // extern "C"
