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

// Counts the levels of whole lines across the band, each a row of `lines`.
class LineHistogram {
 public:
  explicit LineHistogram(ImageView lines) : lines_(lines) {}

  void count_line(int line, int weight) {
    const uint8_t* levels = lines_.row(line);
    const int breadth = lines_.width();
    // Neighbours mostly share a level: in two halves, one count need not wait for the other.
    int i = 0;
    for (; i + 1 < breadth; i += 2) {
      halves_[0][levels[i]] += weight;
      halves_[1][levels[i + 1]] += weight;
    }
    if (i < breadth) halves_[0][levels[i]] += weight;
  }

  // The first level from `level` on with the largest count. Asked once a line: the counts are
  // added and their largest taken over whole vectors, and only then looked for.
  int commonest_from(int level) const {
    std::array<int, kLevels> counts;
    for (int i = 0; i < kLevels; ++i) counts[i] = halves_[0][i] + halves_[1][i];
    int most = counts[level];
    for (int i = level + 1; i < kLevels; ++i) most = std::max(most, counts[i]);
    while (counts[level] != most) ++level;
    return level;
  }

 private:
  static constexpr int kLevels = 256;

  ImageView lines_;
  std::array<std::array<int, kLevels>, 2> halves_{};
};

int central_paper_level(ImageView lines) {
  LineHistogram histogram(lines);
  const int length = lines.height();
  for (int line = length / 4; line < 3 * length / 4; ++line) histogram.count_line(line, 1);
  return histogram.commonest_from(kDarkestPaper);
}

// The commonest level around each line.
Vector<int> local_paper_levels(ImageView lines) {
  const int length = lines.height();
  const int window = std::min(2 * kShadeWindowRadius + 1, length);
  LineHistogram histogram(lines);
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

// Brings the paper around each line across the band to the paper of its middle. The lines are
// measured as rows, of a transposed copy where they are the band's columns; the levels are then
// changed row by row, through a table for each shade met.
Status even_out_shade(MutableImageView gray) {
  const Axis axis = gray.height() > gray.width() ? Axis::kVertical : Axis::kHorizontal;
  Image columns;
  if (axis == Axis::kHorizontal) EQPX_TRY(transpose_image(gray, columns));
  const ImageView lines = axis == Axis::kHorizontal ? ImageView(columns) : ImageView(gray);

  const int paper = central_paper_level(lines);
  const Vector<int> shades = smooth_int_profile(local_paper_levels(lines), lines.width() / 4);
  // Shades are means of levels, so bytes themselves.
  Vector<std::array<uint8_t, 256>> by_shade(256);
  Vector<uint8_t> made(256, 0);
  Vector<const uint8_t*> line_tables(shades.size());
  for (int line = 0; line < count_of(shades); ++line) {
    const int shade = std::clamp(shades[line], 1, 255);
    if (!made[shade]) {
      for (int level = 0; level < 256; ++level) {
        by_shade[shade][level] = clamp_to_byte(paper * level / shade);
      }
      made[shade] = 1;
    }
    line_tables[line] = by_shade[shade].data();
  }
  for (int y = 0; y < gray.height(); ++y) {
    uint8_t* levels = gray.row(y);
    for (int x = 0; x < gray.width(); ++x) {
      levels[x] = line_tables[axis == Axis::kHorizontal ? x : y][levels[x]];
    }
  }
  return Status::kOk;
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
  EQPX_TRY(even_out_shade(gray));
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
