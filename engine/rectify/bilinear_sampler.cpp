#include "engine/rectify/bilinear_sampler.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define EQPX_WIDE_SAMPLER 1
#endif

#include "engine/core/memory.h"

namespace eqpx {
namespace {

using Position = double_point_type;

// Spares the inner loop twelve conversions a pixel.
constexpr auto kLevels = [] {
  std::array<double, 256> levels;
  for (int level = 0; level < 256; ++level) levels[level] = level;
  return levels;
}();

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

// Whether a position has four neighbours to blend.
struct SourceTest {
  double last_column, last_row;

  explicit SourceTest(ImageView source)
      : last_column(source.width() - 1), last_row(source.height() - 1) {}

  bool operator()(Position p) const {
    return p.x > -1 && p.y > -1 && p.x < last_column && p.y < last_row;
  }
};

template <int kChannels>
Corners<double> levels_at(const uint8_t* upper, const uint8_t* lower, int c) {
  return {kLevels[upper[c]], kLevels[upper[c + kChannels]], kLevels[lower[c]],
          kLevels[lower[c + kChannels]]};
}

template <int kChannels>
void sample_one(ImageView source, Position position, const BlankPixel& blank, uint8_t* out) {
  if (!SourceTest(source)(position)) {
    std::memcpy(out, blank.pixel.data(), kChannels);
    return;
  }
  const auto [x, y] = position;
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
void sample_pair(ImageView source, Position first, Position second, const BlankPixel& blank,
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

template <int kChannels>
void sample_portable(ImageView source, std::span<const Position> positions, const BlankPixel& blank,
                     uint8_t* out) {
  const SourceTest has_source(source);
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

#if defined(EQPX_WIDE_SAMPLER)

// The channels of one pixel lie in the lanes of a register, four corners in four registers. Each
// lane does what the portable code does for its channel, in the same order and without fused
// multiply-adds, so that the bytes come out the same.
#define EQPX_WIDE __attribute__((target("avx2")))

// The two pixels side by side from `bytes` on, each widened to four doubles. Past the last pair
// that eight bytes hold within the row, the bytes are copied first, so that no read leaves it.
template <int kChannels>
EQPX_WIDE inline void load_pair(const uint8_t* bytes, bool near_end, __m256d& left,
                                __m256d& right) {
  __m128i pair;
  if (near_end) {
    uint64_t copy = 0;
    std::memcpy(&copy, bytes, 2 * kChannels);
    pair = _mm_cvtsi64_si128(static_cast<long long>(copy));
  } else {
    pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
  }
  left = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(pair));
  right = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(pair, kChannels)));
}

// The blended levels of one pixel's channels, rounded to bytes, from its four weights.
template <int kChannels>
EQPX_WIDE inline __m128i blend_pixel(const uint8_t* upper, const uint8_t* lower, bool near_end,
                                     const double* weights) {
  __m256d upper_left, upper_right, lower_left, lower_right;
  load_pair<kChannels>(upper, near_end, upper_left, upper_right);
  load_pair<kChannels>(lower, near_end, lower_left, lower_right);
  __m256d level = _mm256_mul_pd(upper_left, _mm256_broadcast_sd(weights + 0));
  level = _mm256_add_pd(level, _mm256_mul_pd(upper_right, _mm256_broadcast_sd(weights + 1)));
  level = _mm256_add_pd(level, _mm256_mul_pd(lower_left, _mm256_broadcast_sd(weights + 2)));
  level = _mm256_add_pd(level, _mm256_mul_pd(lower_right, _mm256_broadcast_sd(weights + 3)));
  // As to_byte_range: each instruction gives its second operand unless the first lies beyond.
  level =
      _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(level, _mm256_set1_pd(0.5)), _mm256_setzero_pd()),
                    _mm256_set1_pd(255.0));
  const __m128i whole = _mm256_cvttpd_epi32(level);
  return _mm_packus_epi16(_mm_packus_epi32(whole, whole), whole);
}

// The bytes of channel `c` of the left and right pixels of a pair, for each of the two pairs in
// each half of a register: the left pixels' in the lower half of the result, the right ones' in
// the upper.
template <int kChannels>
EQPX_WIDE inline __m256i channel_of_pairs(__m256i pairs, int c) {
  constexpr char kZero = -128;
  const auto left = static_cast<char>(c);
  const auto right = static_cast<char>(c + kChannels);
  const __m128i half =
      _mm_setr_epi8(left, kZero, kZero, kZero, static_cast<char>(8 + left), kZero, kZero, kZero,
                    right, kZero, kZero, kZero, static_cast<char>(8 + right), kZero, kZero, kZero);
  const __m256i picked = _mm256_shuffle_epi8(pairs, _mm256_set_m128i(half, half));
  return _mm256_permute4x64_epi64(picked, 0xd8);
}

