// Paints the listed punch holes of a side with the paper around them. Each hole is filled with the
// dominant colour of a ring around it, inside the page; a round hole of a gray or colour page takes
// a blend that carries on the texture just outside it, split along a chord when the hole sits on
// the border of two areas of different colour.

#include <cmath>

#include "engine/core/bits.h"
#include "engine/core/drawing.h"
#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/image_check.h"
#include "engine/modules/holes/hole_fill.h"
#include "engine/modules/module_steps.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/results/stored_page_result.h"
#include "engine/records/settings/enable_rules.h"
#include "engine/records/settings/punch_hole_settings.h"

namespace eqpx {
namespace {

constexpr int kDegrees = 360;
// Per channel and exclusive: a difference of 31 still matches, 32 does not.
constexpr uint8_t kSameColor = 32;
constexpr int kBins = 32;
constexpr int kPaddedBins = kBins + 4;  // Two empty levels on each side.
constexpr int kClearOfSplit = 10;       // Angles by which one side must win.
constexpr double kPi = 3.141592654;
constexpr unsigned kTextureSeed = 1;  // The same page always comes out the same.

// For gray and colour pages `count` covers the neighbouring levels too, not just the pixels of
// `color`. For bitonal pages it is the number of samples.
struct LocalBackground {
  Rgb color;
  int count = 0;
};

// A histogram of colours with 32 levels per channel, padded to 36. It is large, at 46656 counters
// per table, so one object serves all the holes of a page and is cleared before each.
class ColorVotes {
 public:
  ColorVotes() : counts_(kPaddedBins * kPaddedBins * kPaddedBins), smoothed_(counts_.size()) {}

  void clear() { std::ranges::fill(counts_, 0); }
  void add(int red, int green, int blue) {
    ++counts_[at(red / 8 + 2, green / 8 + 2, blue / 8 + 2)];
  }

  // Picks by smoothed sums, so that a colour whose votes straddle a border between levels is not
  // beaten by a narrower one. It returns `wanted` entries even if the votes run out; the surplus
  // ones have a count of 0. The smoothed table needs no clearing, since the first loop rewrites
  // the levels that are searched.
  Vector<LocalBackground> pick(int wanted) {
    for (int r = 1; r < kPaddedBins - 1; ++r)
      for (int g = 1; g < kPaddedBins - 1; ++g)
        for (int b = 1; b < kPaddedBins - 1; ++b)
          smoothed_[at(r, g, b)] = around(counts_, r, g, b, 1);
    Vector<LocalBackground> picked;
    for (int i = 0; i < wanted; ++i) {
      int best = -1;
      int best_sum = -1;
      for (int r = 2; r < kPaddedBins - 2; ++r)
        for (int g = 2; g < kPaddedBins - 2; ++g)
          for (int b = 2; b < kPaddedBins - 2; ++b)
            if (smoothed_[at(r, g, b)] > best_sum)
              best_sum = smoothed_[at(r, g, b)], best = at(r, g, b);
      const int r = best / (kPaddedBins * kPaddedBins);
      const int g = best / kPaddedBins % kPaddedBins;
      const int b = best % kPaddedBins;
      // The smoothed sum finds the neighbourhood, and the fullest single level in it gives the
      // colour.
      int peak = -1;
      Rgb color;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dg = -1; dg <= 1; ++dg)
          for (int db = -1; db <= 1; ++db)
            if (counts_[at(r + dr, g + dg, b + db)] > peak) {
              peak = counts_[at(r + dr, g + dg, b + db)];
              color = {level(r + dr), level(g + dg), level(b + db)};
            }
      picked.push_back({color, best_sum});
      // Levels up to two away share votes with the one picked, so they are wiped to keep the next
      // pick from being the same colour again. The search covers 2 to 33, so the padding keeps
      // these indices within 0 to 35 without a test.
      for (int dr = -2; dr <= 2; ++dr)
        for (int dg = -2; dg <= 2; ++dg)
          for (int db = -2; db <= 2; ++db) smoothed_[at(r + dr, g + dg, b + db)] = 0;
    }
    return picked;
  }

