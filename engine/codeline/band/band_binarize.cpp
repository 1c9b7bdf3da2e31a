#include "engine/codeline/band/band_binarize.h"

#include <cstring>
#include <numeric>

#include "engine/binarize/binarize.h"
#include "engine/imaging/measure/profiles.h"
#include "engine/imaging/rotate/quarter_turn.h"
#include "engine/imaging/tone/convert.h"

namespace eqpx::codeline {
namespace {

constexpr int kDarkestPaper = 32;
constexpr int kShadeWindowRadius = 5;  // Lines across the band.

constexpr int kInkRadius = 50;
constexpr int kPaperRadius = 5;
constexpr int kBrightPaper = 224;
constexpr int kGlare = 249;

// Halfway to the brightest channel, which fades coloured print but not black ink.
Image gray_without_colored_print(ImageView band) {
  Image gray = make_gray(band);
  if (!band.is_color()) return gray;
  const int width = band.width();
  const int channels = band.channels();
  for (int y = 0; y < band.height(); ++y) {
    const uint8_t* pixel = band.row(y);
    uint8_t* levels = gray.row(y);
    for (int x = 0; x < width; ++x, pixel += channels) {
      levels[x] = static_cast<uint8_t>((levels[x] + std::max({pixel[0], pixel[1], pixel[2]})) / 2);
    }
  }
  return gray;
}

// Calls `visit` with each pixel of the line across the band at `position`.
template <class Visitor>
void for_each_in_line(MutableImageView image, Axis axis, int position, Visitor visit) {
  const int breadth = image.extent(other(axis));
  for (int i = 0; i < breadth; ++i) {
    visit(*(axis == Axis::kHorizontal ? image.pixel(position, i) : image.pixel(i, position)));
  }
}

class LineHistogram {
 public:
  LineHistogram(MutableImageView gray, Axis axis) : gray_(gray), axis_(axis) {}

  void count_line(int position, int weight) {
    for_each_in_line(gray_, axis_, position, [&](uint8_t level) { counts_[level] += weight; });
  }

  // The first level from `level` on with the largest count. Asked once a line: the largest count
  // is taken over whole vectors, and only then looked for.
  int commonest_from(int level) const {
    int most = counts_[level];
    for (int i = level + 1; i < kLevels; ++i) most = std::max(most, counts_[i]);
    while (counts_[level] != most) ++level;
    return level;
  }

 private:
  MutableImageView gray_;
  Axis axis_;
  static constexpr int kLevels = 256;

  std::array<int, kLevels> counts_{};
};

int central_paper_level(MutableImageView gray, Axis axis) {
  LineHistogram histogram(gray, axis);
  const int length = gray.extent(axis);
  for (int line = length / 4; line < 3 * length / 4; ++line) histogram.count_line(line, 1);
  return histogram.commonest_from(kDarkestPaper);
}

// The commonest level around each line.
Vector<int> local_paper_levels(MutableImageView gray, Axis axis) {
  const int length = gray.extent(axis);
  const int window = std::min(2 * kShadeWindowRadius + 1, length);
  LineHistogram histogram(gray, axis);
  for (int line = 0; line < window; ++line) histogram.count_line(line, 1);
  Vector<int> levels(length, histogram.commonest_from(0));
  for (int line = window; line < length; ++line) {
    histogram.count_line(line, 1);
    histogram.count_line(line - window, -1);
    std::fill_n(levels.begin() + line - kShadeWindowRadius, kShadeWindowRadius + 1,
                histogram.commonest_from(0));
  }
  return levels;
}

void even_out_shade(MutableImageView gray) {
  const Axis axis = gray.height() > gray.width() ? Axis::kVertical : Axis::kHorizontal;
  const int paper = central_paper_level(gray, axis);
  const Vector<int> shades =
      smooth_int_profile(local_paper_levels(gray, axis), gray.extent(other(axis)) / 4);
  for (int line = 0; line < count_of(shades); ++line) {
    const int shade = std::max(shades[line], 1);
    for_each_in_line(gray, axis, line,
                     [&](uint8_t& level) { level = clamp_to_byte(paper * level / shade); });
  }
}

}  // namespace

Status binarize_band_image(ImageView band, std::optional<int> level, int quarter_turns,
                           Image& result) {
  const BinarizeOverrides overrides{level.value_or(0), level.value_or(0)};
  BinarizerSettings settings;
  EQPX_TRY(load_binarizer_settings(nullptr, Bag::kDefaults, settings, overrides));
  settings.binarize.enhancement_level = 1;
  settings.binarize.dot_matrix.enable = false;

  // Turned before it is binarised: the automatic levels treat rows and columns differently, so a
  // band must be judged as it is read, whichever way up it was photographed.
  Image gray = gray_without_colored_print(band);
  if (quarter_turns != 0) EQPX_TRY(rotate_image_quadrant(gray, quarter_turns, gray));
  even_out_shade(gray);
  return binarize_image(gray, corners_of(gray.bounds()), settings, result);
}

void suppress_band_background(MutableImageView band, Axis axis, int ink_threshold) {
  Image gray = make_gray(band);
  const int length = band.extent(axis);
  Vector<uint8_t> darkest(length, kWhite);
  Vector<uint8_t> lightest(length, kBlack);
  for (int line = 0; line < length; ++line) {
    for_each_in_line(gray, axis, line, [&](uint8_t level) {
      darkest[line] = std::min(darkest[line], level);
      lightest[line] = std::max(lightest[line], level);
    });
  }
  const Vector<uint8_t> ink = min_filter_byte_profile(darkest, kInkRadius);
  const Vector<uint8_t> paper = smooth_byte_profile(lightest, kPaperRadius);
  const int mean_paper = std::accumulate(paper.begin(), paper.end(), 0) / length;
  const double contrast = static_cast<double>(mean_paper) / std::max(ink_threshold, 1) + 0.25;

  Vector<int> limits(length);
  for (int line = 0; line < length; ++line) {
    const int ink_level = std::min<int>(ink[line], ink_threshold);
    const bool glare = mean_paper <= kBrightPaper && paper[line] > kGlare;
    limits[line] =
        glare ? mean_paper * 95 / 100 : truncate(ink_level + (paper[line] - ink_level) / contrast);
  }
  for (int y = 0; y < band.height(); ++y) {
    for (int x = 0; x < band.width(); ++x) {
      if (gray.row(y)[x] <= limits[axis == Axis::kHorizontal ? x : y]) continue;
      std::memset(band.pixel(x, y), kWhite, std::min(band.channels(), 3));
    }
  }
}

}  // namespace eqpx::codeline