// The corner weights of four pixels, one pixel in each lane.
struct FourWeights {
  __m256d upper_left, upper_right, lower_left, lower_right;
};

// The source bytes from `column_of[lane]` on, eight for each lane: the first pair of lanes in the
// lower half of the result.
template <int kChannels>
EQPX_WIDE inline __m256i load_four_pairs(ImageView source, const int* column_of, const int* row_of,
                                         int below) {
  __m128i halves[2];
  for (int half = 0; half < 2; ++half) {
    __m128i pair[2];
    for (int i = 0; i < 2; ++i) {
      const int lane = 2 * half + i;
      pair[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source.row(row_of[lane] + below) +
                                                                 column_of[lane] * kChannels));
    }
    halves[half] = _mm_unpacklo_epi64(pair[0], pair[1]);
  }
  return _mm256_set_m128i(halves[1], halves[0]);
}

EQPX_WIDE inline __m256d lower_levels(__m256i levels) {
  return _mm256_cvtepi32_pd(_mm256_castsi256_si128(levels));
}

EQPX_WIDE inline __m256d upper_levels(__m256i levels) {
  return _mm256_cvtepi32_pd(_mm256_extracti128_si256(levels, 1));
}

// Four pixels whose source bytes are read eight at a time, one pixel in each lane of a register:
// every lane computes what the portable code does for its pixel and channel.
template <int kChannels>
EQPX_WIDE void blend_four(ImageView source, __m128i columns, __m128i rows,
                          const FourWeights& weights, const BlankPixel& blank, uint8_t* out) {
  alignas(16) int column_of[4];
  alignas(16) int row_of[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(column_of), columns);
  _mm_store_si128(reinterpret_cast<__m128i*>(row_of), rows);
  const __m256i upper = load_four_pairs<kChannels>(source, column_of, row_of, 0);
  const __m256i lower = load_four_pairs<kChannels>(source, column_of, row_of, 1);
  __m128i packed = _mm_setzero_si128();
  for (int c = 0; c < 3; ++c) {
    const __m256i above = channel_of_pairs<kChannels>(upper, c);
    const __m256i below = channel_of_pairs<kChannels>(lower, c);
    __m256d level = _mm256_mul_pd(lower_levels(above), weights.upper_left);
    level = _mm256_add_pd(level, _mm256_mul_pd(upper_levels(above), weights.upper_right));
    level = _mm256_add_pd(level, _mm256_mul_pd(lower_levels(below), weights.lower_left));
    level = _mm256_add_pd(level, _mm256_mul_pd(upper_levels(below), weights.lower_right));
    level =
        _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(level, _mm256_set1_pd(0.5)), _mm256_setzero_pd()),
                      _mm256_set1_pd(255.0));
    packed = _mm_or_si128(packed, _mm_slli_epi32(_mm256_cvttpd_epi32(level), 8 * c));
  }
  if constexpr (kChannels == 4) {
    packed = _mm_or_si128(packed, _mm_set1_epi32(static_cast<int>(blank.pixel[3]) << 24));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
  } else {
    const __m128i twelve = _mm_shuffle_epi8(
        packed, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), twelve);
    _mm_storeu_si32(out + 8, _mm_srli_si128(twelve, 8));
  }
}

