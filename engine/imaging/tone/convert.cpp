/*
 * Converts between 1-bit, gray and colour pixels, inverts images, and splits and merges colour
 * planes. Most conversions go through row_to_gray, which brings a row of any depth to one byte per
 * pixel: the gray conversions keep that row, the expansions repeat it over the channels, and
 * thresholding packs it into bits. Colour rows are weighed in weigh_pixels, which picks a mix and
 * lets mix_pixels run it over the row. The weights must not sum to zero by then, which the public
 * functions see to beforehand.
 */
#include "engine/imaging/tone/convert.h"

#include <cstring>
#include <utility>

#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

using imaging::has_byte_pixels;
using imaging::with_channels;

bool same_resolution(const ImageBase& a, const ImageBase& b) {
  return a.x_dpi() == b.x_dpi() && a.y_dpi() == b.y_dpi();
}

// The mix gets bytes 0, 1 and 2 of each pixel, as blue, green and red. A fourth byte is stepped
// over.
template <int kChannels, class Mix>
void mix_each(const uint8_t* __restrict in, std::span<uint8_t> gray, Mix mix) {
  uint8_t* __restrict out = gray.data();
  for (size_t x = 0; x < gray.size(); ++x) {
    const uint8_t* pixel = in + x * kChannels;
    out[x] = static_cast<uint8_t>(mix(pixel[0], pixel[1], pixel[2]));
  }
}

// Pixels of four bytes vectorise everywhere and those of three do not, so the latter are widened
// first. That reads a byte ahead, which keeps the last pixel out of it.
template <int kChannels, class Mix>
void mix_pixels(const uint8_t* in, std::span<uint8_t> gray, Mix mix) {
  constexpr size_t kBatch = 128;
  // Runs only while more than a batch is left, so 300 pixels make two batches and leave 44 to the
  // plain call below. A row of exactly 128 gets no batch, since widening its last pixel would read
  // past the row. With four channels the loop is skipped.
  for (; kChannels == 3 && gray.size() > kBatch; in += 3 * kBatch, gray = gray.subspan(kBatch)) {
    std::array<uint8_t, 4 * kBatch> widened;
#pragma GCC unroll 8
    // The fourth byte copied is the first of the next pixel, which mix_each<4> ignores.
    for (size_t x = 0; x < kBatch; ++x) std::memcpy(&widened[4 * x], in + 3 * x, 4);
    mix_each<4>(widened.data(), gray.first(kBatch), mix);
  }
  mix_each<kChannels>(in, gray, mix);
}

template <int kBlue, int kGreen, int kRed>
constexpr auto kFixedMix = [](uint8_t blue, uint8_t green, uint8_t red) {
  // The weights used with this add up to 16 at most, so the sum is at most 16 * 255 = 4080 and
  // fits 16 bits.
  const auto sum = static_cast<uint16_t>(kBlue * blue + kGreen * green + kRed * red);
  return sum / (kBlue + kGreen + kRed);
};

// The usual weights are spelt out, so that their division is by a constant.
template <int kChannels>
void weigh_pixels(const uint8_t* in, GrayWeights weights, std::span<uint8_t> gray) {
  const auto run = [&](auto mix) { mix_pixels<kChannels>(in, gray, mix); };
  if (weights == GrayWeights{1, 7, 2}) return run(kFixedMix<1, 7, 2>);
  if (weights == GrayWeights{2, 11, 3}) return run(kFixedMix<2, 11, 3>);
  if (weights == GrayWeights{4, 7, 5}) return run(kFixedMix<4, 7, 5>);
  if (weights == GrayWeights{1, 0, 0}) return run(kFixedMix<1, 0, 0>);
  if (weights == GrayWeights{0, 1, 0}) return run(kFixedMix<0, 1, 0>);
  if (weights == GrayWeights{0, 0, 1}) return run(kFixedMix<0, 0, 1>);
  // Other weights are summed and multiplied in 64 bits. The total is the divisor, hence the need
  // for can_weigh beforehand.
  const int64_t total = int64_t{weights.blue} + weights.green + weights.red;
  run([weights, total](int64_t blue, int64_t green, int64_t red) {
    return (weights.blue * blue + weights.green * green + weights.red * red) / total;
  });
}

// A row of a source of any depth.
void row_to_gray(ImageView source, int y, GrayWeights weights, uint8_t* gray) {
  const std::span pixels(gray, source.width());
  if (source.is_bitonal()) return imaging::unpack_bits(source.row(y), pixels);
  if (source.channels() == 3) return weigh_pixels<3>(source.row(y), weights, pixels);
  if (source.channels() == 4) return weigh_pixels<4>(source.row(y), weights, pixels);
  // A source with one channel is copied as it is, and the weights play no part.
  std::memmove(gray, source.row(y), pixels.size());
}

void spread_over_channels(ImageView source, MutableImageView destination) {
  // The row buffer has the source's width, so in a larger destination the pixels to the right and
  // below are left as they were. The default weights passed on have no effect, because the callers
  // admit sources of one channel only.
  Vector<uint8_t> gray(source.width());
  for (int y = 0; y < source.height(); ++y) {
    row_to_gray(source, y, {}, gray.data());
    with_channels(destination, [&](auto channels) {
      uint8_t* __restrict out = destination.row(y);
      for (const uint8_t value : gray) {
        for (int c = 0; c < channels; ++c) *out++ = value;
      }
    });
  }
}

// Weights such as 1, -1 and 0 are refused too, since it is their sum that divides. Adding in 64
// bits keeps large weights from overflowing.
bool can_weigh(GrayWeights weights) {
  return int64_t{weights.blue} + weights.green + weights.red != 0;
}

