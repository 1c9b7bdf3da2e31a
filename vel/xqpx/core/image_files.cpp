/*
 * Loads and saves pictures by way of a temporary engine image; the wide-string forms narrow the
 * path and call the others. Loading notes in the image's record whether the file had 1 bit per
 * pixel, and saving reads that mark to decide how a TIFF is written.
 */
#include "vel/xqpx/core/image_files.h"

#include <algorithm>
#include <cctype>

#include <opencv2/imgproc.hpp>

#include "jnx/qpxwrapper/qpx_image.h"

namespace tavex::vel::xqpx {
namespace {

using EngineImage = jnx::qpxwrapper::native::QpxImage;

constexpr int kJpegQuality = 90;
constexpr double kBinaryThreshold = 128;  // values above it are white

std::string narrowed(const std::wstring& path) {
  std::string bytes(path.size(), '\0');
  // Higher bits are dropped, so the character 0x0141 becomes the byte 0x41.
  std::transform(path.begin(), path.end(), bytes.begin(),
                 [](wchar_t unit) { return static_cast<char>(unit & 0xFF); });
  return bytes;
}

bool endsWithNoCase(const std::string& text, const std::string& ending) {
  // The length is tested first because the start of the comparison would otherwise lie before the
  // beginning of the text.
  return text.size() >= ending.size() &&
         std::equal(ending.begin(), ending.end(), text.end() - ending.size(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

bool isTiffPath(const std::string& path) {
  return endsWithNoCase(path, ".tif") || endsWithNoCase(path, ".tiff");
}

}  // namespace

QpxImage loadFromFile(const std::string& path) {
  EngineImage file;
  // An unreadable file leaves the engine image empty, which gives an empty image.
  (void)file.fromFile(path);
  QpxImage image;
  cv::Mat pixels;
  // The pixels are copied because `file` is destroyed on return. If the conversion fails, the
  // matrix stays empty.
  if (file.toMat(pixels, true) == 0) image.detail().mat = pixels;
  image.xDpi(file.getDPI());
  image.yDpi(file.getDPI());
  image.detail().binary = file.getBitDepth() == 1;
  return image;
}

QpxImage loadFromFile(const std::wstring& path) { return loadFromFile(narrowed(path)); }

bool saveToFile(const QpxImage& image, const std::string& path) {
  const cv::Mat& pixels = image.detail().mat;
  // A binary image saved as PNG, or a grey one that was not marked binary, is passed on without
  // thresholding.
  const bool asBinary = isTiffPath(path) && pixels.channels() == 1 && image.detail().binary;
  cv::Mat written;
  if (asBinary) {
    // The result goes to a separate matrix, leaving the caller's pixels unchanged: 128 becomes 0
    // and 129 becomes 255.
    cv::threshold(pixels, written, kBinaryThreshold, 255, cv::THRESH_BINARY);
  } else {
    written = pixels;
  }
  EngineImage file;
  if (file.fromMat(written, true, asBinary, image.xDpi()) != 0) return false;
  return file.toFile(path, kJpegQuality) == 0;
}

bool saveToFile(const QpxImage& image, const std::wstring& path) {
  return saveToFile(image, narrowed(path));
}

}  // namespace tavex::vel::xqpx
