/*
 * Fills a destination by walking it pixel by pixel and working out where each one lies in the
 * source, so none is left unwritten. Grid turns the rotation's settings into a fixed-point start
 * and two steps; resample adds the steps, splits each position into a whole pixel and a phase, and
 * lets Bilinear or Cubic blend the neighbours. The public functions check the arguments, apply an
 * optional tone table to a private copy, and choose kernel and channel count once per image.
 * Without a tone table, source and destination must not share pixels, as one is read while the
 * other is written.
 */
#include "engine/imaging/rotate/resample.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

constexpr int kFractionBits = 14;
constexpr int kPhaseBits = 8;
constexpr int kPhases = 1 << kPhaseBits;

// A place in the source, or a step through it, in fixed point.
struct Position {
  int64_t x;
  int64_t y;

  static Position from_pixels(float x, float y) {
    constexpr double kLimit = int64_t{1} << 40;  // Far outside any image, and safe to add up.
    // A value of 2^40 or more in size, negative ones and NaN included, becomes +2^40, which is
    // pixel 2^26. The comparison has to come before the cast, because casting a double that
    // int64_t cannot hold is undefined.
    const auto fixed = [](float pixels) {
      const double value = pixels * (1 << kFractionBits);
      return static_cast<int64_t>(std::abs(value) < kLimit ? value : kLimit);
    };
    return {fixed(x), fixed(y)};
  }
  void operator+=(Position step) {
    x += step.x;
    y += step.y;
  }
};

// Where the destination's pixels lie in the source. The arithmetic is single precision on purpose.
struct Grid {
  Position origin;
  Position per_column;
  Position per_row;

  // The steps map backwards: one column to the right in the destination moves by per_column in the
  // source, divided by the scale because enlarging takes smaller steps. At 90 degrees and scale 1,
  // per_column is (0, -16384), one source pixel up, and per_row is (16384, 0).
  explicit Grid(const AreaRotation& r) {
    const double angle = static_cast<float>(r.angle * (std::numbers::pi / 180));
    const auto column_x = static_cast<float>(std::cos(angle) / r.x_scale);
    const auto column_y = static_cast<float>(-std::sin(angle) / r.x_scale);
    const auto row_x = static_cast<float>(std::sin(angle) / r.y_scale);
    const auto row_y = static_cast<float>(std::cos(angle) / r.y_scale);
    // Walks back from the fixed point, so that destination_x columns and destination_y rows from
    // the origin arrive at (source_x, source_y).
    origin =
        Position::from_pixels(r.source_x - column_x * r.destination_x - row_x * r.destination_y,
                              r.source_y - column_y * r.destination_x - row_y * r.destination_y);
    per_column = Position::from_pixels(column_x, column_y);
    per_row = Position::from_pixels(row_x, row_y);
  }
};

// A kernel reads kTaps x kTaps pixels, the first of them kLead before the position. It is given
// their rows, and the offset in those of one channel of the first pixel.
struct Bilinear {
  static constexpr int kLead = 0;
  static constexpr int kTaps = 2;

  // Blends along x in both rows, then blends the two results along y. Adding kPhases / 2 rounds:
  // from 10 to 20 at phase 128 gives 10 + (1408 >> 8) = 15. As a phase stays below 256, no result
  // leaves the range of its two inputs and no clamp is needed.
  template <int kChannels>
  static uint8_t sample(const std::array<const uint8_t*, kTaps>& rows, int64_t at, int x_phase,
                        int y_phase) {
    const auto mix = [](int from, int to, int phase) {
      return from + (((to - from) * phase + kPhases / 2) >> kPhaseBits);
    };
    const auto along = [&](const uint8_t* row) {
      return mix(row[at], row[at + kChannels], x_phase);
    };
    return static_cast<uint8_t>(mix(along(rows[0]), along(rows[1]), y_phase));
  }
};

// Cubic convolution with a = -1, in 64ths.
constexpr auto build_cubic_kernel_table() {
  std::array<std::array<int, 4>, kPhases> table{};
  for (int i = 0; i < kPhases; ++i) {
    const int before = (512 * i * i - i * i * i - 65536 * i) >> 18;
    const int next = (65536 * i + 256 * i * i - i * i * i) >> 18;
    const int after = (i * i * i - 256 * i * i) >> 18;
    // At i = 128 the weights are -8, 40, 40, -8. The shifts round down, so the pixel at the
    // position takes whatever is left of 64; the four weights then sum to 64 and a flat area keeps
    // its exact value.
    table[i] = {before, 64 - before - next - after, next, after};
  }
  return table;
}