 private:
  static int at(int r, int g, int b) { return (r * kPaddedBins + g) * kPaddedBins + b; }
  static uint8_t level(int padded) {
    // The middle of the level: a red of 200 is stored at 200 / 8 + 2 = 27 and comes back as 204.
    // The padding next to the range would give -4 or 260, hence the clamp.
    return static_cast<uint8_t>(std::clamp(8 * (padded - 2) + 4, 0, 255));
  }
  static int around(const Vector<int>& v, int r, int g, int b, int reach) {
    int sum = 0;
    for (int dr = -reach; dr <= reach; ++dr)
      for (int dg = -reach; dg <= reach; ++dg)
        for (int db = -reach; db <= reach; ++db) sum += v[at(r + dr, g + dg, b + db)];
    return sum;
  }

  Vector<int> counts_;
  Vector<int> smoothed_;
};

// The one-channel counterpart of ColorVotes::pick, with range tests in place of padding. A tie
// goes to the darker level, because max_element returns the first of equals.
Vector<LocalBackground> pick_gray_backgrounds(const std::array<int, kBins>& counts, int wanted) {
  std::array<int, kBins> smoothed{};
  for (int i = 0; i < kBins; ++i) {
    for (int d = -1; d <= 1; ++d) {
      if (i + d >= 0 && i + d < kBins) smoothed[i] += counts[i + d];
    }
  }
  Vector<LocalBackground> picked;
  for (int n = 0; n < wanted; ++n) {
    const int best = static_cast<int>(std::ranges::max_element(smoothed) - smoothed.begin());
    int peak = -1;
    int level = best;
    for (int d = -1; d <= 1; ++d) {
      if (best + d >= 0 && best + d < kBins && counts[best + d] > peak)
        peak = counts[best + d], level = best + d;
    }
    picked.push_back({Rgb::gray(static_cast<uint8_t>(8 * level + 4)), smoothed[best]});
    for (int d = -2; d <= 2; ++d) {
      if (best + d >= 0 && best + d < kBins) smoothed[best + d] = 0;
    }
  }
  return picked;
}

struct HoleGeometry {
  Point centre;
  int diameter = 0;        // As found.
  int outer_diameter = 0;  // As filled.
};

// The colours seen around a hole inside the page, the commonest first.
Vector<LocalBackground> estimate_hole_backgrounds(ImageView image, const HoleGeometry& hole,
                                                  const tetragon_type& page, int wanted,
                                                  ColorVotes& votes) {
  const int cx = hole.centre.x;
  const int cy = hole.centre.y;
  // The samples lie in a square that reaches one found diameter from the centre, less the circle
  // to be filled. For a diameter of 40 filled as 44, a row through the centre is sampled from 22
  // to 40 pixels out on either side.
  const int reach = hole.diameter;
  const int r = hole.outer_diameter / 2;
  const int first_column = std::max(0, cx - reach);
  const int last_column = std::min(cx + reach, image.width() - 1);
  const auto outside_hole = [&](int x, int y) {
    // Rows clear of the circle return here, which also keeps the root below from getting a
    // negative number.
    if (std::abs(y - cy) >= r) return true;
    const int w = static_cast<int>(std::sqrt(r * r - (y - cy) * (y - cy) + 0.5));
    return x <= cx - w || x >= cx + w;
  };
  const int first_row = std::max(0, cy - reach);
  const int end_row = std::min(cy + reach, image.height());
  if (image.is_bitonal()) {
    int white = 0;
    int samples = 0;
    for (int y = first_row; y < end_row; y += 8) {
      // One pixel in eight each way is enough for a majority. The columns are those of the form 8k
      // + 7, starting at or after first_column: 13 gives 15.
      for (int x = first_column / 8 * 8 + 7; x <= last_column; x += 8) {
        if (!outside_hole(x, y) || !tetragon_contains_point(x, y, page)) continue;
        ++samples;
        white += is_white(image.row(y), x);
      }
    }
    // One entry comes back whatever `wanted` is. A tie gives white, and so does a hole with no
    // sample inside the page.
    return {{Rgb::gray(2 * white >= samples ? kWhite : kBlack), samples}};
  }
  std::array<int, kBins> gray{};
  votes.clear();
  for (int y = first_row; y < end_row; ++y) {
    const uint8_t* row = image.row(y);
    for (int x = first_column; x <= last_column; ++x) {
      if (!outside_hole(x, y) || !tetragon_contains_point(x, y, page)) continue;
      const uint8_t* pixel = row + x * image.channels();
      if (image.is_gray()) {
        ++gray[pixel[0] / 8];
      } else {
        // Pixels hold blue, green, red in that order, while add() takes red first.
        votes.add(pixel[2], pixel[1], pixel[0]);
      }
    }
  }
  return image.is_gray() ? pick_gray_backgrounds(gray, wanted) : votes.pick(wanted);
}

bool matches(ImageView image, const uint8_t* pixel, Rgb color) {
  const uint8_t bytes[3] = {color.blue, color.green, color.red};
  // A gray background has equal channels, so its red stands for the level.
  if (image.is_gray()) return std::abs(pixel[0] - color.red) < kSameColor;
  for (int c = 0; c < 3; ++c) {
    if (std::abs(pixel[c] - bytes[c]) >= kSameColor) return false;
  }
  return true;
}

using Profile = std::array<int, kDegrees>;

// For each background, counts by degree the matching pixels on `smooth` circles, the first of them
// at the rim of the fill. A pixel close to two backgrounds counts for both. Angles run
// counter-clockwise, which is why the sine is subtracted from a row number that grows downwards.
Vector<Profile> build_ring_profiles(ImageView image, const HoleGeometry& hole,
                                    std::span<const LocalBackground> backgrounds, int smooth) {
  const int n = count_of(backgrounds);
  Vector<Profile> profiles(n, Profile{});
  const int start = hole.outer_diameter / 2;
  for (int j = 0; j < kDegrees; ++j) {
    const double angle = j * kPi / 180;
    for (int radius = start; radius < start + smooth; ++radius) {
      const int x = static_cast<int>(hole.centre.x + std::cos(angle) * radius);
      const int y = static_cast<int>(hole.centre.y - std::sin(angle) * radius);
      if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
      const uint8_t* pixel = image.pixel(x, y);
      for (int k = 0; k < n; ++k) {
        if (!matches(image, pixel, backgrounds[k].color)) continue;
        // Each match also counts for the n angles on either side, which bridges small gaps, so one
        // angle can reach (2n + 1) * smooth. Adding 360 keeps the remainder positive: -2 becomes
        // 358.
        for (int a = j - n; a <= j + n; ++a) ++profiles[k][(a + kDegrees) % kDegrees];
      }
    }
  }
  return profiles;
}

struct RingAnalysis {
  // Has no default value, so it must be filled before it is read, as both users of this struct do.
  std::array<bool, kMaxLocalBackgrounds> usable;
  int main = 0;
  bool split = false;
  int chord_from = 0;  // Degrees.
  int chord_to = 0;
};

// Where each background is seen on the ring around a hole.
class RingPresence {
 public:
  // The threshold is a third of the highest possible count shared among the backgrounds. For 2
  // backgrounds and a `smooth` of 6 it is 30 / 2 / 3 = 5, so an angle needs 6 or more. There must
  // be at least one profile, because their number is a divisor.
  RingPresence(std::span<const Profile> profiles, int smooth)
      : profiles_(profiles),
        threshold_((2 * count_of(profiles) + 1) * smooth / count_of(profiles) / 3) {}

