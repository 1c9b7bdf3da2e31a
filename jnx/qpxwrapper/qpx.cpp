/*
 * Runs the engine on QpxImage objects and turns its C text buffers into strings. The version of
 * processPage that takes paths loads the source, calls the in-memory version and saves the result.
 * Statuses go back to the caller, who can have error put them into words. Text buffers are
 * allocated without exceptions, so that a lack of memory also comes back as a status.
 */
#include "jnx/qpxwrapper/qpx.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <memory>
#include <new>

namespace tavex::jnx::qpxwrapper::native {
namespace {

constexpr int kOutputQuality = 90;
constexpr size_t kXmlBytesPerReportByte = 10;

struct Message {
  int status;
  const char* text;
};

#define ENGINE_MESSAGE(name, value) {name, "QPX error: " #name},
// The search runs from the top, so the wrapper's own messages come before those that EQPX_STATUSES
// generates, one for each engine status.
constexpr Message kMessages[] = {
    {kDllHandlingFailed, "QPX wrapper error: Windows DLL Handling failed."},
    {kNoContext, "QPX wrapper error: Could not create context."},
    {kEmptyUiImage, "QPX wrapper error: UIImage is empty."},
    {kAllocationFailed, "QPX wrapper error: Failed to allocate memory."},
    {kUnsupportedBitmapFormat,
     "QPX wrapper error: Android bitmap format not supported (must be RGBA)."},
    {kBitmapInaccessible, "QPX wrapper error: Android bitmap info problems"},
    EQPX_STATUSES(ENGINE_MESSAGE)};
#undef ENGINE_MESSAGE

// Statuses of the engine that hosts know by no name.
constexpr int kUnnamed[] = {VEQPX_NO_INTERSECTION, VEQPX_PRE_CROP_ALLOC_ERROR,
                            VEQPX_NOT_INITIALIZED};

// An empty C string with room for `bytes`; null without memory. The rest is left untouched, so
// that only the pages that the engine writes cost anything.
std::unique_ptr<char[]> newTextBuffer(int bytes) {
  // The size must be at least 1, since the first byte is written at once. That byte keeps the
  // buffer a valid string even if the engine writes nothing.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[bytes]);
  if (buffer) buffer[0] = '\0';
  return buffer;
}

}  // namespace

int Qpx::initialize() { return Wrap_EQPX_Init({.pool_size = 0, .pool_address = nullptr}, ""); }

int Qpx::loadLibrary(const std::string& name) { return Wrap_EQPX_LoadLibrary(name.c_str()); }

const char* Qpx::error(int status) {
  const Message* message = std::ranges::find(kMessages, status, &Message::status);
  // A status in kUnnamed gets the unknown text even when the table has an entry for it. Both texts
  // are literals, so the caller must not free them.
  const bool known = message != std::end(kMessages) && std::ranges::count(kUnnamed, status) == 0;
  return known ? message->text : "Unknown QPX error";
}

bool Qpx::isOperationsToken(const std::string& text) {
  return EQPX_IsOperationsToken(text.c_str()) != 0;
}

int Qpx::processPage(QpxImage& source, const std::string& operations, QpxImage& result,
                     std::string& report, int reportSize) {
  // A negative size gives no buffer and ends in the memory status with report unchanged. A small
  // size, even 0, still gets the default room, while the engine is told the size asked for.
  const auto buffer =
      reportSize < 0 ? nullptr : newTextBuffer(std::max(reportSize, kDefaultReportSize));
  if (!buffer) return EQPX_IP_MEMORY_ALLOC_ERROR;
  const int status = result.receive(source, [&](eqpx_image_type* output) {
    return Wrap_EQPX_ProcessPage(operations.c_str(), buffer.get(), reportSize, source.Image(),
                                 output, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
  // Copied whatever the status, so a failed call also replaces the caller's earlier report.
  report = buffer.get();
  return status;
}

int Qpx::processPage(const std::string& inputPath, const std::string& operations,
                     const std::string& outputPath, std::string& report) {
  QpxImage source;
  QpxImage result;
  source.fromFile(inputPath);  // The engine reports an image that stays empty.
  const int status = processPage(source, operations, result, report);
  // A failed page writes no file; after a successful one, the status of saving becomes the result.
  return status == EQPX_IP_SUCCESS ? result.toFile(outputPath, kOutputQuality) : status;
}

int Qpx::findMicrLine(const QpxImage& image, check_info_type* info) {
  return Wrap_EQPX_GetCheckInfo(*image.Image(), info);
}

int Qpx::findMrzLine(const QpxImage& image, mrz_info_type* info) {
  return Wrap_EQPX_GetMRZInfo(*image.Image(), info);
}

int Qpx::createZepl(const QpxImage& image, const std::string& metadata,
                    const std::string& imageFileName, std::string& xml) {
  // Empty metadata would ask for a buffer of 0 bytes, which newTextBuffer cannot terminate.
  if (metadata.empty()) return EQPX_IP_MEMORY_ALLOC_ERROR;
  // Metadata of 1,000 bytes gets room for 10,000. The cap at INT_MAX is there because the engine
  // takes the size as an int.
  int size = static_cast<int>(std::min<size_t>(kXmlBytesPerReportByte * metadata.size(), INT_MAX));
  const auto buffer = newTextBuffer(size);
  if (!buffer) return kAllocationFailed;
  const int status = Wrap_EQPX_CreateZEPL(buffer.get(), &size, nullptr, imageFileName.c_str(),
                                          *image.Image(), metadata.c_str(), /*reserved=*/0,
                                          /*machinePrint=*/1, /*handPrint=*/0);
  xml = buffer.get();
  return status;
}

void Qpx::writeDebug(const std::string& fileName, int value) {
  writeDebug(fileName, std::to_string(value).c_str());
}

void Qpx::writeDebug(const std::string& fileName, const char* text) {
  // Opening truncates the file, so it holds only the latest value. Null is replaced by a word
  // because streaming a null char pointer is undefined.
  std::ofstream(DOCSIGHT_DEBUG_FOLDER + fileName, std::ios::binary)
      << (text != nullptr ? text : "NULL");
}

}  // namespace tavex::jnx::qpxwrapper::native
