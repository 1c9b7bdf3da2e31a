#include "engine/text/lines/stroke_width.h"

#include <array>

#include "engine/core/bits.h"

namespace eqpx {
namespace {

// Counts runs in four directions from the black spans of a box, given row by row from the top.
// A run of length n passes through each length from 1 to n once, so there is no need to see it end.
class RunTally {
 public:
  explicit RunTally(const Rect& box)
      : box_(box), tracks_(3 * (static_cast<size_t>(box.width()) + box.height())) {}

  void add(int row, int first, int last) {
    const int y = row - box_.top;
    const int track_count = box_.width() + box_.height();
    Track* columns = tracks_.data();
    Track* rising = columns + track_count + y;
    Track* falling = columns + 2 * track_count + (box_.height() - 1 - y);
    for (int x = first - box_.left, length = 1; x <= last - box_.left; ++x, ++length) {
      count(length);
      count(columns[x].extend(y));
      count(rising[x].extend(y));
      count(falling[x].extend(y));
    }
  }

  int median() const {
    const int total = runs_reaching_[1];
    int length = 1;
    while (length < kMaxStrokeWidth && total - runs_reaching_[length + 1] < total / 2) ++length;
    return length;
  }

 private:
  // A column or diagonal, and the run that was last seen on it.
  struct Track {
    int next_row = 0;
    int length = 0;

    int extend(int row) {
      length = row == next_row ? length + 1 : 1;
      next_row = row + 1;
      return length;
    }
  };

  void count(int length) { ++runs_reaching_[std::min(length, kMaxStrokeWidth + 1)]; }

  Rect box_;
  Vector<Track> tracks_;
  std::array<int, kMaxStrokeWidth + 2> runs_reaching_{};
};

}  // namespace

int estimate_stroke_width(ImageView image, const Rect& box) {
  const Rect area = box.widened(1, 1).clipped_to(image.bounds());
  if (area.empty()) return 1;
  RunTally tally(area);
  for (int y = area.top; y <= area.bottom; ++y) {
    for_each_black_span(image.row(y), area.left, area.right + 1,
                        [&](int first, int end) { tally.add(y, first, end - 1); });
  }
  return tally.median();
}

int estimate_stroke_width(const region_type& region) {
  Vector<run_type> runs = region.runs;
  std::ranges::sort(runs, {}, &run_type::row);
  RunTally tally(region);
  for (const run_type& run : runs) tally.add(run.row, run.first, run.last);
  return tally.median();
}

int blank_text_line_area(MutableImageView work, const Rect& box) {
  const int stroke_width = estimate_stroke_width(work, box);
  const int first_byte = box.left / 8 - 1;
  const int last_byte = (box.right + 7) / 8 + 1;
  bitonal_fill_rect(work, {first_byte * 8, box.top - 1, last_byte * 8 + 7, box.bottom + 1}, true);
  return stroke_width;
}

}  // namespace eqpx
