#include "engine/imaging/tone/local_contrast.h"

#include <cstring>

#include "engine/imaging/pixel_rows.h"
#include "engine/imaging/tone/convert.h"

namespace eqpx {
namespace {

constexpr int kSumReach = 2;    // Of the window over which edges are summed.
constexpr int kRangeReach = 3;  // Of the window whose extremes set a threshold.
constexpr int kUnexaminedBottomRows = 4;
constexpr uint8_t kBusy = 255;

// Marks the busy pixels of one row after another, from row kRangeReach down.
class BusyPixelFinder {
 public:
  BusyPixelFinder(ImageView gray, uint32_t contrast)
      : gray_(gray),
        width_(gray.width()),
        limit_(static_cast<int16_t>(std::min<int64_t>(2 * int64_t{contrast}, INT16_MAX))),
        edge_rows_(size_t{kWindow} * width_),
        column_sums_(width_),
        marks_(width_) {}

  std::span<const uint8_t> marks_of_row(int y) {
    while (next_edge_row_ <= y + kSumReach) add_edge_row(next_edge_row_++);
    const int16_t* __restrict sums = column_sums_.data();
    uint8_t* __restrict marks = marks_.data();
    const int16_t limit = limit_;
    for (int x = kRangeReach, end = width_ - kRangeReach; x < end; ++x) {
      int16_t sum = 0;
      for (int k = -kSumReach; k <= kSumReach; ++k) sum += sums[x + k];
      marks[x] = sum > limit ? kBusy : 0;
    }
    return marks_;
  }

 private:
  static constexpr int kWindow = 2 * kSumReach + 1;

  // Sobel magnitudes take the place of the row that leaves the window.
  void add_edge_row(int y) {
    const uint8_t* above = gray_.row(y - 1);
    const uint8_t* row = gray_.row(y);
    const uint8_t* below = gray_.row(y + 1);
    int16_t* __restrict edges = &edge_rows_[size_t{1} * (y % kWindow) * width_];
    int16_t* __restrict sums = column_sums_.data();
    const auto half = [](uint8_t value) -> int16_t { return value >> 1; };
    const auto magnitude = [](int16_t value) -> int16_t {
      return std::max<int16_t>(value, -value);
    };
    for (int x = 1, end = width_ - 1; x < end; ++x) {
      const int16_t falling = half(above[x - 1]) - half(below[x + 1]);
      const int16_t rising = half(below[x - 1]) - half(above[x + 1]);
      const int16_t across = 2 * (half(row[x - 1]) - half(row[x + 1])) + falling + rising;
      const int16_t down = 2 * (half(above[x]) - half(below[x])) + falling - rising;
      const int16_t edge = magnitude(across) + magnitude(down);
      sums[x] += edge - edges[x];
      edges[x] = edge;
    }
  }

  ImageView gray_;
  int width_;
  int16_t limit_;
  int next_edge_row_ = 1;
  Vector<int16_t> edge_rows_;
  Vector<int16_t> column_sums_;
  Vector<uint8_t> marks_;
};

class RowThresholder {
 public:
  RowThresholder(ImageView gray, const LocalContrast& settings)
      : gray_(gray),
        brightness_(settings.brightness),
        pixels_(gray.width()),
        pairs_(gray.width()),
        fours_(gray.width()),
        columns_(gray.width()),
        across_(gray.width()) {
    for (int darkest = 0; darkest < 256; ++darkest) {
      const int64_t alpha = settings.alpha;
      share_[darkest] = static_cast<int16_t>(alpha + darkest - alpha * darkest / 128);
    }
  }

  void threshold_unexamined(int y, MutableImageView output) {
    whiten_from(y, brightness_);
    write(y, output);
  }

