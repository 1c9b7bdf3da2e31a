// The debug log of an extraction engine: a file opened for appending, one flushed line per
// event, floating-point numbers fixed with six decimals, wide texts as UTF-8.
//
// A file that cannot be opened leaves the log failed, and every line is dropped without an
// error. A copy of a log starts closed, and so does the target of an assignment.
#pragma once

#include <fstream>
#include <string>

#include "vel/configuration/configuration.h"

namespace tavex::vel::content_analytics::extraction {

class DebugLog {
 public:
  DebugLog() = default;
  DebugLog(const DebugLog&) {}
  DebugLog& operator=(const DebugLog& other);
  ~DebugLog() = default;

  // Closes any file already open, then opens `path`.
  void open(const std::string& path);
  void close();
  bool isOn() const { return m_on; }

  // Writes the parts and a line feed, when the log is on.
  template <class... Parts>
  void line(const Parts&... parts) {
    if (!m_on) return;
    (put(parts), ...);
    m_stream << '\n';
    m_stream.flush();
  }

 private:
  void put(const std::wstring& text);
  void put(const wchar_t* text) { put(std::wstring(text)); }
  template <class Value>
  void put(const Value& value) {
    m_stream << value;
  }

  bool m_on = false;
  std::ofstream m_stream;
};

// Reads section + ".Debug" and, when it is set, opens section + ".DebugFile"; otherwise closes the
// log. Returns the flag.
bool configureDebugLog(const configuration::Configuration& configuration,
                       const std::wstring& section, DebugLog& log);

}  // namespace tavex::vel::content_analytics::extraction
