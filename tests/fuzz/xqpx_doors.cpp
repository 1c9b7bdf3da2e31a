// The detection library's door: a camera preview frame in NV21 order. The first four bytes give
// its width and its height, each as two bytes, low byte first; the frame follows.
#include <opencv2/core.hpp>

#include "tests/fuzz/door.h"
#include "vel/xqpx/InputOutput/conversion.h"
#include "vel/xqpx/core/error.h"

namespace test_support {
namespace {

using namespace tavex::vel;

constexpr size_t kSizeBytes = 4;

int sizeAt(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// The library refuses by its own exception and the short frame's; OpenCV refuses odd sizes.
bool readFrame(const std::string& bytes) {
  if (bytes.size() < kSizeBytes) return false;
  const int width = sizeAt(bytes, 0), height = sizeAt(bytes, 2);
  const auto* frame = reinterpret_cast<const uint8_t*>(bytes.data()) + kSizeBytes;
  try {
    const xqpx::QpxImage image =
        xqpx::convertFromNv21({frame, bytes.size() - kSizeBytes}, width, height);
    if (image.width() != width || image.height() != height || image.channels() != 3) std::abort();
    return true;
  } catch (const std::runtime_error&) {
    return false;
  } catch (const core::Exception&) {
    return false;
  } catch (const cv::Exception&) {
    return false;
  }
}

std::string frameOf(int width, int height) {
  std::string bytes{static_cast<char>(width), static_cast<char>(width >> 8),
                    static_cast<char>(height), static_cast<char>(height >> 8)};
  for (int at = 0; at < width * (height + height / 2); ++at) {
    bytes += static_cast<char>(at * 37);
  }
  return bytes;
}

Inputs frameSeeds() { return {frameOf(2, 2), frameOf(6, 4), frameOf(16, 12)}; }

}  // namespace

std::vector<Door> all_doors() { return {{"nv21", readFrame, frameSeeds}}; }

}  // namespace test_support