  void threshold(int y, std::span<const uint8_t> marks, MutableImageView output) {
    whiten_from(y, brightness_ + 1);
    find_column_extremes(y);
    find_window_extremes();
    const uint8_t* row = gray_.row(y);
    const MutableExtremes window = window_extremes();
    const uint8_t* lows = window.darkest;
    const uint8_t* highs = window.brightest;
    uint8_t* __restrict pixels = pixels_.data();
    // Busy pixels come in strokes, so calm ones are passed over eight at a time.
    constexpr int kGroup = sizeof(uint64_t);
    for (int group = 0, count = count_of(marks); group < count; group += kGroup) {
      const int end = std::min(group + kGroup, count);
      if (uint64_t calm = 0; end - group == kGroup) {
        std::memcpy(&calm, &marks[group], kGroup);
        if (calm == 0) continue;
      }
      for (int x = group; x < end; ++x) {
        if (!marks[x]) continue;
        const uint8_t low = lows[x];
        const auto level = static_cast<int16_t>(low + (highs[x] - low) * share_[low] / 256);
        pixels[x] = row[x] <= level ? kBlack : kWhite;
      }
    }
    write(y, output);
  }

 private:
  void whiten_from(int y, int first_white) {
    const uint8_t* row = gray_.row(y);
    uint8_t* __restrict pixels = pixels_.data();
    const int width = count_of(pixels_);
    if (first_white > kWhite) {
      std::memset(pixels, kBlack, width);
      return;
    }
    // Compared as bytes, a row takes a few instructions.
    const auto limit = static_cast<uint8_t>(first_white);
    for (int x = 0; x < width; ++x) pixels[x] = row[x] < limit ? kBlack : kWhite;
  }

  // The extremes of rows y - 3 to y + 3 are those of rows y - 3 to y and of y to y + 3, and those
  // of four rows come from two pairs. Rows come in turn, so each pair and four is found once.
  void find_column_extremes(int y) {
    const int width = gray_.width();
    if (next_four_ != y) next_pair_ = next_four_ = y - kRangeReach;
    for (; next_four_ <= y; ++next_four_) {
      for (; next_pair_ <= next_four_ + 2; ++next_pair_) {
        const uint8_t* first = gray_.row(next_pair_);
        const uint8_t* second = gray_.row(next_pair_ + 1);
        combine({first, first}, {second, second}, pairs_.slot(next_pair_), width);
      }
      combine(pairs_.slot(next_four_), pairs_.slot(next_four_ + 2), fours_.slot(next_four_), width);
    }
    combine(fours_.slot(y - kRangeReach), fours_.slot(y), columns_.slot(0), width);
  }

  // The same along the row, from the extremes of the columns, for each column that a window of
  // 7 x 7 fits around.
  void find_window_extremes() {
    const int width = gray_.width();
    if (width < 2 * kRangeReach + 1) return;
    const MutableExtremes columns = columns_.slot(0);
    const MutableExtremes pairs = across_.slot(0);
    const MutableExtremes fours = across_.slot(1);
    combine(columns, columns.from(1), pairs, width - 1);
    combine(pairs, pairs.from(2), fours, width - 3);
    combine(fours, fours.from(kRangeReach), window_extremes().from(kRangeReach),
            width - 2 * kRangeReach);
  }

  struct Extremes {
    const uint8_t* darkest;
    const uint8_t* brightest;
  };

  struct MutableExtremes {
    uint8_t* darkest;
    uint8_t* brightest;
    operator Extremes() const { return {darkest, brightest}; }
    MutableExtremes from(int x) const { return {darkest + x, brightest + x}; }
  };

  // Those of the pairs of columns take the place of the window's, which need them no more.
  MutableExtremes window_extremes() { return across_.slot(0); }

  static void combine(Extremes a, Extremes b, MutableExtremes out, int count) {
    const uint8_t* __restrict a_low = a.darkest;
    const uint8_t* __restrict a_high = a.brightest;
    const uint8_t* __restrict b_low = b.darkest;
    const uint8_t* __restrict b_high = b.brightest;
    uint8_t* __restrict low = out.darkest;
    uint8_t* __restrict high = out.brightest;
    for (int x = 0; x < count; ++x) {
      low[x] = std::min(a_low[x], b_low[x]);
      high[x] = std::max(a_high[x], b_high[x]);
    }
  }

