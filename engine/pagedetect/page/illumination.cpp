#include "engine/pagedetect/page/illumination.h"

#include <cmath>
#include <cstring>

#include "engine/imaging/measure/color_clusters.h"

namespace eqpx {
namespace {

constexpr int kMinBlocksAcross = 5;
constexpr int kMinSamples = 9;
constexpr int kPaperSharePercent = 15;  // Of a block.
constexpr int kDarkestPaper = 96;       // Excluded.
constexpr double kMaxTintDistance = 0.125;
constexpr double kFitToleranceLevels = 6;
constexpr int kCellPixels = kCorrectionCellPixels;

constexpr BackgroundSearch kPaperSearch = {
    .radius = 2, .share_percent = kPaperSharePercent, .cluster_limit = 3, .dark_threshold = 60};

// A colour that may be the paper's. Paper is told by its tint, which lighting leaves alone, and in
// a gray image by its level.
struct PaperCandidate {
  Point block_centre;
  std::array<int, 3> levels{};
  std::array<double, 2> tint{};
};

using BlockCandidates = Vector<PaperCandidate>;

bool is_inside(const Rect& block, const tetragon_type& page) {
  const Rect middle = block.widened(-block.width() / 4, -block.height() / 4);
  for (const int y : {middle.top, middle.bottom}) {
    for (const int x : {middle.left, middle.right}) {
      if (!tetragon_contains_point(x, y, page)) return false;
    }
  }
  return true;
}

std::optional<PaperCandidate> as_paper(const ColorCluster& color, const Rect& block, bool gray) {
  if (color.pixel_count <= block.area() * kPaperSharePercent / 100) return std::nullopt;
  const Point centre = {block.left + block.width() / 2, block.top + block.height() / 2};
  if (gray) {
    const int level = (2 * color.red + 7 * color.green + color.blue) / 10;
    if (level <= kDarkestPaper) return std::nullopt;
    return PaperCandidate{centre, {level}, {1.0 * level}};
  }
  if (std::max({color.blue, color.green, color.red}) <= kDarkestPaper || color.green <= 5) {
    return std::nullopt;
  }
  return PaperCandidate{centre,
                        {color.blue, color.green, color.red},
                        {1.0 * color.blue / color.green, 1.0 * color.red / color.green}};
}

// The block's dominant colour and the next; a block of one colour names it twice.
Status find_candidates(ImageView image, const Rect& block, BackgroundColors& colors,
                       BlockCandidates& candidates) {
  const Vector<int> starts(block.height(), block.left);
  const Vector<int> stops(block.height(), block.right + 1);
  EQPX_TRY(build_color_histograms(image.band(block.top, block.bottom), {starts, stops}, {},
                                  kPaperSearch, colors));
  const ColorCluster* dominant = &colors.clusters[colors.largest];
  const ColorCluster* next = dominant;
  for (const ColorCluster& cluster : colors.clusters) {
    if (!cluster.flagged || &cluster == dominant) continue;
    if (next == dominant || cluster.pixel_count > next->pixel_count) next = &cluster;
  }
  for (const ColorCluster* cluster : {dominant, next}) {
    if (const auto paper = as_paper(*cluster, block, image.is_gray())) candidates.push_back(*paper);
  }
  return Status::kOk;
}

// Of each block the candidate nearest the median tint, if it is near enough.
Vector<PaperCandidate> choose_paper(const Vector<BlockCandidates>& blocks, bool gray) {
  std::array<double, 2> median{};
  for (int i = 0; i < count_of(median); ++i) {
    Vector<double> tints;
    for (const BlockCandidates& block : blocks) {
      for (const PaperCandidate& candidate : block) tints.push_back(candidate.tint[i]);
    }
    if (count_of(tints) < kMinSamples) return {};
    std::ranges::nth_element(tints, tints.begin() + count_of(tints) / 2);
    median[i] = tints[tints.size() / 2];
  }

  const auto distance = [&](const PaperCandidate& candidate) {
    return std::abs(candidate.tint[0] - median[0]) + std::abs(candidate.tint[1] - median[1]);
  };
  Vector<PaperCandidate> paper;
  for (const BlockCandidates& block : blocks) {
    if (block.empty()) continue;
    const PaperCandidate& nearest = *std::ranges::min_element(block, {}, distance);
    if (gray || distance(nearest) < kMaxTintDistance) paper.push_back(nearest);
  }
  return paper;
}

// None if the samples follow no surface; flat if they cover too little of the image.
std::optional<PaperLevel> fit_channel(std::span<const PaperCandidate> paper, int channel,
                                      int block_count) {
  Vector<int> x, y, level;
  double sum = 0;
  for (const PaperCandidate& sample : paper) {
    x.push_back(sample.block_centre.x);
    y.push_back(sample.block_centre.y);
    level.push_back(sample.levels[channel]);
    sum += level.back();
  }
  const double mean = sum / count_of(paper);
  const SurfaceFit fit =
      fit_quadratic_surface_robust(x, y, level, count_of(paper) / 4, kFitToleranceLevels);
  // A narrow page, with two rows of blocks, leaves the equations singular.
  if (fit.outcome == FitOutcome::kNoConsensus || fit.outcome == FitOutcome::kSingular) {
    return std::nullopt;
  }
  if (fit.support < block_count / 4) return PaperLevel{{{0, 0, 0, 0, 0, mean}}, mean};
  return PaperLevel{fit.surface, mean};
}

// Two cells side by side, in the lanes of one register; each lane computes what the scalar code
// does, in the same order.
using Lanes = double __attribute__((vector_size(16)));
using IntLanes = int __attribute__((vector_size(8)));

template <class Value>
Value splat(double value) {
  return Value{} + value;
}

double to_whole(double value) { return static_cast<int>(value); }
Lanes to_whole(Lanes value) {
  return __builtin_convertvector(__builtin_convertvector(value, IntLanes), Lanes);
}

// Hundreds in a whole number of hundredths that is not negative: the integer quotient is what
// truncating the quotient in doubles gives, and costs far less.
int whole_hundreds(double hundredths) { return static_cast<int>(hundredths) / 100; }
IntLanes whole_hundreds(Lanes hundredths) {
  return __builtin_convertvector(hundredths, IntLanes) / 100;
}

// What to add to a level, rounded down, where the surface has `value`: truncate() and std::clamp
// written as choices, which registers of two lanes can make too.
template <class Value>
auto correction_of(Value value, double mean, int percent) {
  const Value limit = splat<Value>(1'000'000'000);  // That of truncate().
  const Value most_hundredths = splat<Value>(255.0 * 100);
  Value deviation = value - mean - 0.5;
  deviation = deviation > -limit ? deviation : -limit;
  deviation = to_whole(deviation < limit ? deviation : limit);
  Value hundredths = -deviation * percent;
  hundredths = hundredths < -most_hundredths ? -most_hundredths : hundredths;
  hundredths = most_hundredths < hundredths ? most_hundredths : hundredths;
  return whole_hundreds(hundredths + most_hundredths) - 255;
}

// The terms of a surface that depend on the column alone, at the left column of each cell.
struct ColumnTerms {
  Vector<double> squared, mixed, linear;
};

ColumnTerms column_terms(const QuadraticSurface& surface, int cells) {
  const auto& c = surface.coefficients;
  ColumnTerms terms;
  for (int cell = 0; cell < cells; ++cell) {
    const double x = cell * kCellPixels;
    terms.squared.push_back(c[0] * x * x);
    terms.mixed.push_back(c[1] * x);
    terms.linear.push_back(c[3] * x);
  }
  return terms;
}

// The corrections of one row of cells. The sum is that of QuadraticSurface::at, term by term.
void correct_cells(const PaperLevel& level, const ColumnTerms& terms, int y, int percent,
                   std::span<int16_t> corrections) {
  const auto& c = level.surface.coefficients;
  const double row = y;
  const double squared = c[2] * row * row;
  const double linear = c[4] * row;
  const auto value_at = [&](auto x_squared, auto x_mixed, auto x_linear) {
    return x_squared + x_mixed * row + squared + x_linear + linear + c[5];
  };
  const int count = count_of(corrections);
  int cell = 0;
  for (; cell + 1 < count; cell += 2) {
    const auto pair = [&](const Vector<double>& column) {
      return Lanes{column[cell], column[cell + 1]};
    };
    const IntLanes correction = correction_of(
        value_at(pair(terms.squared), pair(terms.mixed), pair(terms.linear)), level.mean, percent);
    corrections[cell] = static_cast<int16_t>(correction[0]);
    corrections[cell + 1] = static_cast<int16_t>(correction[1]);
  }
  for (; cell < count; ++cell) {
    const int correction = correction_of(
        value_at(terms.squared[cell], terms.mixed[cell], terms.linear[cell]), level.mean, percent);
    corrections[cell] = static_cast<int16_t>(correction);
  }
}

}  // namespace

Status measure_illumination(ImageView image, const tetragon_type& page, int block_size,
                            Vector<PaperLevel>& levels) {
  levels.clear();
  const int columns = image.width() / block_size;
  const int rows = image.height() / block_size;
  if (std::min(columns, rows) < kMinBlocksAcross) return Status::kOk;

  Vector<BlockCandidates> blocks;
  BackgroundColors colors;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const Rect block =
          Rect{0, 0, block_size - 1, block_size - 1}.moved(column * block_size, row * block_size);
      if (is_inside(block, page)) {
        EQPX_TRY(find_candidates(image, block, colors, blocks.emplace_back()));
      }
    }
  }

