/*
 * Fits parallel straight lines through the tops and bottoms of character boxes. Well-read
 * characters become anchors, each flagged with the lines it should touch, and least squares gives
 * one slope and three intercepts. Far-off anchors are dropped one at a time with a new fit after
 * each, and too steep a slope is replaced by a level fit. Lines without anchors are then pinned to
 * the first character or derived from the others. Rows grow downwards, so a positive residual lies
 * below its line.
 */
#include "engine/text/recognition/rules/reference_lines.h"

#include <cmath>

#include "engine/text/recognition/rules/char_classes.h"

namespace eqpx::textread {
namespace {

constexpr double kLeastConfidence = 0.33;
constexpr double kMostSlope = 0.1;
constexpr double kUsualXHeight = 0.725;  // Of the cap height,
constexpr double kMostXHeight = 0.9;     // and the most that is believed.
constexpr double kOutlierFactor = 2.5;   // Times the mean distance of the others.
constexpr int kMaxPasses = 10;

constexpr CharSet kShortChars("-=aenr~_:\xE6\xAB\xBB");

// In the order in which their outliers go.
enum Line { kCap, kX, kBase, kLineCount };

template <class T>
using PerLine = std::array<T, kLineCount>;

// Where the template rules out one of two twins, the other can be trusted to touch its lines.
PerLine<CharSet> chars_on_lines(const CharSet& admitted) {
  PerLine<CharSet> on = {kOnCapLine, kOnXLine, kOnBaseline};
  const auto add_unless = [&](Line line, std::string_view chars, const CharSet& rivals) {
    if (!admitted.meets(rivals)) on[line].add(chars);
  };
  for (char capital : std::string_view("CPSUVWXYZ")) {
    if (!admitted.has(to_lower(capital))) on[kCap].add(capital);
    // A twin in the wrong case is trusted too, so a C read where only c is admitted is a small c,
    // and its top belongs to the x-line.
    if (!admitted.has(capital)) on[kX].add(capital);
  }
  for (std::string_view twins : {"Jj", "Mm"}) {
    if (admitted.has(twins[0]) != admitted.has(twins[1])) {
      on[admitted.has(twins[0]) ? kCap : kX].add(twins);
    }
  }
  // The small y, j and p reach below the baseline, so the bottom of such a capital is evidence
  // only where its small form is ruled out.
  for (char capital : std::string_view("YJP")) {
    if (!admitted.has(to_lower(capital))) on[kBase].add(capital);
  }
  add_unless(kCap, "O0", CharSet("o"));
  add_unless(kX, "O0", CharSet("O0"));
  add_unless(kCap, "9", CharSet("gq"));
  add_unless(kBase, "9", CharSet("gq"));
  add_unless(kX, "gq", CharSet("9"));
  return on;
}

// `record` points into the caller's Chars, which must not be resized meanwhile. An anchor with no
// flag set takes no part in the fit.
struct Anchor {
  const char_candidate_type* record;
  PerLine<bool> on{};

