// Lines for the system log, under the library's tag "Tavex". Any thread may log.
#pragma once

#include <locale>
#include <sstream>
#include <string>

namespace tavex::jnx::base::android {

void logDebug(const std::string& line);
void logInfo(const std::string& line);
void logError(const std::string& line);

// Gathers streamed values and logs them, at debug priority, once they end with a line feed.
// An unfinished line is dropped with the object.
class Log {
 public:
  template <class Value>
  Log& operator<<(const Value& value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    m_line += text.str();
    if (m_line.ends_with('\n')) {
      logDebug(m_line);
      m_line.clear();
    }
    return *this;
  }

 private:
  std::string m_line;
};

}  // namespace tavex::jnx::base::android
