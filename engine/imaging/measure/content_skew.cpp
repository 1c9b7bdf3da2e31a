// The page is seen as cells of 4 x 4 pixels. Where dark cells give way to light ones, text lines
// and strokes end, and those places pile up most when they are projected along the content's skew.
#include "engine/imaging/measure/content_skew.h"

#include <bit>
#include <cmath>
#include <optional>

#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/measure/skew_search.h"
#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

using imaging::Transitions;

constexpr int kCell = 4;                // Pixels.
constexpr int kMarginAt300Dpi = 98;     // Pixels.
constexpr int kMaxLightCellBlacks = 4;  // Of a 1-bit cell's 16 pixels.
constexpr int kMinTransitions = 100;

// A cell's brightness in each channel: the sum of its samples, or 1 for a light 1-bit cell.
using Cell = std::array<int, 3>;

// Two cells share a byte, the left one in its high half. The four nibbles are gathered into 16
// bits in which white is 1, so a cell is light if at least 12 of them are set.
Cell measure_bitonal_cell(ImageView image, int column, int top) {
  unsigned pixels = 0;
  for (int y = top; y < top + kCell; ++y) {
    pixels = pixels << 4 | (image.row(y)[column / 2] >> (column % 2 ? 0 : 4) & 0xF);
  }
  return {square(kCell) - std::popcount(pixels) <= kMaxLightCellBlacks};
}

// Gray cells leave the last two sums at 0 and a fourth channel is left out, so rises() can compare
// three sums whatever the format. A sum is at most 16 * 255 = 4080.
template <int kChannels>
Cell measure_cell(ImageView image, int column, int top) {
  Cell sums{};
  for (int y = top; y < top + kCell; ++y) {
    const uint8_t* pixels = image.row(y) + column * kCell * kChannels;
    for (int c = 0; c < std::min(kChannels, 3); ++c) {
      for (int x = 0; x < kCell; ++x) sums[c] += pixels[x * kChannels + c];
    }
  }
  return sums;
}

// The first and the last transition of a band are taken for the page's own borders.
class BandRecorder {
 public:
  void record(Vector<int>& list, int entry) {
    // The first entry of a band is not stored, but its list is remembered, so storing starts with
    // the second.
    if (last_list_) list.push_back(entry);
    last_list_ = &list;
  }
  void finish() {
    if (last_list_ && !last_list_->empty()) last_list_->pop_back();
  }

 private:
  // Points into the collector's lists, so the outer vectors must not be resized while a recorder
  // is in use.
  Vector<int>* last_list_ = nullptr;
};

class TransitionCollector {
 public:
  // The threshold is meant per pixel and is scaled to the 16 pixels of a cell: with 10, a sum must
  // rise by more than 160. For 1-bit images the limit is 0, which the step from 0 to 1 exceeds.
  TransitionCollector(ImageView image, int threshold)
      : image_(image),
        max_flat_rise_(image.is_bitonal() ? 0 : square(kCell) * std::clamp(threshold, -256, 256)),
        measure_(image.is_bitonal()
                     ? measure_bitonal_cell
                     : imaging::with_channels(image, [](auto n) { return &measure_cell<n>; })),
        above_(image.width() / kCell) {
    transitions_.by_column.resize(above_.size());
    transitions_.by_band.resize(image.height() / kCell);
  }

  // Bands must be handed in from top to bottom, because above_ carries the cells of earlier bands.
  // Columns outside the span keep the cell they had.
  void collect_block_transitions(int top, Interval pixels) {
    const int band = top / kCell;
    const int last = std::min(pixels.last / kCell, count_of(above_) - 1);
    BandRecorder vertical;
    BandRecorder horizontal;
    std::optional<Cell> left;
    for (int column = pixels.first / kCell; column <= last; ++column) {
      const Cell cell = measure_(image_, column, top);
      if (rises(above_[column], cell)) vertical.record(transitions_.by_column[column], band);
      if (rises(left, cell)) horizontal.record(transitions_.by_band[band], column);
      // Replaced after both comparisons, which need the old values. `left` starts empty in each
      // band, so the first cell has no horizontal transition.
      above_[column] = left = cell;
    }
    vertical.finish();
    horizontal.finish();
  }

  const Transitions& transitions() const { return transitions_; }

 private:
  // One channel that grows lighter by more than the limit is enough. A change to darker does not
  // count, nor does a cell without a neighbour to compare.
  bool rises(const std::optional<Cell>& from, const Cell& to) const {
    return from &&
           std::max({to[0] - (*from)[0], to[1] - (*from)[1], to[2] - (*from)[2]}) > max_flat_rise_;
  }

  ImageView image_;
  int max_flat_rise_;
  Cell (*measure_)(ImageView, int, int);
  Vector<std::optional<Cell>> above_;
  Transitions transitions_;
};

bool has_enough(const Vector<Vector<int>>& lists) {
  size_t count = 0;
  for (const Vector<int>& list : lists) count += list.size();
  return count >= kMinTransitions;
}

}  // namespace

void estimate_content_skew(ImageView image, const tetragon_type& page, int threshold,
                           deskew_params_type& params) {
  // The angle of the edges remains the result for pixel formats that cannot be measured.
  params.alt_angle = params.angle;
  params.alt_confidence = 0;
  if (!imaging::has_bit_pixels(image) && !imaging::has_byte_pixels(image)) return;
  // 98 * 200 / 300 gives 65 pixels at 200 dpi. A 1-bit image keeps at least one cell clear even at
  // a very low resolution.
  const int margin = std::max(truncate(1.0 * kMarginAt300Dpi * image.x_dpi() / 300),
                              image.is_bitonal() ? kCell : 0);
  tetragon_type inside = page;
  inset_tetragon(inside, margin);
  params.alt_angle = degrees(
      std::atan2(inside.top_right.y - inside.top_left.y, inside.top_right.x - inside.top_left.x));

  TransitionCollector collector(image, threshold);
  const int last_column = image.width() - (image.is_bitonal() ? 1 : 2 * kCell);
  const int top = std::max(truncate(std::min(inside.top_left.y, inside.top_right.y)), margin);
  // A cell also reads the three rows below y, so y stays under height - 3 even without a margin.
  const double end = std::min<double>(std::max(inside.bottom_left.y, inside.bottom_right.y),
                                      image.height() - std::max(margin, kCell - 1));
  for (int y = top; y < end; y += kCell) {
    const Interval span = tetragon_span_at_row(y, inside);
    const Interval pixels{std::max(span.first, 0), std::min(span.last, last_column)};
    if (pixels.last - pixels.first > 2 * margin) collector.collect_block_transitions(y, pixels);
  }
  const Transitions& transitions = collector.transitions();
  // Either direction alone may supply the 100 transitions; otherwise the angle of the top side
  // stands with confidence 0.
  if (!has_enough(transitions.by_column) && !has_enough(transitions.by_band)) return;
  const imaging::SkewEstimate skew = search_skew_by_projection(transitions, params.alt_angle);
  params.alt_angle = skew.angle;
  params.alt_confidence = skew.confidence;
}

}  // namespace eqpx
