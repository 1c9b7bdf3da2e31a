#include "engine/text/lines/line_gaps.h"

#include <optional>

#include "engine/core/bits.h"

namespace eqpx::textlines {
namespace {

constexpr int kMinGapPixels = 10;

// Looks for gaps in the ink along one line.
class GapScan {
 public:
  GapScan(ImageView page, const LineCandidate& line, Axis direction, int gap_percent)
      : min_gap_(std::max<int64_t>(kMinGapPixels, int64_t{gap_percent} * line.char_height / 100)),
        min_ink_(std::clamp(line.char_height / 10, 1, 3)) {
    const Rect area = line.box.widened(1, 1).clipped_to(page.bounds());
    origin_ = area.along(direction).first;
    ink_.resize(area.along(direction).length());
    for (int y = area.top; y <= area.bottom; ++y) {
      const uint8_t* row = page.row(y);
      if (direction == Axis::kVertical) {
        ink_[y - origin_] = count_black(row, area.left, area.right);
      } else {
        for (int x = area.left; x <= area.right; ++x) ink_[x - origin_] += is_black(row, x);
      }
    }
  }

  // The first wide gap after text that begins at `start`; none if there is hardly any text before
  // it.
  std::optional<Interval> gap_after(int start) const {
    std::optional<int> opened;
    int inked = 0;
    for (int position = std::max(origin_, start - 1); position < origin_ + count_of(ink_) - 1;
         ++position) {
      if (ink_[position - origin_] < min_ink_) {
        if (!opened) opened = position;
        inked = 0;
      } else if (opened && ++inked == min_ink_) {
        const Interval gap{*opened, position - inked};
        if (gap.length() >= min_gap_) {
          return gap.first < start + min_ink_ ? std::nullopt : std::optional(gap);
        }
        opened.reset();
      }
    }
    return std::nullopt;
  }

 private:
  int64_t min_gap_;
  int min_ink_;  // Less ink is blank, and fewer inked positions in a row do not end a gap.
  int origin_ = 0;
  Vector<int> ink_;
};

// Leaves the members before the line's first wide gap in it, and returns the others as a line.
std::optional<LineCandidate> split_off_rest(ImageView page, int gap_percent, LineCandidate& line) {
  const auto gap = GapScan(page, line, Axis::kHorizontal, gap_percent).gap_after(line.box.left);
  if (!gap) return std::nullopt;
  const int cut = gap->first + gap->length() / 2;
  LineCandidate rest = line;
  line.remove_members(Axis::kHorizontal, [&](const Component& c) { return c.box.left >= cut; });
  rest.remove_members(Axis::kHorizontal, [&](const Component& c) { return c.box.left < cut; });
  if (rest.members.empty()) return std::nullopt;
  return rest;
}

}  // namespace

void split_lines_at_gaps(ImageView page, int gap_percent, LineList& lines) {
  LineList pieces;
  for (LineCandidate& line : lines) {
    pieces.push_back(std::move(line));
    if (!pieces.back().supported) continue;
    while (auto rest = split_off_rest(page, gap_percent, pieces.back())) {
      pieces.push_back(std::move(*rest));
    }
  }
  lines = std::move(pieces);
}

Vector<text_word_type> split_text_line_into_words(ImageView page, const LineCandidate& line,
                                                  Axis direction, int gap_percent) {
  const GapScan scan(page, line, direction, gap_percent);
  Vector<text_word_type> words;
  const auto add_word = [&](const Rect& box) {
    words.push_back({corners_of(levelled(box, direction)), count_of(words)});
  };
  Rect rest = levelled(line.box, direction);
  while (count_of(words) + 1 < kMaxLineWords) {
    const auto gap = scan.gap_after(rest.left);
    if (!gap) break;
    add_word({rest.left, rest.top, gap->first, rest.bottom});
    rest.left = gap->last + 1;
  }
  add_word(rest);
  return words;
}

}  // namespace eqpx::textlines