  const Vector<PaperCandidate> paper = choose_paper(blocks, image.is_gray());
  if (count_of(paper) < kMinSamples) return Status::kOk;
  Vector<PaperLevel> fitted;
  for (int channel = 0; channel < image.bits() / 8; ++channel) {
    const std::optional<PaperLevel> level = fit_channel(paper, channel, columns * rows);
    if (!level) return Status::kOk;
    fitted.push_back(*level);
  }
  levels = std::move(fitted);
  return Status::kOk;
}

namespace {

// The corrected part of an image: whole cells, leaving out the last column and row.
struct CorrectedPart {
  int width = 0;
  int height = 0;
  int cells = 0;  // Across.

  explicit CorrectedPart(ImageView image)
      : width(std::max((image.width() - 2) / kCellPixels * kCellPixels, 0)),
        height(std::max((image.height() - 2) / kCellPixels * kCellPixels, 0)),
        cells(width / kCellPixels) {}
};

// The corrections of the cells of the row of cells from row `y` on, channel by channel as the
// pixels hold them. Channels without a level get none.
void correct_cell_row(std::span<const PaperLevel> levels, std::span<const ColumnTerms> terms,
                      int percent, int y, int channels, std::span<int16_t> scratch,
                      std::span<int16_t> corrections) {
  const int cells = count_of(scratch);
  for (int channel = 0; channel < count_of(levels); ++channel) {
    correct_cells(levels[channel], terms[channel], y, percent, scratch);
    for (int cell = 0; cell < cells; ++cell) {
      corrections[cell * channels + channel] = scratch[cell];
    }
  }
}

Vector<ColumnTerms> column_terms_of(std::span<const PaperLevel> levels, int cells) {
  Vector<ColumnTerms> terms;
  for (const PaperLevel& level : levels) terms.push_back(column_terms(level.surface, cells));
  return terms;
}

// Calls `use(y, corrections)` for each row of cells from the top, with the corrections of its
// cells as correct_cell_row gives them.
template <class Use>
void for_each_cell_row(std::span<const PaperLevel> levels, int percent, const CorrectedPart& part,
                       int channels, Use use) {
  const Vector<ColumnTerms> terms = column_terms_of(levels, part.cells);
  Vector<int16_t> cell_corrections(part.cells);
  Vector<int16_t> corrections(part.cells * channels);
  for (int y = 0; y < part.height; y += kCellPixels) {
    correct_cell_row(levels, terms, percent, y, channels, cell_corrections, corrections);
    use(y, std::span<const int16_t>(corrections));
  }
}

}  // namespace

