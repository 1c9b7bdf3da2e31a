// The natives of com.tavex.android.jnx.qpx.Qpx. Each leaves its status in the field m_rc.

#include "jnx/qpxwrapper/qpx.h"

#include "natives/support/handles.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using tavex::jnx::qpxwrapper::native::Qpx;
using tavex::jnx::qpxwrapper::native::QpxImage;

namespace {

// Used as it stands by nativeBinarize, which is otherwise the same call as nativeProcessPage.
constexpr const char* kBinarizeOperations = "_DeviceType_0_DoNoPageDetection_DoBinarization_";
// Only this exact value asks for the default; any other size, 0 and -2 included, is passed on
// unchanged.
constexpr jint kAskForDefaultReportSize = -1;

// A field id belongs to the class, so one serves all Qpx objects. The static initialiser must set
// it before a native stores a status.
jfieldID statusField;

// Returns the report whatever the status is, so Java has to read m_rc to tell success from
// failure. Both images stay the caller's and are not freed here.
jstring processPage(JNIEnv* env, jobject self, jlong source, const std::string& operations,
                    jlong result, jint reportSize) {
  if (reportSize == kAskForDefaultReportSize) reportSize = Qpx::kDefaultReportSize;
  std::string report;
  // The page is processed while the arguments are evaluated, before the field is set. If that
  // throws, m_rc keeps its earlier value.
  env->SetIntField(self, statusField,
                   Qpx::processPage(fromHandle<QpxImage>(source), operations,
                                    fromHandle<QpxImage>(result), report, reportSize));
  return utf8_string_to_jstring(env, report);
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_tavex_android_jnx_qpx_Qpx_nativeStaticInitializer(JNIEnv* env,
                                                                                      jclass type) {
  return cacheIds(env, [&] { statusField = fieldId(env, type, "m_rc", "I"); });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_qpx_Qpx_nativeInitialize(JNIEnv* env, jobject) {
  // Hands the status straight to Java and leaves m_rc alone.
  return guarded(env, Qpx::initialize);
}

JNIEXPORT jstring JNICALL Java_com_tavex_android_jnx_qpx_Qpx_nativeProcessPage(
    JNIEnv* env, jobject self, jlong source, jstring operations, jlong result, jint reportSize) {
  // The operations string is converted within the guard too, so a failure there is also raised in
  // Java.
  return guarded(env, [&] {
    return processPage(env, self, source, jstring_to_utf8_string(env, operations), result,
                       reportSize);
  });
}

JNIEXPORT jstring JNICALL Java_com_tavex_android_jnx_qpx_Qpx_nativeBinarize(
    JNIEnv* env, jobject self, jlong source, jlong result, jint reportSize) {
  return guarded(
      env, [&] { return processPage(env, self, source, kBinarizeOperations, result, reportSize); });
}

JNIEXPORT jstring JNICALL Java_com_tavex_android_jnx_qpx_Qpx_nativeZeplXML(JNIEnv* env,
                                                                           jobject self,
                                                                           jlong image,
                                                                           jstring metadata) {
  return guarded(env, [&] {
    // Unlike `processPage`, a negative status discards the text: -3 gives an empty string and not
    // a partial document, while 0 and above return what was written.
    std::string xml;
    const int status = Qpx::createZepl(fromHandle<QpxImage>(image),
                                       jstring_to_utf8_string(env, metadata), "", xml);
    env->SetIntField(self, statusField, status);
    if (status < 0) xml.clear();
    return utf8_string_to_jstring(env, xml);
  });
}

JNIEXPORT jstring JNICALL Java_com_tavex_android_jnx_qpx_Qpx_nativeError(JNIEnv* env, jobject,
                                                                         jint status) {
  // Turns a status into text and needs no object, so it neither reads nor changes m_rc.
  return guarded(env, [&] { return utf8_string_to_jstring(env, Qpx::error(status)); });
}

}  // extern "C"
