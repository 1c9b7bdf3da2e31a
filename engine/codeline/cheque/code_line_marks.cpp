/*
 * Maps the boxes of the read characters from the upright strip back into the image and keeps the
 * right edge of each non-space as a mark. The marks are then sifted, first by reading margin and
 * then by how well they agree on a base line and a height. The band gets its reference points from
 * the outermost marks that are left, so the marks have to stay in reading order throughout.
 */
#include "engine/codeline/cheque/code_line_marks.h"

#include "numeric/line_fit.h"

namespace eqpx::codeline {
namespace {

constexpr double kWellReadMargin = 0.7;
// In character heights.
constexpr double kBaselineTolerance = 0.25;
// With a usual height of 40 pixels, a mark is dropped once its foot or its height is off by 5.
constexpr double kSureDeviation = 0.125;

// The right edge of a character, which is what keeps the pitch.
struct Mark {
  int index = 0;
  double_point_type top{};  // In the image.
  double_point_type foot{};
  double_point_type strip_foot{};  // In the upright strip.
  double height = 0;
};

// The well-read characters that stand on the base line and have the usual height.
Vector<Mark> sure_marks(Vector<Mark> marks, const CodeLineChars& chars, int min_chars) {
  std::erase_if(marks, [&](const Mark& m) { return chars[m.index].margin() <= kWellReadMargin; });
  if (marks.empty()) return marks;
  Vector<double> heights;
  Vector<int> x;
  Vector<int> y;
  for (const Mark& mark : marks) {
    heights.push_back(mark.height);
    x.push_back(truncate(mark.strip_foot.x));
    y.push_back(truncate(mark.strip_foot.y));
  }
  std::ranges::sort(heights);
  // The upper median, which a few badly cut characters hardly move: 30, 38, 40 and 41 give 40.
  const double usual = heights[heights.size() / 2];
  const LineFit base = fit_line_lms_int(x, y, min_chars, kBaselineTolerance * usual);
  std::erase_if(marks, [&](const Mark& mark) {
    const double off_base = base.slope * mark.strip_foot.x + base.offset - mark.strip_foot.y;
    return std::max(std::abs(off_base), std::abs(mark.height - usual)) >= kSureDeviation * usual;
  });
  return marks;
}

void mark_digit_heights(Vector<Mark> marks, const CodeLineChars& chars, code_line_band_type& band) {
  std::erase_if(marks, [&](const Mark& mark) { return !is_digit(chars.best(mark.index)); });
  if (marks.empty()) return;
  double mean_height = 0;
  for (const Mark& mark : marks) mean_height += mark.height / count_of(marks);
  // The foot stays and the top slides along the edge: with a mean of 30 and a height of 20 it ends
  // up 1.5 times as far from the foot.
  const auto at_mean_height = [&](const Mark& mark) {
    const double scale = mean_height / mark.height;
    return PointPair{{{mark.foot.x + (mark.top.x - mark.foot.x) * scale,
                       mark.foot.y + (mark.top.y - mark.foot.y) * scale},
                      mark.foot}};
  };
  band.first_sure_height = at_mean_height(marks.front());
  band.last_sure_height = at_mean_height(marks.back());
}

}  // namespace

Status mark_code_line_chars(const BandStrip& strip, const CodeLineChars& chars, int min_chars,
                            code_line_band_type& band, Vector<tetragon_type>& places) {
  Vector<Mark> marks;
  for (int i = 0; i < chars.length(); ++i) {
    if (chars.best(i) == ' ') continue;
    tetragon_type& place = places.emplace_back();
    EQPX_TRY(strip.map_to_image(chars[i].box, place));
    const tetragon_type cell = strip.unenlarged(chars[i].box);
    marks.push_back({i, place.top_right, place.bottom_right, cell.bottom_right,
                     length_of(cell.top_right, cell.bottom_right)});
  }
  if (marks.empty()) return Status::kOk;

  const Vector<Mark> sure = sure_marks(marks, chars, min_chars);
  // A single sure mark spans nothing, so with fewer than two all marks serve.
  const Vector<Mark>& ruler = sure.size() >= 2 ? sure : marks;
  band.char_count = chars.length();
  band.end_char_points = {marks.front().foot, marks.back().foot};
  band.sure_char_points = {ruler.front().foot, ruler.back().foot};
  // Indices count the skipped spaces too, so marks at 2 and 20 are 18 places apart.
  band.sure_char_span = ruler.back().index - ruler.front().index;
  mark_digit_heights(sure, chars, band);
  return Status::kOk;
}

}  // namespace eqpx::codeline