  bool at(int k, int angle) const { return profiles_[k][angle % kDegrees] > threshold_; }
  int count() const { return count_of(profiles_); }

 private:
  std::span<const Profile> profiles_;
  int threshold_;
};

// The middle angles of the runs where both of two backgrounds are seen, ascending.
Vector<int> crossing_angles(const RingPresence& seen) {
  const auto both = [&](int angle) { return seen.at(0, angle) && seen.at(1, angle); };
  Vector<int> middles;
  // Going on past 359 lets a run that begins before 0 degrees be followed to its end: 350 to 370
  // has its middle at 360, which is 0.
  for (int a = 0; a < 2 * kDegrees; ++a) {
    if (!both(a) || (a > 0 && both(a - 1))) continue;
    int end = a;
    while (end + 1 < 2 * kDegrees && both(end + 1)) ++end;
    middles.push_back((a + end) / 2 % kDegrees);
    if (end > kDegrees - 1) break;
    a = end;
  }
  std::ranges::sort(middles);
  return middles;
}

// The chord between two crossings that parts the two backgrounds best, if it parts them clearly.
void find_chord(const RingPresence& seen, RingAnalysis& result) {
  result.main = 0;
  const Vector<int> middles = crossing_angles(seen);
  if (count_of(middles) < 2) return;  // One crossing gives no chord.
  int best = INT_MIN;
  int margin = 0;
  for (size_t f = 0; f < middles.size(); ++f) {
    for (size_t g = f + 1; g < middles.size(); ++g) {
      int ambiguous = 0, l = 0, m = 0;  // l: background 1 inside the arc or 0 outside it.
      // Angles where one background alone is seen vote on how the pair of crossings parts them:
      // `l` for background 1 inside the arc and 0 outside, `m` for the reverse. Angles with both
      // count against the pair. With 170 angles of background 1 inside, 170 of background 0
      // outside and 20 of both, l is 340 and the score 320.
      for (int angle = 0; angle < kDegrees; ++angle) {
        const bool first = seen.at(0, angle);
        const bool second = seen.at(1, angle);
        const bool inside = middles[f] <= angle && angle < middles[g];
        if (first && second) {
          ++ambiguous;
        } else if (second) {
          ++(inside ? l : m);
        } else if (first) {
          ++(inside ? m : l);
        }
      }
      const int score = std::abs(l - m) - ambiguous;
      if (score <= best) continue;
      best = score;
      // From here on `main` names the background seen along the arc from chord_from to chord_to.
      // chord_line relies on that to orient the line.
      result.main = l >= m ? 1 : 0;
      margin = (l >= m ? l : m) - ambiguous;
      result.chord_from = middles[f], result.chord_to = middles[g];
    }
  }
  result.split = margin > kClearOfSplit;
  // In a split each part blends with its own background, so both must be usable.
  if (result.split) result.usable[0] = result.usable[1] = true;
}

// Which backgrounds may blend into the fill, which one fills, and whether the hole is split.
RingAnalysis analyse_ring_profiles(std::span<const Profile> profiles, int smooth,
                                   int co_occurrence) {
  RingAnalysis result;
  result.usable.fill(true);
  const RingPresence seen(profiles, smooth);
  const int n = seen.count();
  Vector<int> angles(n);
  // together[k][l] counts the angles at which both are seen. It is symmetric, so testing the pairs
  // with l above k is enough.
  Vector<Vector<int>> together(n, Vector<int>(n));
  for (int angle = 0; angle < kDegrees; ++angle) {
    for (int k = 0; k < n; ++k) {
      if (!seen.at(k, angle)) continue;
      ++angles[k];
      for (int l = 0; l < n; ++l) together[k][l] += seen.at(l, angle);
    }
  }
  const auto compatible = [&](int k, int l) {
    // The percentage is of the full circle: at 10, two backgrounds must be seen together at more
    // than 36 angles.
    return together[k][l] > co_occurrence * kDegrees / 100;
  };
  bool all = true;
  for (int k = 0; k < n; ++k) {
    for (int l = k + 1; l < n; ++l) all = all && compatible(k, l);
  }
  // The defaults then hold: background 0, the commonest, fills, and all of them may blend in.
  if (all) return result;  // One mixed background.
  result.usable.fill(false);
  // The backgrounds do not all mix, so the one seen at the most angles leads. Its share of the
  // ring counts here, not its number of pixels.
  result.main = static_cast<int>(std::ranges::max_element(angles) - angles.begin());
  result.usable[result.main] = true;
  // Admitted in order of frequency. A later one must be compatible with those already in, so of
  // two that suit the main background but not each other, the commoner stays.
  for (int k = 0; k < n; ++k) {
    if (k == result.main || !compatible(k, result.main)) continue;
    bool with_all = true;
    for (int l = 0; l < n; ++l)
      with_all = with_all && (!result.usable[l] || l == k || compatible(k, l));
    result.usable[k] = with_all;
  }
  if (n == 2) find_chord(seen, result);
  return result;
}

// The line a * x + b * y + c = 0; the sign of the left side tells on which part of the hole a
// point lies.
struct Chord {
  double a = 0, b = 0, c = 0;
};

Chord chord_line(const HoleGeometry& hole, const RingAnalysis& ring) {
  const double radius = hole.outer_diameter / 2;
  const auto on_circle = [&](double degrees) {
    const double angle = degrees * kPi / 180;
    return double_point_type{hole.centre.x + std::cos(angle) * radius,
                             hole.centre.y - std::sin(angle) * radius};
  };
  const double_point_type p1 = on_circle(ring.chord_from);
  const double_point_type p2 = on_circle(ring.chord_to);
  Chord chord{p2.y - p1.y, p1.x - p2.x, p2.x * p1.y - p2.y * p1.x};
  const double_point_type middle = on_circle((ring.chord_from + ring.chord_to) * 0.5);
  const double at_middle = chord.a * middle.x + chord.b * middle.y + chord.c;
  // Fixes the sign so that background 1 is on the negative side, as fill_blended_pixel expects.
  // The middle of the arc lies in the part of `main`, so its sign shows whether to flip.
  if ((at_middle > 0 && ring.main == 1) || (at_middle < 0 && ring.main == 0)) {
    chord = {-chord.a, -chord.b, -chord.c};
  }
  return chord;
}

void put_color(MutableImageView image, uint8_t* pixel, Rgb color) {
  if (image.is_gray()) {
    pixel[0] = color.red;
  } else {
    pixel[0] = color.blue, pixel[1] = color.green, pixel[2] = color.red;
  }
}

// The state of one blended fill of a round hole.
struct BlendedFill {
  MutableImageView image;
  const HoleGeometry& hole;
  std::span<const LocalBackground> backgrounds;
  const RingAnalysis& ring;
  Chord chord;  // Splits the hole between the two backgrounds, when the ring says it is split.
  std::uniform_int_distribution<int> offset;  // Pixels of jitter in where the rim is sampled.
  NoiseSource& random;
  int radius = 0;
};

// Paints one pixel of the hole in its background, and blends it towards a sample of the rim on
// its ray from the centre when the sample is of a usable background of the pixel's side.
void fill_blended_pixel(BlendedFill& fill, int x, int y) {
  const MutableImageView image = fill.image;
  const RingAnalysis& ring = fill.ring;
  std::array<bool, kMaxLocalBackgrounds> open;
  open.fill(true);
  uint8_t* pixel = image.pixel(x, y);
  int base = ring.main;
  if (ring.split) {
    // A pixel on the chord itself goes to background 1. The other background is then closed, so
    // that its colour does not bleed across.
    base = fill.chord.a * x + fill.chord.b * y + fill.chord.c <= 0 ? 1 : 0;
    open[1 - base] = false;
  }
  put_color(image, pixel, fill.backgrounds[base].color);
  const Point centre = fill.hole.centre;
  const int dx = x - centre.x;
  const int dy = y - centre.y;
  const double distance = std::sqrt(1.0 * dx * dx + dy * dy);
  // The centre has no direction to sample in, and its distance would be a zero divisor. It keeps
  // the plain colour.
  if (distance <= 0) return;
  const int rim = fill.radius + 1;
  // The jitter points away from the centre on both axes, and the rim is one pixel outside the
  // radius, because the pixels inside are being overwritten and no longer show the paper.
  const int jitter_x = fill.offset(fill.random) * (dx < 0 ? -1 : 1);
  const int jitter_y = fill.offset(fill.random) * (dy < 0 ? -1 : 1);
  const int sample_x = centre.x + true_int(dx * rim / distance) + jitter_x;
  const int sample_y = centre.y + true_int(dy * rim / distance) + jitter_y;
  if (sample_x < 0 || sample_y < 0 || sample_x >= image.width() || sample_y >= image.height()) {
    return;
  }
  const uint8_t* sample = image.pixel(sample_x, sample_y);
  for (int k = 0; k < count_of(fill.backgrounds); ++k) {
    const Rgb color = fill.backgrounds[k].color;
    // A sample that matches no usable background, such as print beside the hole, leaves the plain
    // colour in place.
    if (!ring.usable[k] || !open[k] || !matches(image, sample, color)) continue;
    const uint8_t own[3] = {color.blue, color.green, color.red};
    for (int channel = 0; channel < (image.is_gray() ? 1 : 3); ++channel) {
      const int level = image.is_gray() ? color.red : own[channel];
      // The sample's weight grows from the centre to the rim. With a level of 200, a sample of
      // 220, a rim of 21 and a distance of 10.5, the result is 210. The painted pixels stay within
      // half a pixel of the radius, so the weight of the level does not turn negative.
      pixel[channel] =
          static_cast<uint8_t>((level * (rim - distance) + sample[channel] * distance) / rim);
    }
    return;
  }
}

void fill_round_hole_blended(MutableImageView image, const HoleGeometry& hole,
                             std::span<const LocalBackground> backgrounds, const RingAnalysis& ring,
                             int smooth, NoiseSource& random) {
  BlendedFill fill{.image = image,
                   .hole = hole,
                   .backgrounds = backgrounds,
                   .ring = ring,
                   .chord = ring.split ? chord_line(hole, ring) : Chord{},
                   .offset = std::uniform_int_distribution<int>(0, smooth - 1),
                   .random = random,
                   .radius = hole.outer_diameter / 2};
  const int radius = fill.radius;
  const Point centre = hole.centre;
  for (int y = std::max(0, centre.y - radius); y <= std::min(centre.y + radius, image.height() - 1);
       ++y) {
    const int dy = y - centre.y;
    const int reach = static_cast<int>(std::sqrt(1.0 * radius * radius - dy * dy) + 0.5);
    for (int x = std::max(0, centre.x - reach); x <= std::min(centre.x + reach, image.width() - 1);
         ++x) {
      fill_blended_pixel(fill, x, y);
    }
  }
}

// The hole's rectangle, rebuilt inside its box from the tilt of its column, grown by the margin.
void fill_rect_hole(MutableImageView image, int margin, Rgb color, const punch_hole_type& hole) {
  const double slope = hole.column_slope;
  const double tilt = std::abs(slope);
  const Rect& box = hole.box;
  // The box is as wide as top_run + tilt * side_run and as high as side_run + tilt * top_run; the
  // lines below solve these two for the runs. A box of 50 x 100 with a tilt of 0.1 gives runs of
  // about 40.4 and 96. A slope of 0 gives the box itself. The slope must not be 1 or -1, where the
  // divisor is zero.
  const double box_width = box.width();
  const double box_height = box.height();
  // How far the rectangle's top side runs across and its left side runs down.
  const double top_run = (box_width - tilt * box_height) / (1 - slope * slope);
  const double side_run = box_height - tilt * top_run;
  const double left = box.left, top = box.top, right = box.right, bottom = box.bottom;
  tetragon_type shape = slope >= 0 ? tetragon_type{{left, top + tilt * top_run},
                                                   {left + top_run, top},
                                                   {left + tilt * side_run, bottom},
                                                   {right, top + side_run}}
                                   : tetragon_type{{left + tilt * side_run, top},
                                                   {right, top + tilt * top_run},
                                                   {left, top + side_run},
                                                   {left + top_run, bottom}};
  // A negative inset grows the shape. The area below is widened by the same margin, or the grown
  // part would be cut off.
  static_cast<void>(inset_tetragon(shape, -margin));
  const Rect area = box.widened(margin, margin).clipped_to(image.bounds());
  for (int y = area.top; y <= area.bottom; ++y) {
    const Interval span = tetragon_span_at_row(y, shape);
    const int first = std::max(span.first, area.left);
    const int last = std::min(span.last, area.right);
    if (first <= last) image_fill_row_span(image, y, first, last, color);
  }
}

}  // namespace

