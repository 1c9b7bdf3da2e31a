/*
 * Filters and orders the lines in place. Each line is cut to its best run and loses leading
 * characters outside the image; then the lines are sorted by their height in the upright document,
 * and last those that are too short or hold too many spaces are dropped. That test has to follow
 * the trimming, which changes both counts.
 */
#include "engine/codeline/mrz/line_cleanup.h"

#include "engine/codeline/band/band_frame.h"

namespace eqpx::codeline {
namespace {

constexpr int kMinRunLength = 20;
constexpr int kMinLineLength = 27;
constexpr int kMaxSpaces = 3;

bool is_blank(const mrz_char_type& c) { return c.best_char == ' '; }

// Cuts a line that has picked up something at both ends to its surest long run of characters.
void keep_best_run(MrzChars& chars) {
  const auto first = std::ranges::find_if_not(chars, is_blank);
  if (first == chars.end()) return;
  auto best_first = first;
  auto best_end = std::find_if_not(chars.rbegin(), chars.rend(), is_blank).base();
  double best_confidence = 0;
  for (auto run = first; run != chars.end();) {
    const auto end = std::find_if(run, chars.end(), is_blank);
    double confidence = 0;
    // Confidences are digits stored as characters, so '7' counts 7. A run of 22 with a mean of 8
    // beats one of 30 with 7.5; of equally sure runs the first stays.
    for (auto c = run; c != end; ++c) confidence += c->confidence - '0';
    confidence /= static_cast<double>(end - run);
    if (end - run >= kMinRunLength && confidence > best_confidence) {
      best_first = run;
      best_end = end;
      best_confidence = confidence;
    }
    run = std::find_if_not(end, chars.end(), is_blank);
  }
  // Both ends must change, so a line with something extra on one side only stays as it is.
  if (best_first != chars.begin() && best_end != chars.end())
    chars = MrzChars(best_first, best_end);
}

// Where the line, prolonged, crosses the middle of the image.
double_point_type middle_crossing(ImageView image, const MrzLine& line) {
  const Axis axis = axis_between(line.start, line.end);
  const double middle = image.extent(axis) / 2;
  const double across =
      point_on_line(oriented(other(axis), line.start), oriented(other(axis), line.end), middle);
  return oriented(axis, double_point_type{middle, across});
}

void sort_from_top(ImageView image, int orientation, MrzLines& lines) {
  if (orientation == EQPX_BAND_UNDECIDED) return;
  const Axis axis = orientation <= EQPX_BAND_UPSIDE_DOWN ? Axis::kHorizontal : Axis::kVertical;
  const int angle = 90 * turns_to_upright(axis, orientation);
  // Slanted lines may start at different distances from the edge, so their starts would not show
  // which is higher.
  std::ranges::stable_sort(lines, {}, [&](const MrzLine& line) {
    return rotate_point(image.width(), image.height(), angle, middle_crossing(image, line)).y;
  });
}

// Cuts up to the first character whose centre lies in the image. If there is none the line stays
// whole, and characters outside that follow the first one inside stay too.
void drop_chars_before_image(ImageView image, MrzChars& chars) {
  const auto inside = std::ranges::find_if(chars, [&](const mrz_char_type& c) {
    return c.centre.x >= 0 && c.centre.x < image.width() && c.centre.y >= 0 &&
           c.centre.y < image.height();
  });
  if (inside != chars.end()) chars.erase(chars.begin(), inside);
}

}  // namespace

Status clean_up_mrz_lines(ImageView image, int orientation, MrzLines& lines) {
  std::erase_if(lines, [](const MrzLine& line) { return line.chars.empty(); });
  for (MrzLine& line : lines) {
    // A line without extent has no direction to be prolonged in for the sort. A single line needs
    // no sorting.
    if (lines.size() > 1 && length_of(line.start, line.end) == 0) {
      return return_error(Status::kImageProcessing);
    }
    keep_best_run(line.chars);
    drop_chars_before_image(image, line.chars);
  }
  sort_from_top(image, orientation, lines);
  std::erase_if(lines, [](const MrzLine& line) {
    return line.length() < kMinLineLength ||
           std::ranges::count_if(line.chars, is_blank) > kMaxSpaces;
  });
  return Status::kOk;
}

}  // namespace eqpx::codeline
