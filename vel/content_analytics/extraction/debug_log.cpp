#include "vel/content_analytics/extraction/debug_log.h"

#include <ios>

#include "jnx/utilities/io.h"

namespace tavex::vel::content_analytics::extraction {

DebugLog& DebugLog::operator=(const DebugLog& other) {
  if (this != &other) close();
  return *this;
}

void DebugLog::open(const std::string& path) {
  close();
  m_stream.clear();
  m_stream.open(path, std::ios::out | std::ios::app);
  m_stream.setf(std::ios::fixed, std::ios::floatfield);
  m_stream.precision(6);
  m_on = true;
}

void DebugLog::close() {
  if (m_stream.is_open()) m_stream.close();
  m_on = false;
}

bool configureDebugLog(const configuration::Configuration& configuration,
                       const std::wstring& section, DebugLog& log) {
  if (!configuration.getBoolValue(section + L".Debug")) {
    log.close();
    return false;
  }
  log.open(configuration.getStringValue(section + L".DebugFile"));
  return true;
}

void DebugLog::put(const std::wstring& text) { m_stream << jnx::utilities::Io::toUTF8(text); }

}  // namespace tavex::vel::content_analytics::extraction
