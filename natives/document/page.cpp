// The natives of com.tavex.android.jnx.document.Page.

#include "vel/document/page.h"

#include "natives/support/handles.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using tavex::vel::document::Page;

namespace {

HandleField<Page> pageOf;

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_document_Page_nativeStaticInitializer(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] { pageOf.bind(env, type, "m_ptr"); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Page_nativeCreate(JNIEnv* env, jclass) {
  return guarded(env, [] { return newHandle<Page>(); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Page_nativeCreateCopy(JNIEnv* env,
                                                                                  jclass,
                                                                                  jlong source) {
  return guarded(env, [&] { return newHandle<Page>(fromHandle<Page>(source)); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Page_nativeDispose(JNIEnv* env,
                                                                              jobject self) {
  pageOf.dispose(env, self);
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_document_Page_nativeGetPageIndex(JNIEnv* env,
                                                                                   jobject self) {
  return guarded(env, [&] { return pageOf(env, self).getPageIndex(); });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_document_Page_nativeGetWidth(JNIEnv* env,
                                                                               jobject self) {
  return guarded(env, [&] { return pageOf(env, self).getWidth(); });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_document_Page_nativeGetHeight(JNIEnv* env,
                                                                                jobject self) {
  return guarded(env, [&] { return pageOf(env, self).getHeight(); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Page_nativeSetPageImageFileName(
    JNIEnv* env, jobject self, jstring fileName) {
  guarded(env, [&] {
    pageOf(env, self).setPageImageFileName(jstring_to_utf8_string(env, fileName), 0);
  });
}

JNIEXPORT jstring JNICALL
Java_com_tavex_android_jnx_document_Page_nativeGetPageImageFileName(JNIEnv* env, jobject self) {
  return guarded(
      env, [&] { return utf8_string_to_jstring(env, pageOf(env, self).getPageImageFileName(0)); });
}

}  // extern "C"
