#include "vel/machine_vision/tracking/preview_frame.h"

#include <algorithm>
#include <vector>

namespace tavex::vel::machine_vision {
namespace {

// ITU-R BT.601, with luminance in the video range.
constexpr uint8_t kBlackLuminance = 16;
constexpr int kNeutralChroma = 128;
constexpr float kLuminanceGain = 1.164f;
constexpr float kRedPerV = 1.596f;
constexpr float kGreenPerV = 0.813f;
constexpr float kGreenPerU = 0.391f;
constexpr float kBluePerU = 2.018f;

// One row of chroma, spread to a value per pixel so that the conversion is a plain vector loop.
struct ChromaRow {
  explicit ChromaRow(int width) : v(width + width % 2), u(v.size()) {}

  void load(const uint8_t* pairs) {
    for (size_t x = 0; x < v.size(); x += 2) {
      v[x] = v[x + 1] = static_cast<float>(pairs[x] - kNeutralChroma);
      u[x] = u[x + 1] = static_cast<float>(pairs[x + 1] - kNeutralChroma);
    }
  }

  std::vector<float> v, u;
};

// Levels stay well within 16 bits, where every processor has a vector minimum and maximum.
uint8_t toByte(float level) {
  const auto whole = static_cast<int16_t>(level);
  return static_cast<uint8_t>(std::min<int16_t>(std::max<int16_t>(whole, 0), 255));
}

void convertRow(const uint8_t* luminance, const ChromaRow& chroma, int width,
                uint8_t* __restrict pixels) {
  const float* v = chroma.v.data();
  const float* u = chroma.u.data();
  for (int x = 0; x < width; ++x, pixels += 4) {
    const uint8_t level = luminance[x];
    const int aboveBlack = std::max(level, kBlackLuminance) - kBlackLuminance;
    const float y = static_cast<float>(aboveBlack) * kLuminanceGain;
    pixels[0] = toByte(y + kBluePerU * u[x]);
    pixels[1] = toByte(y - kGreenPerV * v[x] - kGreenPerU * u[x]);
    pixels[2] = toByte(y + kRedPerV * v[x]);
    pixels[3] = 255;
  }
}

}  // namespace

cv::Mat frameOfPreview(std::span<const uint8_t> bytes, cv::Size size) {
  if (size.empty()) return {};
  const int64_t width = size.width, height = size.height;
  // With an odd width, the last pair of a chroma row reaches one byte past the row.
  if (std::ssize(bytes) < width * (height + (height + 1) / 2) + width % 2) return {};

  cv::Mat frame(size, CV_8UC4);
  ChromaRow chroma(size.width);
  for (int y = 0; y < size.height; ++y) {
    if (y % 2 == 0) chroma.load(&bytes[width * (height + y / 2)]);
    convertRow(&bytes[width * y], chroma, size.width, frame.ptr(y));
  }
  return frame;
}

}  // namespace tavex::vel::machine_vision
