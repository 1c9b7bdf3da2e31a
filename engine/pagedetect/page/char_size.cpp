#include "engine/pagedetect/page/char_size.h"

#include <numeric>
#include <utility>

#include "engine/core/cloned.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/measure/histograms.h"
#include "engine/imaging/measure/profiles.h"
#include "engine/imaging/pixel_rows.h"
#include "engine/text/orientation/orientation_votes.h"

namespace eqpx::pagedetect {
namespace {

constexpr int kAssumedDpi = 300;  // For the shape test, which must not trust the image's own.
constexpr int kMaxCharPixels = 99;
constexpr int kModeReach = 2;
constexpr int kEnoughChars = 50;

using SizeHistogram = std::array<int, kMaxCharPixels + 1>;

// The rows of the page area within the image, and each row's columns, clamped to the image.
struct PageRows {
  int top = 0;
  int bottom = 0;  // Excluded.
  const tetragon_type& area;

  PageRows(ImageView image, const tetragon_type& page)
      : top(std::max(0, truncate(std::min(page.top_left.y, page.top_right.y)))),
        bottom(
            std::min(image.height(), truncate(std::max(page.bottom_left.y, page.bottom_right.y)))),
        area(page) {}

  // The columns [first, end) of row `y`; none where first >= end.
  std::pair<int, int> columns(int y, int width) const {
    const Interval span = tetragon_span_at_row(y, area);
    return {std::max(span.first, 0), std::min(span.last, width)};
  }

  // The smallest box that holds every column of every row; empty when there is none.
  Rect box(int width) const {
    Rect box;
    for (int y = top; y < bottom; ++y) {
      const auto [first, end] = columns(y, width);
      if (first >= end) continue;
      box = box.empty() ? Rect{first, y, end - 1, y}
                        : Rect{std::min(box.left, first), box.top, std::max(box.right, end - 1), y};
    }
    return box;
  }
};

// The gray levels of the page; everything outside it is white, and so is all outside the box,
// which alone the image covers.
struct GrayPage {
  Rect box;
  Image image;  // Of the box's size, its top-left pixel the box's.
  Histogram counts{};
};

// The gray levels of `count` colour pixels of three bytes, which the compiler widens for AVX2;
// integer work, so every clone gives the same levels.
EQPX_CLONED_FOR_AVX2 void gray_levels(const uint8_t* pixels, int count, uint8_t* levels) {
  for (int x = 0; x < count; ++x, pixels += 3) {
    levels[x] = static_cast<uint8_t>((2 * pixels[0] + 11 * pixels[1] + 3 * pixels[2]) >> 4);
  }
}

// Counts levels into several histograms in turn, so that an increment seldom waits for the one
// before: on paper, neighbours mostly have one level.
class LevelCounter {
 public:
  void count(const uint8_t* levels, int size) {
    int x = 0;
    for (; x + kWays <= size; x += kWays) {
      for (int way = 0; way < kWays; ++way) ++ways_[way][levels[x + way]];
    }
    for (; x < size; ++x) ++ways_[0][levels[x]];
  }

  void add_to(Histogram& counts) const {
    for (const Histogram& way : ways_) {
      for (int level = 0; level < count_of(counts); ++level) counts[level] += way[level];
    }
  }

