// The natives of com.tavex.android.jnx.sqlite.SQLiteWrapper.

#include "jnx/sqlite/sqlite_wrapper.h"

#include "natives/support/handles.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using tavex::jnx::sqlite::native::SQLiteWrapper;

extern "C" {

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_sqlite_SQLiteWrapper_nativeCreate(JNIEnv* env,
                                                                                     jobject) {
  return guarded(env, [] { return newHandle<SQLiteWrapper>(); });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_sqlite_SQLiteWrapper_nativeDispose(JNIEnv*, jobject, jlong wrapper) {
  disposeHandle<SQLiteWrapper>(wrapper);
}

JNIEXPORT jboolean JNICALL Java_com_tavex_android_jnx_sqlite_SQLiteWrapper_nativeOpen(
    JNIEnv* env, jobject, jlong wrapper, jstring path) {
  return guarded(env, [&] {
    return fromHandle<SQLiteWrapper>(wrapper).Open(jstring_to_utf8_string(env, path));
  });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_sqlite_SQLiteWrapper_nativeClose(JNIEnv* env,
                                                                                   jobject,
                                                                                   jlong wrapper) {
  return guarded(env, [&] { return fromHandle<SQLiteWrapper>(wrapper).Close(); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_sqlite_SQLiteWrapper_nativeExecute(JNIEnv* env,
                                                                                     jobject,
                                                                                     jlong wrapper,
                                                                                     jstring sql) {
  guarded(env,
          [&] { fromHandle<SQLiteWrapper>(wrapper).Execute(jstring_to_utf8_string(env, sql)); });
}

}  // extern "C"
