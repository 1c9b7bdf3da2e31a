// An image's exchange with image files.

#include <fstream>
#include <stdexcept>
#include <string_view>

#include "jnx/qpxwrapper/qpx_image.h"
#include "jnx/utilities/io.h"
#include "jnx/utilities/letters.h"

namespace tavex::jnx::qpxwrapper::native {
namespace {

using utilities::Io;

constexpr int kBestQuality = 100;

constexpr std::pair<std::wstring_view, int> kFileTypes[] = {
    {L"tiff", EQPX_FILE_TIFF},
    {L"tif", EQPX_FILE_TIFF},
    {L"bmp", EQPX_FILE_BMP},
    {L"png", EQPX_FILE_PNG},
};

bool isPng(const std::string& path) {
  char signature[4] = {};
  std::ifstream(path, std::ios::binary).read(signature, sizeof signature);
  return std::string_view(signature, sizeof signature) == "\x89PNG";
}

}  // namespace

void QpxImage::makeOpaque() {
  for (int y = 0; y < m_image.height; ++y) {
    for (int x = 0; x < m_image.width; ++x) m_image.rows[y][4 * x + 3] = 255;
  }
}

int QpxImage::fromFile(const std::string& path) {
  release();
  int pageCount = 0;
  const int status = Wrap_EQPX_ReadImageFromFile(path.c_str(), &m_image, nullptr, 0, 0, &pageCount);
  if (status < 0) {
    release();
    return status;
  }
  setNeedsRelease();
  // Only the PNG reader gives the fourth byte a meaning, yet a bitmap shows it as alpha.
  if (m_image.channels == 4 && !isPng(path)) makeOpaque();
  return status;
}

int QpxImage::fromFile(const std::wstring& path) { return fromFile(Io::toUTF8(path)); }

int QpxImage::toFileType(std::string extension) {
  const std::wstring lowered = utilities::toLower(Io::fromUTF8(extension));
  for (const auto& [known, type] : kFileTypes) {
    if (lowered == known) return type;
  }
  return EQPX_FILE_JPEG;
}

int QpxImage::toFile(const std::string& path, int quality) const {
  if (quality < 1 || quality > kBestQuality) {
    throw std::runtime_error("QpxWrapper::toFile(): Bad quality value");
  }
  const size_t point = path.rfind('.');
  const int type = toFileType(point == path.npos ? "" : path.substr(point + 1));
  return Wrap_EQPX_WriteImageToFile(path.c_str(), type, quality, nullptr, m_image);
}

int QpxImage::toFile(const std::wstring& path, int quality) const {
  return toFile(Io::toUTF8(path), quality);
}

int QpxImage::toFileBuffer(unsigned char** buffer, int* size, const std::string& extension) const {
  *buffer = *size < 0 ? nullptr : static_cast<unsigned char*>(std::malloc(*size));
  if (*buffer == nullptr) return kAllocationFailed;
  return Wrap_EQPX_WriteImageToBuffer(*buffer, size, toFileType(extension), kBestQuality, nullptr,
                                      m_image);
}

}  // namespace tavex::jnx::qpxwrapper::native
