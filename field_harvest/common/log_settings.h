// The process-wide log and dump settings, which Java changes between recognitions, and the rules
// by which every part of the front end logs and dumps.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "field_harvest/common/logging.h"

namespace tavex::field_harvest {

extern std::shared_ptr<logging::ITimestampLogger> timestampLogger;  // Empty at load.
extern std::shared_ptr<logging::DataDumper> dataDumper;             // One dumper from load on.
extern std::wstring logFilePath;
extern std::wstring dumpDirectory;
extern bool logEnabled;
extern bool eqpxDumpEnabled;
extern bool tesseractDumpEnabled;
extern bool zeplDumpEnabled;

// Whether a line would be logged now. Callers build no message unless it is.
bool loggingOn();
// Logs through a share of the installed logger, which lives until the line is written.
void logLine(const std::wstring& message);

template <class BuildMessage>
void logLazily(BuildMessage&& buildMessage) {
  if (loggingOn()) logLine(buildMessage());
}

// Whether a dump of a kind with that switch would be written now.
bool dumpsWanted(bool kindEnabled);
// Writes the dump file `fileName` of the dump directory, which nothing creates.
void writeDump(std::wstring_view fileName, const void* data, size_t size);

}  // namespace tavex::field_harvest
