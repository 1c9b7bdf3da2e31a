// Order statistics of a pixel's neighbourhood, for all channels at once and without branches.
// Searching a photograph spends most of its time here.
#pragma once

#include <bit>
#include <utility>

#include "engine/rectify/background_model.h"

namespace eqpx::rectify {

inline constexpr int kWindowColumns = 2 * kNeighbourhoodColumnReach + 1;
inline constexpr int kWindowRows = 2 * kNeighbourhoodRowReach + 1;
inline constexpr int kWindowSamples = kWindowColumns * kWindowRows;

// The pairs of Batcher's merge exchange, which sorts any input when each is put in order in turn.
struct SortingNetwork {
  std::array<std::pair<int, int>, 128> pairs{};
  size_t size = 0;

  constexpr explicit SortingNetwork(int count) {
    const auto top = static_cast<int>(std::bit_floor(count - 1u));
    for (int bit = top; bit > 0; bit /= 2) {
      for (int span = top, distance = bit, phase = 0; distance > 0;
           distance = span - bit, span /= 2, phase = bit) {
        for (int i = 0; i + distance < count; ++i) {
          if ((i & bit) == phase) pairs[size++] = {i, i + distance};
        }
      }
    }
  }
};

// The methods are inlined by force so that the samples stay in registers.
class Window {
 public:
  // For a gray or colour image.
  [[gnu::always_inline]] Window(ImageView image, int x, int y) {
    static_assert(std::endian::native == std::endian::little);
    const int pitch = image.channels();
    const bool color = image.is_color();
#pragma GCC unroll 3
    for (int row = 0; row < kWindowRows; ++row) {
      const uint8_t* in =
          image.pixel(x - kNeighbourhoodColumnReach, y - kNeighbourhoodRowReach + row);
#pragma GCC unroll 7
      for (int column = 0; column < kWindowColumns; ++column, in += pitch) {
        const uint32_t pixel = color ? in[0] | in[1] << 8 | in[2] << 16 : in[0];
        samples_[column * kWindowRows + row] = std::bit_cast<Channels>(Words{pixel});
      }
    }
  }

  // Leaves out the darkest column and the brightest of the rest, which may be scanner streaks.
  [[gnu::always_inline]] void drop_extreme_columns() {
    Columns peaks;
    Columns inverted_floors;
#pragma GCC unroll 7
    for (int c = 0; c < kWindowColumns; ++c) {
      const Channels* column = &samples_[c * kWindowRows];
      peaks[c] = higher(higher(column[0], column[1]), column[2]);
      inverted_floors[c] = ~lower(lower(column[0], column[1]), column[2]);
    }
    Columns dropped{};
    drop_least(peaks, dropped);
    drop_least(inverted_floors, dropped);

    // As white, they come after every rank that is asked for.
#pragma GCC unroll 21
    for (int i = 0; i < kWindowSamples; ++i) samples_[i] |= dropped[i / kWindowRows];
  }

  // The samples at three ranks, counted from 1.
  template <int kLowRank, int kMedianRank, int kHighRank>
  [[gnu::always_inline]] std::array<WindowLevels, 3> levels() {
    sort(std::make_index_sequence<kNetwork.size>());
    const auto of_channel = [low = samples_[kLowRank - 1], median = samples_[kMedianRank - 1],
                             high = samples_[kHighRank - 1]](int c) {
      return WindowLevels{low[c], median[c], high[c], high[c] - low[c]};
    };
    return {of_channel(0), of_channel(1), of_channel(2)};
  }

 private:
  // One lane for each channel; the others idle, since narrower vectors are not native everywhere.
  using Channels [[gnu::vector_size(16)]] = uint8_t;
  using Words [[gnu::vector_size(16)]] = uint32_t;
  using Columns = std::array<Channels, kWindowColumns>;

  static constexpr SortingNetwork kNetwork{kWindowSamples};

  static Channels lower(Channels a, Channels b) { return a < b ? a : b; }
  static Channels higher(Channels a, Channels b) { return a < b ? b : a; }

  // Sets all bits for the first column with the least key among those not dropped yet.
  [[gnu::always_inline]] static void drop_least(const Columns& keys, Columns& dropped) {
    Channels least = ~Channels{};
#pragma GCC unroll 7
    for (int c = 0; c < kWindowColumns; ++c) least = lower(least, keys[c] | dropped[c]);
    Channels done{};
#pragma GCC unroll 7
    for (int c = 0; c < kWindowColumns; ++c) {
      const Channels matches = std::bit_cast<Channels>(keys[c] == least) & ~dropped[c];
      dropped[c] |= matches & ~done;
      done |= matches;
    }
  }

  [[gnu::always_inline]] static void order(Channels& a, Channels& b) {
    b = higher(std::exchange(a, lower(a, b)), b);
  }

  template <size_t... kIndex>
  [[gnu::always_inline]] void sort(std::index_sequence<kIndex...>) {
    (order(std::get<kNetwork.pairs[kIndex].first>(samples_),
           std::get<kNetwork.pairs[kIndex].second>(samples_)),
     ...);
  }

  std::array<Channels, kWindowSamples> samples_;
};

}  // namespace eqpx::rectify
