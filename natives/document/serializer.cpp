// The natives of com.tavex.android.jnx.document.Serializer.

#include "vel/document/storage/serializer.h"

#include <sstream>

#include "natives/support/handles.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using namespace tavex::vel::document;

extern "C" {

JNIEXPORT jstring JNICALL Java_com_tavex_android_jnx_document_Serializer_serializeString(
    JNIEnv* env, jclass, jlong document) {
  return guarded(env, [&] {
    std::ostringstream xml;
    Serializer::serialize(fromHandle<Document>(document), /*valid_fields_only=*/false, xml);
    return utf8_string_to_jstring(env, xml.str());
  });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_document_Serializer_deserializeString(JNIEnv* env, jclass, jstring xml) {
  return guarded(env, [&] {
    return newHandle<Document>(Serializer::deserialize(jstring_to_utf8_string(env, xml).data()));
  });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Serializer_serializeDb(
    JNIEnv* env, jclass, jstring table, jlong document, jlong database, jlong id) {
  guarded(env, [&] {
    Serializer::serialize(fromHandle<Document>(document), /*valid_fields_only=*/false,
                          fromHandle<Serializer::Database>(database),
                          jstring_to_utf8_string(env, table), id, /*info=*/0);
  });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Serializer_deserializeDb(
    JNIEnv* env, jclass, jlong database, jstring table, jlong id) {
  return guarded(env, [&] {
    return newHandle<Document>(Serializer::deserialize(fromHandle<Serializer::Database>(database),
                                                       jstring_to_utf8_string(env, table), id));
  });
}

}  // extern "C"
