/*
 * Prepares what the image engine takes and stores what it gives back. An operations string comes
 * from a configured value or a file, the caller's pixels are wrapped without a copy, and both go
 * to one page-processing call made under engineMutex. A failed status becomes an exception there,
 * so callers use the result image and the report only after a normal return.
 */
#include "field_harvest/engines/engine_support.h"

#include <cwchar>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include "field_harvest/common/engine_lock.h"
#include "field_harvest/common/image_encoding.h"
#include "field_harvest/common/log_settings.h"
#include "jnx/qpxwrapper/qpx.h"
#include "jnx/utilities/io.h"

namespace tavex::field_harvest::ocr_engine {
namespace {

using jnx::qpxwrapper::native::Qpx;
using jnx::utilities::Io;

// As printf's "%.9g", with "nan" and "inf".
std::wstring confidenceText(float confidence) {
  wchar_t text[32];
  // Nine significant digits tell any two floats apart, so 0.9f shows as 0.899999976; the longest
  // such text is well under 32 characters.
  std::swprintf(text, std::size(text), L"%.9g", static_cast<double>(confidence));
  return text;
}

}  // namespace

std::wstring readTextFile(const std::wstring& path) {
  std::ifstream file(Io::toUTF8(path), std::ios::binary);
  if (!file) return {};
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return file.bad() ? std::wstring() : Io::fromUTF8(bytes);
}

// A set value wins and the file is not opened. The file is read again at each call, and one that
// cannot be read gives the same empty text as no setting at all, which callers have to check.
std::wstring operationsString(const std::wstring& value, const std::wstring& file) {
  if (!value.empty()) return value;
  return file.empty() ? std::wstring() : readTextFile(file);
}

std::vector<std::wstring> fieldListing(const std::vector<OcrField>& fields) {
  std::vector<std::wstring> lines;
  for (const OcrField& field : fields) {
    const OcrRectangle& box = field.rectangle;
    lines.push_back(L"        Name: " + field.label);
    lines.push_back(L"        Value: " + field.value);
    lines.push_back(L"        Rect: " + std::to_wstring(box.left) + L", " +
                    std::to_wstring(box.top) + L", " + std::to_wstring(box.right) + L", " +
                    std::to_wstring(box.bottom));
    lines.push_back(L"        Conf: " + confidenceText(field.confidence));
  }
  return lines;
}

// The result points into the pixels of `image`, so `image` must outlive it.
QpxImage borrowedImage(const image::IImage& image) {
  QpxImage borrowed;
  borrowed.fromBuffer(image.getData(), image.getWidth(), image.getHeight(), image.getStride(),
                      image.getBitsPerPixel(), image.getChannels(), image.getDpiX(),
                      image.getDpiY(), /*copy=*/false);
  return borrowed;
}

std::string processPageLocked(QpxImage& source, const std::wstring& operations, QpxImage& result) {
  const std::string operationsBytes = Io::toUTF8(operations);
  std::string report;
  int status;
  {
    // Held for the engine call alone: the text is converted before it, and the status is checked
    // after the block has released it.
    const std::lock_guard lock(engineMutex);
    status = Qpx::processPage(source, operationsBytes, result, report, Qpx::kDefaultReportSize);
  }
  if (status != 0) throw std::runtime_error(Qpx::error(status));
  return report;
}

void dumpImage(const QpxImage& image, const std::string& fileType, int capacityBytes,
               std::wstring_view fileName) {
  const image::EncodedImage encoded = image::encodeImage(image, fileType, capacityBytes);
  writeDump(fileName, encoded.bytes.get(), static_cast<size_t>(encoded.size));
}

}  // namespace tavex::field_harvest::ocr_engine
