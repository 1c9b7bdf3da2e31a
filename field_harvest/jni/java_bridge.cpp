#include "field_harvest/jni/java_bridge.h"

#include "jnx/utilities/io.h"
#include "natives/support/jni_base.h"

namespace tavex::field_harvest {

JavaVM* javaVm = nullptr;

JNIEnv* currentEnv(JNIEnv* nativesOwn) {
  void* env = nullptr;
  if (javaVm != nullptr && javaVm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) {
    return static_cast<JNIEnv*>(env);
  }
  return nativesOwn;
}

jstring toJavaString(JNIEnv* env, const std::wstring& text) {
  const std::string bytes = jnx::utilities::Io::toUTF8(text);
  const natives::LocalRef array(
      env, natives::checked(env, env->NewByteArray(static_cast<jsize>(bytes.size()))));
  env->SetByteArrayRegion(array.get(), 0, static_cast<jsize>(bytes.size()),
                          reinterpret_cast<const jbyte*>(bytes.data()));
  const natives::LocalRef charset(env, natives::checked(env, env->NewStringUTF("UTF-8")));
  return static_cast<jstring>(newJavaObject(env, "java/lang/String", "([BLjava/lang/String;)V",
                                            array.get(), charset.get()));
}

std::wstring toWString(JNIEnv* env, jstring text) { return jstring_to_wstring(env, text); }

jobject toJavaStringList(JNIEnv* env, const std::vector<std::wstring>& texts) {
  natives::LocalRef list(env, newJavaObject(env, "java/util/ArrayList", "()V"));
  const natives::LocalRef type(env, env->GetObjectClass(list.get()));
  const jmethodID add =
      natives::checked(env, env->GetMethodID(type.get(), "add", "(Ljava/lang/Object;)Z"));
  for (const std::wstring& text : texts) {
    const natives::LocalRef item(env, toJavaString(env, text));
    env->CallBooleanMethod(list.get(), add, item.get());
    natives::check(env);
  }
  return list.release();
}

}  // namespace tavex::field_harvest
