// The main library's way into the image engine. Statuses are 0 or a negative code for `error`.
//
// There are no locks here: while the engine processes one page it refuses another with
// VEQPX_PROCESS_PAGE_BUSY, so callers that may overlap take turns themselves.
#pragma once

#include <string>

#include "jnx/qpxwrapper/qpx_image.h"

namespace tavex::jnx::qpxwrapper::native {

class Qpx {
 public:
  static constexpr int kDefaultReportSize = 0x40000;  // Bytes.

  Qpx() = delete;

  // Starts the engine on the heap. Success is any value that is not negative.
  static int initialize();
  // Does nothing: the engine is linked.
  static int loadLibrary(const std::string& name);

  static const char* error(int status);

  // Whether the engine knows `text`, underscores included, as a token of the operations string.
  static bool isOperationsToken(const std::string& text);

  // Runs an operations string. `report` gets what was written of the report, also after a failure.
  // `result` may be `source`.
  static int processPage(QpxImage& source, const std::string& operations, QpxImage& result,
                         std::string& report, int reportSize = kDefaultReportSize);
  // The same from file to file; the output's type follows its extension.
  static int processPage(const std::string& inputPath, const std::string& operations,
                         const std::string& outputPath, std::string& report);

  // Find and read a cheque's code line and a machine-readable zone. `info` carries the requests in
  // and the results out.
  static int findMicrLine(const QpxImage& image, check_info_type* info);
  static int findMrzLine(const QpxImage& image, mrz_info_type* info);

  // The interchange XML of the machine print in `metadata`, the report of processing `image`.
  static int createZepl(const QpxImage& image, const std::string& metadata,
                        const std::string& imageFileName, std::string& xml);

  // Debugging aids: each replaces a file in the build's DOCSIGHT_DEBUG_FOLDER, if it can.
  static void writeDebug(const std::string& fileName, int value);
  static void writeDebug(const std::string& fileName, const char* text);
};

}  // namespace tavex::jnx::qpxwrapper::native
