// The natives of com.tavex.mobile.fieldharvest.LogConfig: the process's log and dump settings.
#include <jni.h>

#include "field_harvest/common/log_settings.h"
#include "field_harvest/jni/java_bridge.h"
#include "natives/support/guard.h"

using namespace tavex::field_harvest;
using tavex::natives::guarded;

namespace {

// A switch as Java reads and sets it.
jboolean get(bool value) { return value ? JNI_TRUE : JNI_FALSE; }
void set(bool& value, jboolean flag) { value = flag == JNI_TRUE; }

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_tavex_mobile_fieldharvest_LogConfig_isLogEnabled(JNIEnv*,
                                                                                     jclass) {
  return get(logEnabled);
}

// Turning logging off keeps the logger for the next time it is turned on.
JNIEXPORT void JNICALL Java_com_tavex_mobile_fieldharvest_LogConfig_setLogEnabled(JNIEnv* env,
                                                                                  jclass,
                                                                                  jboolean flag) {
  guarded(env, [&] {
    set(logEnabled, flag);
    if (logEnabled && !timestampLogger) timestampLogger = std::make_shared<logging::StdoutLogger>();
  });
}

JNIEXPORT jstring JNICALL Java_com_tavex_mobile_fieldharvest_LogConfig_getLogFile(JNIEnv* env,
                                                                                  jclass) {
  return guarded(env, [&] { return toJavaString(currentEnv(env), logFilePath); });
}

// A path installs a file logger, the empty one the Android log; logging stays on or off.
JNIEXPORT void JNICALL Java_com_tavex_mobile_fieldharvest_LogConfig_setLogFile(JNIEnv* env, jclass,
                                                                               jstring path) {
  guarded(env, [&] {
    logFilePath = toWString(currentEnv(env), path);
    if (logFilePath.empty()) {
      timestampLogger = std::make_shared<logging::StdoutLogger>();
    } else {
      timestampLogger = std::make_shared<logging::FileLogger>(logFilePath);
    }
  });
}

JNIEXPORT jstring JNICALL Java_com_tavex_mobile_fieldharvest_LogConfig_getDumpDir(JNIEnv* env,
                                                                                  jclass) {
  return guarded(env, [&] { return toJavaString(currentEnv(env), dumpDirectory); });
}

JNIEXPORT void JNICALL Java_com_tavex_mobile_fieldharvest_LogConfig_setDumpDir(JNIEnv* env, jclass,
                                                                               jstring path) {
  guarded(env, [&] { dumpDirectory = toWString(currentEnv(env), path); });
}

JNIEXPORT jboolean JNICALL Java_com_tavex_mobile_fieldharvest_LogConfig_isEqpxDumpEnabled(JNIEnv*,
                                                                                          jclass) {
  return get(eqpxDumpEnabled);
}

JNIEXPORT void JNICALL
Java_com_tavex_mobile_fieldharvest_LogConfig_setEqpxDumpEnabled(JNIEnv*, jclass, jboolean flag) {
  set(eqpxDumpEnabled, flag);
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_mobile_fieldharvest_LogConfig_isTesseractDumpEnabled(JNIEnv*, jclass) {
  return get(tesseractDumpEnabled);
}

JNIEXPORT void JNICALL Java_com_tavex_mobile_fieldharvest_LogConfig_setTesseractDumpEnabled(
    JNIEnv*, jclass, jboolean flag) {
  set(tesseractDumpEnabled, flag);
}

JNIEXPORT jboolean JNICALL Java_com_tavex_mobile_fieldharvest_LogConfig_isZeplDumpEnabled(JNIEnv*,
                                                                                          jclass) {
  return get(zeplDumpEnabled);
}

JNIEXPORT void JNICALL
Java_com_tavex_mobile_fieldharvest_LogConfig_setZeplDumpEnabled(JNIEnv*, jclass, jboolean flag) {
  set(zeplDumpEnabled, flag);
}

}  // extern "C"