void correct_illumination(std::span<const PaperLevel> levels, int percent, ImageView source,
                          MutableImageView image) {
  const CorrectedPart part(source);
  const int channels = source.channels();
  const int corrected_bytes = part.width * channels;
  const int row_bytes = std::min(source.stride(), image.stride());
  const bool in_place = source.row(0) == image.row(0);
  Vector<int16_t> corrections(corrected_bytes);
  for_each_cell_row(levels, percent, part, channels, [&](int y, std::span<const int16_t> cells) {
    for (int cell = 0; cell < part.cells; ++cell) {
      for (int i = 0; i < kCellPixels; ++i) {
        std::copy_n(cells.data() + cell * channels, channels,
                    corrections.data() + (cell * kCellPixels + i) * channels);
      }
    }
    for (int i = 0; i < kCellPixels; ++i) {
      add_saturated(corrections, source.row(y + i), image.row(y + i));
      if (!in_place) {
        std::memcpy(image.row(y + i) + corrected_bytes, source.row(y + i) + corrected_bytes,
                    row_bytes - corrected_bytes);
      }
    }
  });
  for (int y = part.height; !in_place && y < source.height(); ++y) {
    std::memcpy(image.row(y), source.row(y), row_bytes);
  }
}

CellCorrections illumination_cell_corrections(std::span<const PaperLevel> levels, int percent,
                                              ImageView source) {
  const CorrectedPart part(source);
  const int channels = source.channels();
  auto make_row = [levels = Vector<PaperLevel>(levels.begin(), levels.end()),
                   terms = column_terms_of(levels, part.cells), percent, channels,
                   scratch = Vector<int16_t>(part.cells)](int cell_row,
                                                          std::span<int16_t> cells) mutable {
    correct_cell_row(levels, terms, percent, cell_row * kCellPixels, channels, scratch, cells);
  };
  return CellCorrections(part.cells, part.height / kCellPixels, channels, std::move(make_row));
}

bool is_uneven(std::span<const PaperLevel> levels) {
  return std::ranges::any_of(levels, [](const PaperLevel& level) {
    return level.surface.coefficients != std::array<double, 6>{0, 0, 0, 0, 0, level.mean};
  });
}

}  // namespace eqpx
