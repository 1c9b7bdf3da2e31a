/*
 * Converts text between Java strings, UTF-8 and wide strings, raises Java exceptions from C++, and
 * writes strings to the debug log as hex. Text bound for Java is first split into UTF-16 units,
 * one to a wchar_t, and then narrowed to jchar. Text from Java is read through helpers that turn a
 * null string into a std::runtime_error. The functions share no state, so they can be called in
 * any order.
 */
#include "natives/support/jni_base.h"

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "jnx/utilities/io.h"
#include "jnx/utilities/log.h"
#include "natives/support/guard.h"

namespace {

using tavex::jnx::base::android::logDebug;
using tavex::jnx::utilities::Io;

// Decoded here because the virtual machine aborts on anything but modified UTF-8.
std::wstring utf16UnitsOf(const std::string& bytes) {
  constexpr uint32_t kFirstSupplementary = 0x10000;
  constexpr uint32_t kLastCodePoint = 0x10FFFF;
  std::wstring units;
  units.reserve(bytes.size());
  for (const uint32_t code : Io::fromUTF8(bytes)) {
    if (code < kFirstSupplementary) {
      units += static_cast<wchar_t>(code);
    } else if (code <= kLastCodePoint) {
      // U+1F600, for example, leaves 0xF600 after the subtraction, which gives 0xD83D here and
      // 0xDE00 below. The low half needs no subtraction, because 0x10000 has no bits among the
      // lowest ten.
      units += static_cast<wchar_t>(0xD800 + ((code - kFirstSupplementary) >> 10));
      units += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
      units += L'\uFFFD';
    }
  }
  return units;
}

jsize lengthOf(JNIEnv* env, jstring text) {
  if (text == nullptr) throw std::runtime_error("The string is null.");
  return env->GetStringLength(text);
}

std::vector<jchar> unitsOf(JNIEnv* env, jstring text) {
  std::vector<jchar> units(lengthOf(env, text));
  // An empty vector may have a null data(), so an empty string skips the call.
  if (!units.empty()) env->GetStringRegion(text, 0, static_cast<jsize>(units.size()), units.data());
  return units;
}

template <class Units>
void logUnits(const std::string& kind, const Units& units) {
  std::string digits;
  // The unit's own size sets the width: 'A' prints as 41 from a string and as 0041 from a Java
  // string.
  for (const auto unit : units) digits += ' ' + toHex(&unit, sizeof unit);
  logDebug(kind + " of length " + std::to_string(units.size()) + ": <" + digits + ">");
}

}  // namespace

int tavex::jnx::base::throwJavaException(JNIEnv* env, const char* message) {
  // Without memory for the safe form of the message, Java still learns of the failure.
  std::string modifiedUtf8;
  try {
    // Splitting into UTF-16 units first is what yields modified UTF-8, where a character above
    // U+FFFF is written as two three-byte halves.
    modifiedUtf8 = Io::toUTF8(utf16UnitsOf(message));
  } catch (const std::bad_alloc&) {
  }
  jclass type = env->FindClass("java/lang/RuntimeException");
  if (type == nullptr) {
    // The failed lookup left its own exception pending, and FindClass must not be called again
    // until that is cleared.
    env->ExceptionClear();
    type = env->FindClass("java/lang/NullPointerException");
  }
  return type != nullptr ? env->ThrowNew(type, modifiedUtf8.c_str()) : JNI_ERR;
}

jstring utf8_string_to_jstring(JNIEnv* env, const std::string& text) {
  return wstring_to_jstring(env, utf16UnitsOf(text));
}

// Each wchar_t must already hold a single UTF-16 unit, since it is narrowed to a jchar.
jstring wstring_to_jstring(JNIEnv* env, const std::wstring& text) {
  // With the terminator, so that even an empty text has an address.
  const std::vector<jchar> units(text.c_str(), text.c_str() + text.size() + 1);
  return tavex::natives::checked(env,
                                 env->NewString(units.data(), static_cast<jsize>(text.size())));
}

std::string jstring_to_utf8_string(JNIEnv* env, jstring text) {
  const jsize length = lengthOf(env, text);
  // Sized in bytes, while the copy below counts UTF-16 units: "é" has length 1 but needs 2 bytes.
  std::string bytes(env->GetStringUTFLength(text), '\0');
  env->GetStringUTFRegion(text, 0, length, bytes.data());
  return bytes;
}

std::wstring jstring_to_wstring(JNIEnv* env, jstring text) {
  const std::vector<jchar> units = unitsOf(env, text);
  return {units.begin(), units.end()};
}

// Wall-clock time, so it can jump when the clock is set.
double now_ms() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::milli>(sinceEpoch).count();
}

// Runs from the last byte to the first, so a little-endian number reads naturally: the bytes 34 12
// give "1234".
std::string toHex(const void* bytes, size_t count) {
  constexpr const char* kDigits = "0123456789abcdef";
  std::string digits;
  digits.reserve(2 * count);
  while (count > 0) {
    const uint8_t byte = static_cast<const uint8_t*>(bytes)[--count];
    digits += {kDigits[byte >> 4], kDigits[byte & 0xF]};
  }
  return digits;
}

void logJstring(JNIEnv* env, jstring text) { logUnits("Jstring", unitsOf(env, text)); }

void logWstring(JNIEnv*, const std::wstring& text) { logUnits("wstring", text); }

void logString(JNIEnv*, const std::string& text) { logUnits("string", text); }

void logStringNormal(JNIEnv*, const std::string& text) {
  logDebug("String of length " + std::to_string(text.size()) + ": <<" + text + ">>");
}
