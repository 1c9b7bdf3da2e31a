#include "engine/rectify/page_warp.h"

#include <cstring>
#include <limits>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>

#include "engine/core/drawing.h"
#include "engine/rectify/source_mapping.h"

namespace eqpx {
namespace {

using Position = double_point_type;

// Mapping a point is costly, so only every so many columns are mapped and the rest interpolated.
constexpr int kExactColumnStep = 32;

// Spares the inner loop twelve conversions a pixel.
constexpr auto kLevels = [] {
  std::array<double, 256> levels;
  for (int level = 0; level < 256; ++level) levels[level] = level;
  return levels;
}();

// The bytes of a pixel that has no source, and of the padding of a row.
struct Blank {
  std::array<uint8_t, 4> pixel{};
  uint8_t padding = kWhite;
};

// Two pixels side by side, computed in the lanes of one register each. Every lane does what the
// scalar code does, in the same order, so that the bytes come out the same.
using Lanes = double __attribute__((vector_size(16)));
using IntLanes = int __attribute__((vector_size(8)));

template <class Value>
struct Corners {
  Value upper_left, upper_right, lower_left, lower_right;
};

template <class Value>
Value blend(const Corners<Value>& levels, const Corners<Value>& weights) {
  return levels.upper_left * weights.upper_left + levels.upper_right * weights.upper_right +
         levels.lower_left * weights.lower_left + levels.lower_right * weights.lower_right;
}

template <class Value>
Corners<Value> weights_of(Value right, Value down) {
  return {(1.0 - right) * (1.0 - down), right * (1.0 - down), (1.0 - right) * down, right * down};
}

// Truncating a rounded level clamped here gives what clamping the truncated level to a byte gives:
// every level below 0 truncates to 0 or less, every level from 255 on to 255 or more.
inline double to_byte_range(double level) {
  level = level < 0.0 ? 0.0 : level;
  return level > 255.0 ? 255.0 : level;
}

inline Lanes to_byte_range(Lanes level) {
#if defined(__SSE2__)
  // Each instruction gives its second operand unless the first lies beyond it, as above.
  level = _mm_max_pd(level, _mm_setzero_pd());
  return _mm_min_pd(level, _mm_set1_pd(255.0));
#else
  const Lanes low = {0.0, 0.0};
  const Lanes high = {255.0, 255.0};
  level = level < low ? low : level;
  return level > high ? high : level;
#endif
}

template <int kChannels>
Corners<double> levels_at(const uint8_t* upper, const uint8_t* lower, int c) {
  return {kLevels[upper[c]], kLevels[upper[c + kChannels]], kLevels[lower[c]],
          kLevels[lower[c + kChannels]]};
}

template <int kChannels>
void sample_one(ImageView source, Position position, const Blank& blank, uint8_t* out) {
  const auto [x, y] = position;
  if (!(x > -1 && y > -1 && x < source.width() - 1 && y < source.height() - 1)) {
    std::memcpy(out, blank.pixel.data(), kChannels);
    return;
  }
  const int column = static_cast<int>(x);
  const int row = static_cast<int>(y);
  const Corners<double> weights = weights_of(x - column, y - row);
  const uint8_t* upper = source.row(row) + column * kChannels;
  const uint8_t* lower = source.row(row + 1) + column * kChannels;
  for (int c = 0; c < std::min(kChannels, 3); ++c) {
    const double level = blend(levels_at<kChannels>(upper, lower, c), weights);
    out[c] = static_cast<uint8_t>(static_cast<int>(to_byte_range(level + 0.5)));
  }
  if constexpr (kChannels == 4) out[3] = blank.pixel[3];
}

// Both positions have a source.
template <int kChannels>
void sample_pair(ImageView source, Position first, Position second, const Blank& blank,
                 uint8_t* out) {
  const Lanes x = {first.x, second.x};
  const Lanes y = {first.y, second.y};
  const IntLanes columns = __builtin_convertvector(x, IntLanes);
  const IntLanes rows = __builtin_convertvector(y, IntLanes);
  const Corners<Lanes> weights = weights_of(x - __builtin_convertvector(columns, Lanes),
                                            y - __builtin_convertvector(rows, Lanes));
  const uint8_t* upper[2];
  const uint8_t* lower[2];
  for (int lane = 0; lane < 2; ++lane) {
    upper[lane] = source.row(rows[lane]) + columns[lane] * kChannels;
    lower[lane] = source.row(rows[lane] + 1) + columns[lane] * kChannels;
  }
  for (int c = 0; c < std::min(kChannels, 3); ++c) {
    const Corners<double> left = levels_at<kChannels>(upper[0], lower[0], c);
    const Corners<double> right = levels_at<kChannels>(upper[1], lower[1], c);
    const Corners<Lanes> levels = {{left.upper_left, right.upper_left},
                                   {left.upper_right, right.upper_right},
                                   {left.lower_left, right.lower_left},
                                   {left.lower_right, right.lower_right}};
    const IntLanes rounded =
        __builtin_convertvector(to_byte_range(blend(levels, weights) + 0.5), IntLanes);
    out[c] = static_cast<uint8_t>(rounded[0]);
    out[c + kChannels] = static_cast<uint8_t>(rounded[1]);
  }
  if constexpr (kChannels == 4) out[3] = out[7] = blank.pixel[3];
}

// Fills one row from the source positions of its pixels; those without a source get the blank.
template <int kChannels>
void sample_bilinear(ImageView source, std::span<const Position> positions, const Blank& blank,
                     uint8_t* out) {
  const double last_column = source.width() - 1;
  const double last_row = source.height() - 1;
  const auto has_source = [&](Position p) {
    return p.x > -1 && p.y > -1 && p.x < last_column && p.y < last_row;
  };
  const int count = count_of(positions);
  int i = 0;
  for (; i + 1 < count; i += 2) {
    const Position first = positions[i];
    const Position second = positions[i + 1];
    if (has_source(first) && has_source(second)) {
      sample_pair<kChannels>(source, first, second, blank, out + i * kChannels);
    } else {
      sample_one<kChannels>(source, first, blank, out + i * kChannels);
      sample_one<kChannels>(source, second, blank, out + (i + 1) * kChannels);
    }
  }
  if (i < count) sample_one<kChannels>(source, positions[i], blank, out + i * kChannels);
}

// The rows of a target row's positions reach from `top` to `bottom`, those of its exact positions.
struct RowReach {
  double top = std::numeric_limits<double>::infinity();
  double bottom = -std::numeric_limits<double>::infinity();