  // The darkest and brightest levels of a few spans of rows or columns, by the first.
  template <int kSlots>
  class ExtremeRows {
   public:
    explicit ExtremeRows(int width) : width_(width), levels_(size_t{2} * kSlots * width) {}
    MutableExtremes slot(int first) {
      uint8_t* darkest = levels_.data() + size_t{2} * (first % kSlots) * width_;
      return {darkest, darkest + width_};
    }

   private:
    int width_;
    Vector<uint8_t> levels_;
  };

  void write(int y, MutableImageView output) const {
    std::memset(output.row(y), kWhite, output.stride());
    imaging::pack_bits(pixels_, output.row(y));
  }

  ImageView gray_;
  int brightness_;
  std::array<int16_t, 256> share_;  // In 256ths of a window's range, by its darkest level.
  Vector<uint8_t> pixels_;
  ExtremeRows<3> pairs_;    // Rows r and r + 1.
  ExtremeRows<4> fours_;    // Rows r to r + 3.
  ExtremeRows<1> columns_;  // Rows y - 3 to y + 3.
  ExtremeRows<2> across_;   // Columns x and x + 1, then x to x + 3.
  int next_pair_ = 0;
  int next_four_ = 0;
};

// Gives busy pixels the colour of their darkest or brightest neighbour, judged by the first byte.
void snap_row(ImageView source, int y, std::span<const uint8_t> marks, MutableImageView output) {
  std::memcpy(output.row(y), source.row(y), source.row_bytes());
  for (int x = 0; x < count_of(marks); ++x) {
    if (!marks[x]) continue;
    const uint8_t* low = source.pixel(x - 1, y - 1);
    const uint8_t* high = low;
    for (int i = 1; i < 9; ++i) {
      const uint8_t* neighbour = source.pixel(x - 1 + i % 3, y - 1 + i / 3);
      if (*neighbour < *low) low = neighbour;
      if (*neighbour > *high) high = neighbour;
    }
    const bool bright = *source.pixel(x, y) >= (*low + *high) / 2;
    std::memcpy(output.pixel(x, y), bright ? high : low, source.channels());
  }
}

void threshold_local_contrast_rows(ImageView source, const LocalContrast& settings,
                                   MutableImageView output, MutableImageView marks) {
  const Image first_bytes = source.channels() > 1 ? make_gray(source, {1, 0, 0}) : Image();
  const ImageView gray = first_bytes.empty() ? source : first_bytes;
  BusyPixelFinder finder(gray, settings.contrast);
  RowThresholder thresholder(gray, settings);
  for (int y = 0; y < source.height(); ++y) {
    const bool examined = y >= kRangeReach && y < source.height() - kUnexaminedBottomRows;
    const auto busy = examined ? finder.marks_of_row(y) : std::span<const uint8_t>();
    if (!marks.empty()) std::ranges::copy(busy, marks.row(y));
    if (source.channels() > 1) {
      snap_row(source, y, busy, output);
    } else if (examined) {
      thresholder.threshold(y, busy, output);
    } else {
      thresholder.threshold_unexamined(y, output);
    }
  }
}

}  // namespace

Status threshold_local_contrast(ImageView source, const LocalContrast& settings,
                                MutableImageView output, MutableImageView marks) {
  const auto covers = [&](const ImageBase& image) {
    return !image.empty() && image.bounds().contains(source.bounds());
  };
  const bool right_depth =
      source.channels() == 1 ? output.is_bitonal() : output.channels() == source.channels();
  if (!imaging::has_byte_pixels(source) || !covers(output) || !right_depth ||
      !(marks.empty() || (marks.is_gray() && covers(marks)))) {
    return return_error(Status::kImageParam);
  }
  threshold_local_contrast_rows(source, settings, output, marks);
  return Status::kOk;
}

}  // namespace eqpx