// Blue and red are read at their position shifted right by kShift.
template <int kShift>
void merge_planes(const ColorPlanes& planes, MutableImageView destination) {
  // The destination sets the size, and green must cover all of it. With a shift of 1, columns 4
  // and 5 both read column 2 of blue and red, so those planes need half the width and height,
  // rounded up: 3 columns for a width of 5.
  const int width = destination.width();
  const int channels = destination.channels();
  for (int y = 0; y < destination.height(); ++y) {
    const uint8_t* blue = planes[0].row(y >> kShift);
    const uint8_t* green = planes[1].row(y);
    const uint8_t* red = planes[2].row(y >> kShift);
    uint8_t* __restrict out = destination.row(y);
    for (int x = 0; x < width; ++x, out += channels) {
      out[0] = blue[x >> kShift];
      out[1] = green[x];
      out[2] = red[x >> kShift];
    }
  }
  imaging::make_opaque(destination);
}

}  // namespace

Status convert_to_gray_weighted(ImageView source, GrayWeights weights, MutableImageView gray) {
  // Weights matter only if there are channels to mix, so a gray source is accepted with any.
  if (!has_byte_pixels(source) || gray.empty() || gray.format() != source.format().as_gray() ||
      (source.channels() > 1 && !can_weigh(weights))) {
    return return_error(Status::kImageParam);
  }
  for (int y = 0; y < source.height(); ++y) row_to_gray(source, y, weights, gray.row(y));
  return Status::kOk;
}

Image make_gray(ImageView source, GrayWeights weights) {
  // There is no status to return here, so unusable weights are replaced by the default ones.
  if (!can_weigh(weights)) weights = {};
  Image gray = make_image(source.format().as_gray());
  for (int y = 0; y < gray.height(); ++y) row_to_gray(source, y, weights, gray.row(y));
  return gray;
}

Status expand_bitonal_to_gray(ImageView source, MutableImageView destination) {
  // The destination may be larger than the source, whereas expand_gray_to_color asks for equal
  // sizes.
  if (!imaging::has_bit_pixels(source) || !has_byte_pixels(destination) ||
      !destination.bounds().contains(source.bounds()) || !same_resolution(source, destination)) {
    return return_error(Status::kImageParam);
  }
  spread_over_channels(source, destination);
  return Status::kOk;
}

Status expand_gray_to_color(ImageView source, MutableImageView destination) {
  if (!source.is_gray() || !destination.is_color() || !has_byte_pixels(destination) ||
      !imaging::same_size(source, destination) || !same_resolution(source, destination)) {
    return return_error(Status::kImageParam);
  }
  spread_over_channels(source, destination);
  return Status::kOk;
}

Status threshold_image_fixed(ImageView source, int threshold, Image& result) {
  // An image that is already 1-bit is copied and the threshold ignored.
  if (imaging::has_bit_pixels(source)) {
    result = image_create_copy(source);
    return Status::kOk;
  }
  if (!has_byte_pixels(source)) return return_error(Status::kImageParam);
  Image bitonal = make_image(source.format().as_bitonal(), kWhite);
  const auto level = static_cast<uint8_t>(threshold);
  Vector<uint8_t> pixels(source.width());
  for (int y = 0; y < source.height(); ++y) {
    row_to_gray(source, y, {}, pixels.data());
    // A pixel equal to the level turns white: at a level of 128, 127 is black and 128 is white.
    for (uint8_t& pixel : pixels) pixel = pixel < level ? kBlack : kWhite;
    imaging::pack_bits(pixels, bitonal.row(y));
  }
  // Replaced only when complete, because the source may be a view of the result, as it is when
  // scale_image_to_size calls this.
  result = std::move(bitonal);
  return Status::kOk;
}

void invert_image(ImageView source, MutableImageView destination) {
  // Whole rows are inverted byte by byte, padding and any fourth channel included, which suits
  // each pixel depth. The smaller stride keeps both images within their rows.
  const int count = std::min(source.stride(), destination.stride());
  for (int y = 0; y < source.height(); ++y) {
    uint8_t* out = destination.row(y);
    // Copying first and inverting in place lets source and destination be the same image.
    std::memmove(out, source.row(y), count);
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(~out[i]);
  }
}

void copy_inverted_pixels(ImageView source, MutableImageView destination) {
  if (!has_byte_pixels(source) || !has_byte_pixels(destination)) return;
  const int width = source.width();
  const int from_step = source.channels();
  const int to_step = destination.channels();
  // Limited to the channels that both images have, and to three because a fourth byte is not
  // inverted but set by make_opaque at the end.
  const int count = std::min({from_step, to_step, 3});
  for (int y = 0; y < source.height(); ++y) {
    const uint8_t* in = source.row(y);
    uint8_t* out = destination.row(y);
    for (int c = 0; c < count; ++c) {
      for (int x = 0; x < width; ++x) out[x * to_step + c] = kWhite - in[x * from_step + c];
    }
  }
  imaging::make_opaque(destination);
}

ColorPlanes split_color_planes(ImageView source) {
  // A single weight of 1 picks out one channel, since the sum is then divided by 1. A source with
  // one channel is copied instead, which makes the three planes equal.
  return {make_gray(source, {1, 0, 0}), make_gray(source, {0, 1, 0}), make_gray(source, {0, 0, 1})};
}

void merge_color_planes(const ColorPlanes& planes, MutableImageView destination) {
  merge_planes<0>(planes, destination);
}

void merge_color_planes_half(const ColorPlanes& planes, MutableImageView destination) {
  // The shift of 1 makes each blue and red sample serve a block of 2 x 2 pixels.
  merge_planes<1>(planes, destination);
}

}  // namespace eqpx