 private:
  static constexpr int kWays = 4;
  std::array<Histogram, kWays> ways_{};
};

GrayPage gray_inside(ImageView source, const tetragon_type& area) {
  const PageRows rows(source, area);
  GrayPage gray = {rows.box(source.width())};
  if (gray.box.empty()) return gray;
  LevelCounter counter;
  gray.image =
      make_image(source.format().as_gray().sized(gray.box.width(), gray.box.height()), kWhite);
  imaging::with_channels(source, [&](auto channels) {
    for (int y = gray.box.top; y <= gray.box.bottom; ++y) {
      const auto [first, end] = rows.columns(y, source.width());
      const uint8_t* in = source.row(y);
      if (first >= end) continue;
      uint8_t* out = gray.image.row(y - gray.box.top) + (first - gray.box.left);
      if constexpr (channels == 3) {
        gray_levels(in + first * channels, end - first, out);
      } else {
        for (int x = first; x < end; ++x) {
          const uint8_t* pixel = in + x * channels;
          out[x - first] = static_cast<uint8_t>(
              channels == 1 ? pixel[0] : (2 * pixel[0] + 11 * pixel[1] + 3 * pixel[2]) >> 4);
        }
      }
      counter.count(out, end - first);
    }
  });
  counter.add_to(gray.counts);
  return gray;
}

// Levels on the ink's side of the paper's peak: at its foot, then spread over the rest.
Vector<int> threshold_levels(const Histogram& counts) {
  constexpr Interval kSmoothedLevels = {2, 253};
  constexpr Interval kFootLevels = {3, 253};
  Interval used = {256, -1};
  for (int level = 0; level < count_of(counts); ++level) {
    if (counts[level] > 0) used = {std::min(used.first, level), level};
  }
  const Vector<int> smooth = smooth_int_profile(counts, 2);
  int peak = kSmoothedLevels.first;
  for (int level = peak; level <= kSmoothedLevels.last; ++level) {
    if (smooth[level] > smooth[peak]) peak = level;
  }
  const bool light_page = used.last - peak < peak - used.first;
  const int towards_ink = light_page ? -1 : 1;

  Vector<int> levels;
  for (const int64_t percent : {1, 5, 10}) {
    int level = peak + towards_ink;
    while (kFootLevels.contains(level) && smooth[level] >= percent * smooth[peak] / 100) {
      level += towards_ink;
    }
    if (!kFootLevels.contains(level)) break;
    levels.push_back(level);
  }
  const Interval ink = light_page ? Interval{used.first, peak} : Interval{peak, used.last};
  for (const int quarters : {2, 3, 1}) {
    levels.push_back(ink.first + quarters * (ink.last - ink.first) / 4);
  }
  return levels;
}

// Outside the box the levels are white whatever the threshold, so the rows there are cut once,
// on the first pass, and the columns there never.
void cut_at(const GrayPage& gray, int threshold, bool first_pass, MutableImageView bitonal) {
  const Rect& box = gray.box;
  const Vector<uint8_t> blank(bitonal.width(), kWhite);
  Vector<uint8_t> white = blank;
  for (int y = 0; y < bitonal.height(); ++y) {
    if (box.empty() || y < box.top || y > box.bottom) {
      if (first_pass) imaging::pack_bits(blank, bitonal.row(y));
      continue;
    }
    const uint8_t* levels = gray.image.row(y - box.top);
    std::transform(levels, levels + box.width(), white.begin() + box.left,
                   [threshold](uint8_t level) { return level < threshold ? kBlack : kWhite; });
    imaging::pack_bits(white, bitonal.row(y));
  }
}

SizeMode mode_of(const SizeHistogram& sizes) {
  SizeMode mode;
  for (int size = kModeReach; size <= kMaxCharPixels - kModeReach; ++size) {
    const int* centre = sizes.data() + size;
    const int count = std::accumulate(centre - kModeReach, centre + kModeReach + 1, 0);
    if (count > mode.count) mode = {size, count};
  }
  return mode;
}

Status measure_pass(ImageView bitonal, const CharShapeLimits& limits, CharSize& size) {
  region_list_type regions;
  EQPX_TRY(find_connected_regions(bitonal, regions));
  SizeHistogram widths{};
  SizeHistogram heights{};
  for (const region_type& region : regions) {
    if (std::max(region.width(), region.height()) <= kMaxCharPixels &&
        is_char_like_region(limits, bitonal, region)) {
      ++widths[region.width()];
      ++heights[region.height()];
    }
  }
  size = {mode_of(widths), mode_of(heights)};
  return Status::kOk;
}

// The larger dimension of the characters decides.
bool is_better(const CharSize& pass, const CharSize& best) {
  return (pass.height.pixels >= pass.width.pixels && pass.height.count > best.height.count) ||
         (pass.width.pixels >= pass.height.pixels && pass.width.count > best.width.count);
}

bool is_conclusive(const CharSize& pass) {
  return (pass.is_upright() && pass.height.count >= kEnoughChars) ||
         (pass.width.pixels > pass.height.pixels && pass.width.count > kEnoughChars);
}

}  // namespace

Status measure_char_size(ImageView image, const tetragon_type& page,
                         const orientation_settings_type& limits, CharSize& size) {
  const CharShapeLimits shape = shape_limits(limits, image.x_dpi());
  const tetragon_type area = set_inset_tetragon(page, image.x_dpi() / 10, image.x_dpi());
  Image bitonal =
      image.is_bitonal() ? image_create_copy(image) : make_image(image.format().as_bitonal());
  bitonal.set_dpi(kAssumedDpi, kAssumedDpi);
  if (image.is_bitonal()) {
    whiten_outside_tetragon(bitonal, area);
    return measure_pass(bitonal, shape, size);
  }

  const GrayPage gray = gray_inside(image, area);
  size = {};
  bool first_pass = true;
  for (const int threshold : threshold_levels(gray.counts)) {
    cut_at(gray, threshold, first_pass, bitonal);
    first_pass = false;
    CharSize pass;
    EQPX_TRY(measure_pass(bitonal, shape, pass));
    if (is_better(pass, size)) size = pass;
    if (is_conclusive(pass)) break;
  }
  return Status::kOk;
}

}  // namespace eqpx::pagedetect