  void add(Position exact) {
    top = std::min(top, exact.y);
    bottom = std::max(bottom, exact.y);
  }
};

// The first and the last row of `source` that sampling a row of that reach may read; none if last <
// first. An interpolated position lies between two exact ones but for rounding, which the row
// spared at either end covers; a position above -1 or below the last row has no source.
std::pair<int, int> rows_read(ImageView source, RowReach reach) {
  const int height = source.height();
  const double top = std::clamp(reach.top, -1.0, 1.0 * height);
  const double bottom = std::clamp(reach.bottom, -2.0, height - 1.0);
  return {std::max(static_cast<int>(top) - 1, 0),
          std::min(static_cast<int>(bottom) + 2, height - 1)};
}

// The pixels from `first` on, and the padding, as a new canvas has them.
void blank_row_tail(MutableImageView canvas, int y, int first, const Blank& blank) {
  const int channels = canvas.channels();
  uint8_t* row = canvas.row(y);
  for (int x = first; x < canvas.width(); ++x) {
    std::memcpy(row + x * channels, blank.pixel.data(), channels);
  }
  std::memset(row + canvas.row_bytes(), blank.padding, canvas.stride() - canvas.row_bytes());
}

// Every pixel of the canvas is written by the warp: sampled, or blank.
Status create_canvas(ImageView source, const WarpFrame& frame, Image& canvas, Blank& blank) {
  if (source.is_bitonal()) return Status::kBadChannel;
  if (std::min(source.width(), source.height()) < 2) return Status::kBadWidthHeight;
  const ImageFormat format =
      frame.keep_source_size
          ? source.format()
          : source.format().sized(frame.width + frame.padding.x, frame.height + frame.padding.y);
  const bool one_level = source.is_gray() || frame.fill == Rgb::gray(frame.fill.blue);
  EQPX_TRY(image_create(canvas, format));
  blank.pixel =
      one_level ? std::array<uint8_t, 4>{frame.fill.blue, frame.fill.blue, frame.fill.blue,
                                         frame.fill.blue}
                : std::array<uint8_t, 4>{frame.fill.blue, frame.fill.green, frame.fill.red, kWhite};
  blank.padding = one_level ? frame.fill.blue : kWhite;
  return Status::kOk;
}

// `locate(target, position)` replaces the row's last exact position by that of a target point.
template <class Locate>
Status locate_row(int y, Position position, Locate& locate, std::span<Position> positions,
                  RowReach& reach) {
  const int width = count_of(positions);
  reach = {};
  for (int x = 0, previous = 0; x < width;) {
    EQPX_TRY(locate(Position{1.0 * x, 1.0 * y}, position));
    positions[x] = position;
    reach.add(position);
    const Position from = positions[previous];
    for (int i = 1; previous + i < x; ++i) {
      positions[previous + i] = {from.x + (position.x - from.x) * i / kExactColumnStep,
                                 from.y + (position.y - from.y) * i / kExactColumnStep};
    }
    previous = x;
    x += x + kExactColumnStep < width ? kExactColumnStep : 1;
  }
  return Status::kOk;
}

template <class Locate>
Status warp(ImageView source, const WarpFrame& frame, Position start, Image& result,
            Locate locate) {
  Image canvas;
  Blank blank;
  EQPX_TRY(create_canvas(source, frame, canvas, blank));
  const auto sample_row = source.channels() == 1   ? sample_bilinear<1>
                          : source.channels() == 3 ? sample_bilinear<3>
                                                   : sample_bilinear<4>;
  Vector<Position> positions(std::clamp(frame.width, 0, canvas.width()));
  const int rows = std::clamp(frame.height, 0, canvas.height());
  std::optional<CorrectedRows> corrected;
  if (frame.corrections) corrected.emplace(source, *frame.corrections);
  for (int y = 0; y < rows; ++y) {
    RowReach reach;
    EQPX_TRY(locate_row(y, start, locate, positions, reach));
    ImageView sampled = source;
    if (corrected) {
      const auto [first, last] = rows_read(source, reach);
      corrected->keep_band(first, last);
      sampled = corrected->view();
    }
    sample_row(sampled, positions, blank, canvas.row(y));
    blank_row_tail(canvas, y, count_of(positions), blank);
  }
  for (int y = rows; y < canvas.height(); ++y) blank_row_tail(canvas, y, 0, blank);
  result = std::move(canvas);
  return Status::kOk;
}

Status project(const Homography& homography, Position point, Position& image) {
  const std::optional<Position> projected = Get2DCoordinates(homography, point.x, point.y);
  if (!projected) return Status::kImageProcessing;
  image = *projected;
  return Status::kOk;
}

// Finds the point that lies between the curved sides as `point` does between the straight ones.
Status bend(const tetragon_sides_type& straight, const CurvedPage& page, Position point,
            Position& position) {
  const std::optional<PagePosition> place = side_position(straight, point);
  if (!place) return Status::kNoIntersection;
  return map_target_point_curvature(page, *place, position, position);
}

}  // namespace

Status rectangularize_image_projective(ImageView source, const WarpFrame& frame,
                                       const Homography& homography, Image& result) {
  return warp(source, frame, {}, result, [&](Position point, Position& position) {
    return project(homography, point, position);
  });
}

Status rectangularize_image_sides(ImageView source, const WarpFrame& frame,
                                  const tetragon_sides_type& sides, const tetragon_type& target,
                                  Image& result) {
  const tetragon_sides_type straight = set_linear_boundary_sides(target);
  const CurvedPage curved = {source.width(), source.height(), sides};
  return warp(source, frame, centre_of(target), result, [&](Position point, Position& position) {
    return bend(straight, curved, point, position);
  });
}

Status rectangularize_image_curvature(ImageView source, const WarpFrame& frame,
                                      const tetragon_sides_type& sides, const tetragon_type& page,
                                      const rect_param_typeB& rect, Image& result) {
  const tetragon_sides_type straight = set_linear_boundary_sides(page);
  const CurvedPage curved = {source.width(), source.height(), sides};
  return warp(source, frame, centre_of(rect.target_tetragon), result,
              [&](Position point, Position& position) {
                EQPX_TRY(project(rect.homography, point, point));
                return bend(straight, curved, point, position);
              });
}

}  // namespace eqpx
