#include "engine/core/color_levels.h"

#include <array>

namespace eqpx {
namespace {

constexpr int kRegionMargin = 4;
constexpr int kMinTargetDistance = 128;

struct LevelRange {
  int dark = 256;
  int bright = 0;
};

// Widens `range` to the levels beyond which `percent` of a block's pixels lie in one channel.
void measure_block(ImageView image, const Rect& block, int channel, int percent,
                   LevelRange& range) {
  if (block.empty()) return;
  std::array<int, 256> histogram{};
  for (int y = block.top; y <= block.bottom; ++y) {
    for (int x = block.left; x <= block.right; ++x) ++histogram[image.pixel(x, y)[channel]];
  }
  const int64_t tail = block.area() * percent / 100;
  int64_t darker = 0;
  int64_t brighter = 0;
  for (int level = 0; level < 256; ++level) {
    if ((darker += histogram[level]) > tail) range.dark = std::min(range.dark, level);
    if ((brighter += histogram[255 - level]) > tail) {
      range.bright = std::max(range.bright, 255 - level);
    }
  }
}

// A wide region is measured in roughly square blocks. Its last row and column do not count.
void measure_region(ImageView image, Rect region, int channel, int percent, LevelRange& range) {
  region = region.clipped_to(image.bounds().widened(kRegionMargin, kRegionMargin))
               .widened(kRegionMargin, kRegionMargin)
               .clipped_to(image.bounds());
  if (region.empty()) return;
  const int blocks = region.width() / region.height() + 1;
  const int block_width = region.width() / blocks;
  for (int i = 0; i < blocks; ++i) {
    const int left = region.left + i * block_width;
    const int end = std::min(left + block_width, region.right);
    measure_block(image, {left, region.top, end - 1, region.bottom - 1}, channel, percent, range);
  }
}

void stretch_channel(MutableImageView image, int channel, double gain, double offset) {
  std::array<uint8_t, 256> mapped;
  for (int level = 0; level < 256; ++level) {
    mapped[level] = clamp_to_byte(truncate(level * gain + offset));
  }
  const int bytes = image.row_bytes();
  const int step = image.channels();
  for (int y = 0; y < image.height(); ++y) {
    uint8_t* row = image.row(y);
    for (int i = channel; i < bytes; i += step) row[i] = mapped[row[i]];
  }
}

}  // namespace

Status normalize_color_channels(MutableImageView image, std::span<const Rect> regions,
                                const ChannelStretch& stretch, ChannelGains& gains) {
  const int target_range = stretch.high_target - stretch.low_target;
  if (target_range < kMinTargetDistance) return Status::kImageProcessing;
  const Rect whole = image.bounds();
  if (regions.empty()) regions = {&whole, 1};

  gains = {};
  const int channels = std::min(image.bits() / 8, image.channels());
  std::array<double, 4> gain = {1, 1, 1, 1};
  std::array<double, 4> offset{};
  for (int c = 0; c < channels; ++c) {
    LevelRange range;
    for (const Rect& region : regions) measure_region(image, region, c, stretch.percent, range);
    if (range.dark >= range.bright) continue;
    gain[c] = static_cast<double>(target_range) / (range.bright - range.dark);
    offset[c] = stretch.high_target - range.bright * gain[c];
    gains = {std::min(gains.min, gain[c]), std::max(gains.max, gain[c])};
  }
  if (gains.max >= stretch.gain_limit) return Status::kOk;
  for (int c = 0; c < channels; ++c) stretch_channel(image, c, gain[c], offset[c]);
  return Status::kOk;
}

Image image_apply_color_lut(std::span<const uint8_t, kColorLutSize> table, ImageView source) {
  Image result = make_image(source.format().as_gray());
  const int width = source.width();
  const int step = source.channels();
  const int next = step > 1;  // A gray pixel stands for all three channels.
  for (int y = 0; y < source.height(); ++y) {
    const uint8_t* in = source.row(y);
    uint8_t* out = result.row(y);
    for (int x = 0; x < width; ++x, in += step) {
      out[x] = table[color_lut_index(in[2 * next], in[next], in[0])];
    }
  }
  return result;
}

}  // namespace eqpx
