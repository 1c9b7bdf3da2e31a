// Stateless helpers for text and files: UTF-8, base64, the scrambler, number texts and paths.
// All of them may run on any thread, and none depends on the process's locale.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavex::jnx::utilities {

class Io {
 public:
  Io() = delete;

  // Neither conversion fails. Surrogates and values beyond Unicode pass as they are.
  static std::string toUTF8(const std::wstring& text);
  // Stops at the first zero byte. A byte that begins no sequence becomes U+0080.
  static std::wstring fromUTF8(const std::string& bytes);

  // Lines hold 75 characters.
  static std::string base64_encode(const char* bytes, size_t length);
  // Skips line feeds and stops, without an error, at any other character outside the alphabet.
  static std::string base64_decode(const char* text, size_t length);
  static void base64_decode(const char* text, size_t length, std::vector<char>& bytes);

  // Scrambles with the build setting DOCSIGHT_SCRAMBLE_KEY, into base64. This keeps stored values
  // from a casual reader; it is no cipher.
  static std::string encrypt(const char* bytes, size_t length);
  static std::string encrypt(const std::string& bytes);
  static std::string decrypt(const char* text, size_t length);
  static std::string decrypt(const std::string& text);

  // `pattern` is a printf format with one floating-point conversion. At most 1023 characters.
  static std::string format(float value, const std::string& pattern);
  static std::string format(double value, const std::string& pattern);
  static std::wstring format(float value, const std::wstring& pattern);
  static std::wstring format(double value, const std::wstring& pattern);
  static std::string format(int value);
  // Fixed point with `decimals` (0 to 9, else 9), cut back to `kept` when only zeros are lost.
  static std::wstring format(double value, int decimals, int kept);

  // The leading number of a text, as atoi and atof read it in the "C" locale; 0 without one.
  static int parseInt(const std::string& text);
  static double parseDouble(const std::string& text);

  // Throws std::runtime_error when the file cannot be read. Wide paths are opened as UTF-8.
  static std::string readWholeTextFile(const std::string& path);
  static std::string readWholeTextFile(const std::wstring& path);

  // "b" for "/a/b/c.txt". Throws std::out_of_range for a path without "/" or "\".
  static std::wstring getLastDirectoryName(const std::wstring& path);

  // Whether the text is not empty and holds only ASCII letters, digits and "_".
  static bool isAlnumOrUnderscore(const std::string& text);

  // Not available on this platform: these always throw std::runtime_error.
  static void getFiles(const std::string&, const std::string&, bool, bool);
  static void getFiles(const std::wstring&, const std::wstring&, bool, bool);
  static void removeFile(const std::string& path);
  static void removeFile(const std::wstring& path);
};

// Decodes the character at `*cursor`, in a zero-terminated text, and moves the cursor past it.
wchar_t fromUTF8_internal_char(const char** cursor);
// Appends the bytes of one character.
void toUTF8_internal_char(wchar_t character, std::string& bytes);
std::wstring fromUTF8_internal(const std::string& bytes);
std::string toUTF8_internal(const std::wstring& text);

// The library's millisecond stopwatch, which is inert on this platform.
class MsecTimer {
 public:
  void reset() {}
  int elapsed() const { return 0; }
};

}  // namespace tavex::jnx::utilities