// Four pixels at a time: their weights in the lanes of four registers, as the portable code
// computes them one by one, then each pixel's channels in the lanes of one.
template <int kChannels>
EQPX_WIDE void sample_wide(ImageView source, std::span<const Position> positions,
                           const BlankPixel& blank, uint8_t* out) {
  const SourceTest has_source(source);
  // Eight bytes from the pixel at this column on lie within the row.
  const int last_whole_load = (source.width() * kChannels - 8) / kChannels;
  const __m256d one = _mm256_set1_pd(1.0);
  const int count = count_of(positions);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const double* pairs = &positions[i].x;
    const __m256d first = _mm256_loadu_pd(pairs);  // x0 y0 x1 y1
    const __m256d second = _mm256_loadu_pd(pairs + 4);
    const __m256d x = _mm256_permute4x64_pd(_mm256_unpacklo_pd(first, second), 0xd8);
    const __m256d y = _mm256_permute4x64_pd(_mm256_unpackhi_pd(first, second), 0xd8);
    const __m256d inside = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(x, _mm256_set1_pd(-1.0), _CMP_GT_OQ),
                      _mm256_cmp_pd(y, _mm256_set1_pd(-1.0), _CMP_GT_OQ)),
        _mm256_and_pd(_mm256_cmp_pd(x, _mm256_set1_pd(has_source.last_column), _CMP_LT_OQ),
                      _mm256_cmp_pd(y, _mm256_set1_pd(has_source.last_row), _CMP_LT_OQ)));
    const int with_source = _mm256_movemask_pd(inside);
    const __m128i columns = _mm256_cvttpd_epi32(x);
    const __m128i rows = _mm256_cvttpd_epi32(y);
    const __m256d right = _mm256_sub_pd(x, _mm256_cvtepi32_pd(columns));
    const __m256d down = _mm256_sub_pd(y, _mm256_cvtepi32_pd(rows));
    const __m256d left = _mm256_sub_pd(one, right);
    const __m256d up = _mm256_sub_pd(one, down);
    // By corner, then by pixel; transposed to give each pixel its four weights side by side.
    const __m256d upper_left = _mm256_mul_pd(left, up);
    const __m256d upper_right = _mm256_mul_pd(right, up);
    const __m256d lower_left = _mm256_mul_pd(left, down);
    const __m256d lower_right = _mm256_mul_pd(right, down);
    const bool whole_loads =
        _mm_movemask_epi8(_mm_cmpgt_epi32(columns, _mm_set1_epi32(last_whole_load))) == 0;
    if (with_source == 0xf && whole_loads) {
      const FourWeights weights = {upper_left, upper_right, lower_left, lower_right};
      blend_four<kChannels>(source, columns, rows, weights, blank, out + i * kChannels);
      continue;
    }
    const __m256d low_pairs = _mm256_unpacklo_pd(upper_left, upper_right);
    const __m256d high_pairs = _mm256_unpackhi_pd(upper_left, upper_right);
    const __m256d low_pairs_2 = _mm256_unpacklo_pd(lower_left, lower_right);
    const __m256d high_pairs_2 = _mm256_unpackhi_pd(lower_left, lower_right);
    alignas(32) double weights[4][4];
    _mm256_store_pd(weights[0], _mm256_permute2f128_pd(low_pairs, low_pairs_2, 0x20));
    _mm256_store_pd(weights[1], _mm256_permute2f128_pd(high_pairs, high_pairs_2, 0x20));
    _mm256_store_pd(weights[2], _mm256_permute2f128_pd(low_pairs, low_pairs_2, 0x31));
    _mm256_store_pd(weights[3], _mm256_permute2f128_pd(high_pairs, high_pairs_2, 0x31));
    alignas(16) int column_of[4];
    alignas(16) int row_of[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(column_of), columns);
    _mm_store_si128(reinterpret_cast<__m128i*>(row_of), rows);
    for (int lane = 0; lane < 4; ++lane) {
      uint8_t* pixel = out + (i + lane) * kChannels;
      if (!(with_source >> lane & 1)) {
        std::memcpy(pixel, blank.pixel.data(), kChannels);
        continue;
      }
      const int column = column_of[lane];
      const int row = row_of[lane];
      __m128i bytes = blend_pixel<kChannels>(source.row(row) + column * kChannels,
                                             source.row(row + 1) + column * kChannels,
                                             column > last_whole_load, weights[lane]);
      if constexpr (kChannels == 4) bytes = _mm_insert_epi8(bytes, blank.pixel[3], 3);
      // A fourth byte of three channels is the next pixel's, which is written after this one.
      if (kChannels == 4 || i + lane + 1 < count) {
        _mm_storeu_si32(pixel, bytes);
      } else {
        const uint32_t last = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
        std::memcpy(pixel, &last, kChannels);
      }
    }
  }
  // The last few, one by one.
  for (; i < count; ++i) sample_one<kChannels>(source, positions[i], blank, out + i * kChannels);
}

#endif

}  // namespace

SamplerPath fastest_sampler_path() {
#if defined(EQPX_WIDE_SAMPLER)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return SamplerPath::kWide;
#endif
  return SamplerPath::kPortable;
}

void sample_bilinear_row(ImageView source, std::span<const Position> positions,
                         const BlankPixel& blank, uint8_t* out, SamplerPath path) {
  const int channels = source.channels();
#if defined(EQPX_WIDE_SAMPLER)
  if (path == SamplerPath::kWide && channels != 1 && source.width() >= 3 &&
      fastest_sampler_path() == SamplerPath::kWide) {
    return channels == 3 ? sample_wide<3>(source, positions, blank, out)
                         : sample_wide<4>(source, positions, blank, out);
  }
#else
  (void)path;
#endif
  return channels == 1   ? sample_portable<1>(source, positions, blank, out)
         : channels == 3 ? sample_portable<3>(source, positions, blank, out)
                         : sample_portable<4>(source, positions, blank, out);
}

}  // namespace eqpx
