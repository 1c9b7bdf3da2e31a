#include "field_harvest/common/log_settings.h"

namespace tavex::field_harvest {

std::shared_ptr<logging::ITimestampLogger> timestampLogger;
std::shared_ptr<logging::DataDumper> dataDumper = std::make_shared<logging::DataDumper>();
std::wstring logFilePath;
std::wstring dumpDirectory;
bool logEnabled = false;
bool eqpxDumpEnabled = false;
bool tesseractDumpEnabled = false;
bool zeplDumpEnabled = false;

bool loggingOn() { return logEnabled && timestampLogger; }

void logLine(const std::wstring& message) {
  const std::shared_ptr<logging::ITimestampLogger> logger = timestampLogger;
  if (logEnabled && logger) logger->log(message);
}

bool dumpsWanted(bool kindEnabled) { return kindEnabled && !dumpDirectory.empty() && dataDumper; }

void writeDump(std::wstring_view fileName, const void* data, size_t size) {
  const std::shared_ptr<logging::DataDumper> dumper = dataDumper;
  if (dumper) dumper->dump(data, size, dumpDirectory + L"/" + std::wstring(fileName));
}

}  // namespace tavex::field_harvest
