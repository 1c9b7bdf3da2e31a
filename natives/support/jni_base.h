// What every native needs of Java: strings in both directions and raising an exception.
// The kit's other libraries link against these very names.
//
// The wide conversions map one UTF-16 unit to one wide character, without joining or making
// surrogate pairs. A null Java string throws std::runtime_error.
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>

namespace tavex::jnx::base {

// Raises a RuntimeException and returns JNI's status. The caller returns to Java at once.
int throwJavaException(JNIEnv* env, const char* message);

}  // namespace tavex::jnx::base

// Takes plain as well as JNI's modified UTF-8; bytes that are neither arrive as U+0080.
jstring utf8_string_to_jstring(JNIEnv* env, const std::string& text);
jstring wstring_to_jstring(JNIEnv* env, const std::wstring& text);
// Gives modified UTF-8.
std::string jstring_to_utf8_string(JNIEnv* env, jstring text);
std::wstring jstring_to_wstring(JNIEnv* env, jstring text);

// The wall clock, in milliseconds since the epoch.
double now_ms();

// The last byte comes first, so that a number in memory reads as its value.
std::string toHex(const void* bytes, size_t count);

// Debugging aids: each logs a text's length and its units in hexadecimal, the last one as it is.
void logJstring(JNIEnv* env, jstring text);
void logWstring(JNIEnv* env, const std::wstring& text);
void logString(JNIEnv* env, const std::string& text);
void logStringNormal(JNIEnv* env, const std::string& text);