struct Cubic {
  static constexpr int kLead = 1;
  static constexpr int kTaps = 4;
  static constexpr auto kWeights = build_cubic_kernel_table();

  template <int kChannels>
  static uint8_t sample(const std::array<const uint8_t*, kTaps>& rows, int64_t at, int x_phase,
                        int y_phase) {
    // Both 32s round the divisions by 64. A row's result stays unclamped, as negative weights can
    // take it below 0 or above 255, and only the final value is cut to a byte.
    int total = 32;
    for (int y = 0; y < kTaps; ++y) {
      int along = 32;
      for (int x = 0; x < kTaps; ++x) along += kWeights[x_phase][x] * rows[y][at + x * kChannels];
      total += kWeights[y_phase][y] * (along >> 6);
    }
    return clamp_to_byte(total >> 6);
  }
};

template <class Kernel, int kChannels>
void resample(ImageView source, const Grid grid, Rgb fill, MutableImageView destination) {
  const auto fill_bytes = imaging::pixel_bytes(fill);
  // Counts the starting columns that leave the whole kernel inside the source: with a width of 10
  // the cubic kernel may start at 0 to 6, so 7. A source smaller than the kernel gives 0, and the
  // destination becomes all fill.
  const uint64_t columns = std::max(source.width() - Kernel::kTaps + 1, 0);
  const uint64_t rows = std::max(source.height() - Kernel::kTaps + 1, 0);
  const auto phase = [](int64_t fixed) {
    // Keeps the top 8 of the 14 fraction bits: 1.5 pixels is 24576, shifted by 6 it is 384, and
    // the mask leaves phase 128.
    return static_cast<int>(fixed >> (kFractionBits - kPhaseBits) & (kPhases - 1));
  };
  const int width = destination.width();
  Position row_start = grid.origin;
  for (int y = 0; y < destination.height(); ++y, row_start += grid.per_row) {
    uint8_t* __restrict out = destination.row(y);
    Position at = row_start;
    for (int x = 0; x < width; ++x, at += grid.per_column, out += kChannels) {
      // What is negative wraps round and fails the same test.
      const uint64_t left = (at.x >> kFractionBits) - Kernel::kLead;
      const uint64_t top = (at.y >> kFractionBits) - Kernel::kLead;
      if (left >= columns || top >= rows) {
        std::memcpy(out, fill_bytes.data(), kChannels);
        continue;
      }
      std::array<const uint8_t*, Kernel::kTaps> taps;
      for (int i = 0; i < Kernel::kTaps; ++i) taps[i] = source.row(static_cast<int>(top) + i);
      for (int c = 0; c < std::min(kChannels, 3); ++c) {
        out[c] = Kernel::template sample<kChannels>(taps, left * kChannels + c, phase(at.x),
                                                    phase(at.y));
      }
      if constexpr (kChannels == 4) out[3] = kWhite;
    }
  }
}

}  // namespace

Status rotate_image_area(ImageView source, const AreaRotation& rotation,
                         MutableImageView destination) {
  return rotate_image_area(source, rotation, Rgb::gray(rotation.fill), destination);
}

Status rotate_image_area(ImageView source, const AreaRotation& rotation, Rgb fill,
                         MutableImageView destination) {
  // Grid divides by the scales, so zero has to be stopped here. A negative scale passes and
  // mirrors that axis, since it only reverses a step.
  if (!imaging::has_byte_pixels(source) || !imaging::has_byte_pixels(destination) ||
      source.channels() != destination.channels() || rotation.x_scale == 0 ||
      rotation.y_scale == 0) {
    return return_error(Status::kImageParam);
  }
  // Declared outside the branch because `source` becomes a view of it and must stay valid through
  // the resampling below. The table is applied before blending, so the kernels mix mapped values.
  Image mapped;
  if (rotation.gamma) {
    source = mapped = image_create_copy(source);
    apply_tone_table(mapped, *rotation.gamma, mapped.bounds());
    fill = mapped_color(fill, *rotation.gamma);
  }
  imaging::with_channels(source, [&](auto channels) {
    const bool cubic = rotation.interpolation == Interpolation::kCubic;
    const auto run = cubic ? resample<Cubic, channels> : resample<Bilinear, channels>;
    run(source, Grid(rotation), fill, destination);
  });
  return Status::kOk;
}

}  // namespace eqpx
