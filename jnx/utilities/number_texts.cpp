// Numbers to and from text, the same under any locale: a Java host sets the user's at start-up.

#include <locale.h>

#include <cstdio>
#include <cstdlib>

#include "jnx/utilities/io.h"

namespace tavex::jnx::utilities {
namespace {

constexpr int kMostDecimals = 9;

// Puts the calling thread, and no other, in the "C" locale while it lives.
class ClassicLocale {
 public:
  // The locale object is made once, on first use, and shared by all later instances. uselocale()
  // returns what the thread had before, for the destructor to put back.
  ClassicLocale() {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
    m_previous = uselocale(classic);
  }
  // A copy would restore the previous locale a second time, perhaps in the midst of other work.
  ClassicLocale(const ClassicLocale&) = delete;
  ClassicLocale& operator=(const ClassicLocale&) = delete;
  ~ClassicLocale() { uselocale(m_previous); }

 private:
  locale_t m_previous;
};

}  // namespace

// The pattern must take exactly one double. Longer output is cut to 1023 characters and a zero; an
// encoding error gives an empty text.
std::string Io::format(double value, const std::string& pattern) {
  const ClassicLocale locale;
  char text[1024];
  return std::snprintf(text, sizeof text, pattern.c_str(), value) < 0 ? "" : text;
}

std::string Io::format(float value, const std::string& pattern) {
  return format(static_cast<double>(value), pattern);
}

std::wstring Io::format(double value, const std::wstring& pattern) {
  return fromUTF8(format(value, toUTF8(pattern)));
}

std::wstring Io::format(float value, const std::wstring& pattern) {
  return format(static_cast<double>(value), pattern);
}

std::string Io::format(int value) { return std::to_string(value); }

// Rounds to `decimals` places, then cuts to `kept` places if only zeros stand beyond them. With 3
// decimals and 1 kept, 2.5 becomes "2.500" and then "2.5", while "2.125" stays whole. With 0 kept
// the point goes too: "3.000" becomes "3".
std::wstring Io::format(double value, int decimals, int kept) {
  if (decimals < 0 || decimals > kMostDecimals) decimals = kMostDecimals;
  std::wstring text = format(value, L"%." + std::to_wstring(decimals) + L"f");
  const size_t point = text.find(L'.');
  const size_t lastSignificant = text.find_last_not_of(L"0.");
  if (point == text.npos || lastSignificant == text.npos || kept < 0 || kept >= decimals) {
    return text;
  }
  if (lastSignificant <= point + kept) text.resize(kept == 0 ? point : point + 1 + kept);
  return text;
}

// Characters after the number are ignored, so "12px" gives 12; a text that starts with no number
// gives 0.
int Io::parseInt(const std::string& text) {
  const ClassicLocale locale;
  return static_cast<int>(std::strtoll(text.c_str(), nullptr, 10));
}

double Io::parseDouble(const std::string& text) {
  const ClassicLocale locale;
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace tavex::jnx::utilities