  double x() const { return record->centre_x(); }
  double y(int line) const { return line == kBase ? record->bottom : record->top; }
};

Vector<Anchor> trusted_chars(const Chars& chars, const CharSet& admitted) {
  CharSet trusted = admitted;
  for (std::string_view twins : kTwinPairs) {
    if (admitted.meets(CharSet(twins))) trusted.add(twins);
  }
  Vector<Anchor> anchors;
  for (const char_candidate_type& record : chars) {
    if (record.confidence > kLeastConfidence && trusted.has(record.character)) {
      anchors.push_back({&record});
    }
  }
  return anchors;
}

// Leaves `values` sorted, which split_height needs for its least and greatest heights. `values`
// must not be empty; of an even number the upper middle one is taken.
int median_of(Vector<int>& values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// The height that parts capitals from small letters; -1 if the line gives no hint.
int split_height(std::span<const Anchor> anchors) {
  Vector<int> talls;
  Vector<int> shorts;
  for (const Anchor& anchor : anchors) {
    const char_candidate_type& record = *anchor.record;
    const bool is_short = kShortChars.has(record.character);
    if (kTallChars.has(record.character) ||
        (is_short && (has_upper_mark(record) || has_lower_mark(record)))) {
      talls.push_back(record.height());
    } else if (is_short && !is_upper_mark(record.mark) && !is_lower_mark(record.mark) &&
               record.mark_confidence < kClearMarkConfidence) {
      shorts.push_back(record.height());
    }
  }
  if (talls.empty() && shorts.empty()) return -1;
  // A missing group is derived from the other at 4 to 3: with no talls and a median short height
  // of 30, tall is 40 and the split 35.
  int tall = talls.empty() ? 4 * median_of(shorts) / 3 : median_of(talls);
  int low = shorts.empty() ? 3 * tall / 4 : median_of(shorts);
  if (talls.empty() || shorts.empty() || tall - low >= low / 4) return (low + tall) / 2;

  // The two medians are too close: believe the one that lies on its own side of the range.
  const int least = std::min(talls.front(), shorts.front());
  const int greatest = std::max(talls.back(), shorts.back());
  // Example: heights run from 28 to 42, so the middle is 35. Medians of 36 and 40 differ by less
  // than 36 / 4 and the low one is above the middle, so it becomes max(28, 30) = 30 and the split
  // 35.
  const int middle = (least + greatest) / 2;
  if (low >= middle && tall <= middle) return -1;
  if (low >= middle) {
    low = std::max(least, 3 * tall / 4);
  } else if (tall <= middle) {
    tall = std::min(greatest, 4 * low / 3);
  }
  return (low + tall) / 2;
}

void assign_lines(Anchor& anchor, const PerLine<CharSet>& chars_on, int split) {
  const char_candidate_type& record = *anchor.record;
  const char c = record.character;
  // A mark above raises the top of the box, so a small letter with one counts for the cap line
  // instead of the x-line. A mark below moves the bottom, which then says nothing of the baseline.
  anchor.on[kBase] = chars_on[kBase].has(c) && !has_lower_mark(record);
  anchor.on[kCap] = chars_on[kCap].has(c) || (chars_on[kX].has(c) && has_upper_mark(record));
  anchor.on[kX] = chars_on[kX].has(c) && !has_upper_mark(record);
  if (split > 0 && is_one_of(c, kSameShapeLetters)) {
    anchor.on[record.rise() >= split ? kCap : kX] = true;
  }
}

struct ParallelLines {
  double slope = 0;
  PerLine<double> intercept{};
  PerLine<int> count{};

  double residual(const Anchor& anchor, int line) const {
    return anchor.y(line) - intercept[line] - slope * anchor.x();
  }
};

// Least squares, in which each line has the same say in the slope.
ParallelLines fit_parallel_lines(std::span<const Anchor> anchors, bool level) {
  constexpr double kLeastVariance = 0.001;
  ParallelLines fit;
  PerLine<double> mean_x{};
  double covariance = 0;
  double variance = 0;
  for (int line = 0; line < kLineCount; ++line) {
    double x = 0, y = 0, xy = 0, xx = 0;
    for (const Anchor& anchor : anchors) {
      if (!anchor.on[line]) continue;
      ++fit.count[line];
      x += anchor.x();
      y += anchor.y(line);
      xy += anchor.x() * anchor.y(line);
      xx += square(anchor.x());
    }
    const int count = std::max(fit.count[line], 1);
    mean_x[line] = x / count;
    fit.intercept[line] = y / count;
    // Means are added, not sums, so 20 anchors on one line weigh no more than 2 on another. For
    // points (0, 10) and (10, 11) the covariance is 55 - 52.5 = 2.5 and the variance 50 - 25 = 25:
    // slope 0.1, intercept 10.
    covariance += xy / count - mean_x[line] * fit.intercept[line];
    variance += xx / count - square(mean_x[line]);
  }
  // Without spread in x, as with one anchor to a line, no slope can be found and it stays 0.
  if (!level && variance > kLeastVariance) fit.slope = covariance / variance;
  for (int line = 0; line < kLineCount; ++line) fit.intercept[line] -= fit.slope * mean_x[line];
  return fit;
}

// Takes at most one anchor off all its lines and returns whether it did. Its distance must exceed
// both `tolerance` and 2.5 times the mean of the other distances: of 1, 1, 1 and 6 rows, with a
// tolerance of 2, the 6 goes.
bool drop_outlier(std::span<Anchor> anchors, const ParallelLines& fit, double tolerance) {
  const auto in_use = [](const Anchor& anchor) { return anchor.on != PerLine<bool>{}; };
  if (std::ranges::count_if(anchors, in_use) < 2) return false;
  Anchor* worst = nullptr;
  double largest = tolerance;
  double sum = 0;
  int count = 0;
  for (int line = 0; line < kLineCount; ++line) {
    for (Anchor& anchor : anchors) {
      if (!anchor.on[line]) continue;
      const double distance = std::abs(fit.residual(anchor, line));
      sum += distance;
      ++count;
      if (distance > largest) largest = distance, worst = &anchor;
    }
  }
  if (!worst || largest <= kOutlierFactor * (sum - largest) / (count - 1)) return false;
  worst->on = {};
  return true;
}

// A line with nothing to go by passes through the first character.
void pin_missing_lines(ParallelLines& fit, const char_candidate_type& first) {
  const auto pin = [&](Line line) {
    fit.intercept[line] += fit.residual({&first}, line);
    fit.count[line] = 1;
  };
  // One upper line is enough, since complete_upper_lines derives the other from it; the count of 1
  // tells it which one to trust.
  if (fit.count[kCap] == 0 && fit.count[kX] == 0) pin(kX);
  if (fit.count[kBase] == 0) pin(kBase);
}

// From letters that might be small ones and do stay below the cap line.
void guess_x_line(ParallelLines& fit, std::span<const Anchor> anchors) {
  constexpr CharSet kMaybeSmall("CJKMOPSUVWXYZacegmnopqrsuvwxyz");
  const double margin = (fit.intercept[kBase] - fit.intercept[kCap]) / 10;
  double sum = 0;
  int count = 0;
  for (const Anchor& anchor : anchors) {
    const char c = anchor.record->character;
    if (!kMaybeSmall.has(c) || fit.residual(anchor, kCap) <= margin) continue;
    if (is_one_of(c, "PYgq") && fit.residual(anchor, kBase) <= margin) continue;
    sum += fit.residual(anchor, kX);
    ++count;
  }
  if (count > 0) fit.intercept[kX] += sum / count;
}

// The better supported of the two upper lines stands in for one that is missing or implausible.
void complete_upper_lines(ParallelLines& fit) {
  // With the base at 100 and only an x-line, at 71, the cap line goes to 100 - 29 / 0.725 = 60. An
  // x-height of 38 against a cap height of 40 is too close, and the line with fewer anchors moves,
  // at equal counts the x-line.
  const double base = fit.intercept[kBase];
  const double x_height = base - fit.intercept[kX];
  const double cap_height = base - fit.intercept[kCap];
  const bool too_close = x_height > kMostXHeight * cap_height;
  if (fit.count[kCap] < fit.count[kX] && (fit.count[kCap] == 0 || too_close)) {
    fit.intercept[kCap] = base - x_height / kUsualXHeight;
  } else if (fit.count[kX] == 0 || too_close) {
    fit.intercept[kX] = base - kUsualXHeight * cap_height;
  }
}

}  // namespace

baseline_fit_type fit_line_baselines(const Chars& chars, const CharSet& admitted) {
  if (chars.empty()) return {.fitted = true};
  const int largest_rise = std::ranges::max_element(chars, {}, &char_candidate_type::rise)->rise();
  const double tolerance = std::max(1.0, largest_rise / 30.0);

  Vector<Anchor> anchors = trusted_chars(chars, admitted);
  const PerLine<CharSet> chars_on = chars_on_lines(admitted);
  const int split = split_height(anchors);
  for (Anchor& anchor : anchors) {
    // Lower characters, such as dots and dashes, get no lines. For a largest rise of 60 the
    // tolerance is 2 and this limit 14 rows.
    if (anchor.record->rise() >= 7 * tolerance) assign_lines(anchor, chars_on, split);
  }

  ParallelLines fit = fit_parallel_lines(anchors, false);
  // At most nine anchors go, with a fresh fit each time, because one bad anchor distorts the
  // distances of the rest.
  for (int pass = 1; pass < kMaxPasses && drop_outlier(anchors, fit, tolerance); ++pass) {
    fit = fit_parallel_lines(anchors, false);
  }
  // Fitted again, not just levelled, because the intercepts belong to the slope they were found
  // with.
  if (std::abs(fit.slope) > kMostSlope) fit = fit_parallel_lines(anchors, true);
  // Has to precede complete_upper_lines, which measures both heights from the baseline and needs
  // an upper line with a count.
  pin_missing_lines(fit, chars.front());
  if (fit.count[kX] == 0) guess_x_line(fit, anchors);
  complete_upper_lines(fit);

  // The names follow the order of the enum Line. The descender line lies as far below the baseline
  // as the cap line above the x-line: 60, 71 and 100 give 111.
  const auto [cap, x, base] = fit.intercept;
  return {.fitted = true,
          .slope = static_cast<float>(fit.slope),
          .baseline = static_cast<float>(base),
          .cap_line = static_cast<float>(cap),
          .x_line = static_cast<float>(x),
          .descender_line = static_cast<float>(base + x - cap)};
}

}  // namespace eqpx::textread