// Works through the list in order and in place, so a hole's ring may include the fill of an
// earlier neighbour. max_num_local_bkg must be from 1 to kMaxLocalBackgrounds, because found[0] is
// read without a test and the ring's arrays have that size.
Status fill_holes_into(MutableImageView image, const fill_holes_settings_type& settings,
                       const tetragon_type& corners, std::span<const punch_hole_type> holes) {
  if (holes.empty()) return Status::kOk;
  EQPX_TRY(check_image(image));
  ColorVotes votes;
  const int x_dpi = image.x_dpi();
  // The settings' distances are for 300 dpi: a step of 15 is 10 pixels at 200 dpi. The corners are
  // moved by it before they limit where colours are sampled.
  const tetragon_type page =
      inset_across_left_side(corners, x_dpi * double{1.0 * settings.step_in_dist} / 300).tetragon;
  const int delta = settings.delta_diameter * x_dpi / 300;
  const int margin = settings.rect_margin * x_dpi / 300;
  // Created once for the page and drawn from hole by hole, so the texture of a hole depends on the
  // blended ones before it.
  NoiseSource random(kTextureSeed);
  for (const punch_hole_type& hole : holes) {
    if (!hole.is_hole()) continue;
    const HoleGeometry geometry = {hole.center, hole.diameter, hole.diameter + delta};
    const Vector<LocalBackground> found =
        estimate_hole_backgrounds(image, geometry, page, settings.max_num_local_bkg, votes);
    // The first background counts in any case. The next ones need the given percentage of its
    // count: with 1000 and 20 percent, 200 is kept and 199 ends the list.
    int significant = 1;
    while (significant < count_of(found) &&
           found[significant].count >= found[0].count * settings.local_bkg_count_perc / 100) {
      ++significant;
    }
    const std::span<const LocalBackground> backgrounds(found.data(), significant);
    // Bitonal pages have no levels to blend, so their round holes get a plain circle.
    if (hole.kind == HoleKind::kRound && !image.is_bitonal() && settings.fill_type == 2) {
      RingAnalysis ring;
      // With a single background there is nothing to analyse: it fills the hole and may also
      // blend, without a split.
      ring.usable.fill(true);
      if (significant >= 2) {
        const Vector<Profile> profiles =
            build_ring_profiles(image, geometry, backgrounds, settings.smooth_dist);
        ring = analyse_ring_profiles(profiles, settings.smooth_dist, settings.bkg_co_occ_perc);
      }
      fill_round_hole_blended(image, geometry, backgrounds, ring, settings.smooth_dist, random);
    } else if (hole.kind == HoleKind::kRound) {
      NoiseSource unused;
      image_fill_circle(image, hole.center, geometry.outer_diameter, found[0].color, {}, unused);
    } else {
      // The size comes from the box and the margin; the enlarged diameter has served just for
      // choosing the colour.
      fill_rect_hole(image, margin, found[0].color, hole);
    }
  }
  return Status::kOk;
}

// Relies on the page corners and the hole list having been stored before this step. The image is
// changed in place, so nothing is put back, and a side without an image counts as done.
Status CHoleFil_ProcessProc(const ModuleContext& context) {
  SettingsStore& store = context.store;
  if (!switch_is_on(store, context.results(), "QPX.Fill.Holes.Enable")) return Status::kOk;
  fill_holes_settings_type settings;
  EQPX_TRY(CHoleFil_LoadSettings(store, context.results(), settings));
  Image* image = module_get_image(context);
  if (!image) return Status::kOk;
  const page_detect_result_type page =
      CSkwDet_LoadResults(store, context.settings(), image->format());
  const punch_hole_list_type list = CHoleDet_LoadResults(store, context.settings());
  return fill_holes_into(*image, settings, page.page_corners, list.holes);
}

}  // namespace eqpx
