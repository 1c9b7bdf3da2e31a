// Grid features of images, and their quarter turns.

#include "vel/image_classification/image_feature_extractor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace tavex::jnx::image_classification::native {
namespace {

// The comparisons with this value are strict, so exactly 2^-23 counts as nothing. It serves twice:
// sparseOf leaves out such values, and colorCells will not divide by such a sum.
constexpr float kStoredFloor = 1.1920929e-07f;  // 2^-23
constexpr int kHistogramBins = 256;

[[noreturn]] void tooSmall() { throw std::runtime_error("too small"); }
[[noreturn]] void doesNotFit() { throw std::runtime_error("Features do not fit the grid"); }

// The result keeps the full dense length even when few values are stored, because turnedCells
// tells one value a cell from three by that length. Going through the indices upwards inserts the
// elements in index order.
FeatureVector sparseOf(const std::vector<float>& dense) {
  FeatureVector sparse(dense.size(), dense.size());
  for (std::size_t i = 0; i < dense.size(); ++i) {
    if (dense[i] > kStoredFloor) sparse.insert_element(i, dense[i]);
  }
  return sparse;
}

// The bytes x0 / 8 to x1 / 8 of a row that a column of cells covers, bits from the most
// significant, as the engine packs 1-bit rows.
std::vector<std::uint8_t> columnMask(std::size_t x0, std::size_t x1) {
  // Both ends are inclusive. Pixels 10 to 19 touch bytes 1 and 2: the first mask is 0xFF >> 2 =
  // 0x3F, the last 0xFF << 4 = 0xF0. When the column lies within one byte, front and back are the
  // same element and both cuts apply: pixels 2 to 5 give 0x3F & 0xFC = 0x3C.
  std::vector<std::uint8_t> mask(x1 / 8 - x0 / 8 + 1, 0xFF);
  mask.front() &= static_cast<std::uint8_t>(0xFF >> (x0 % 8));
  mask.back() &= static_cast<std::uint8_t>((0xFF << (7 - x1 % 8)) & 0xFF);
  return mask;
}

// Sums of bytes 0, 1 and 2 (blue, green, red) of the pixels in [x0, x1) x [y0, y1).
template <class Sum>
void sumCell(const eqpx_image_type& record, int x0, int x1, int y0, int y1, float sums[3]) {
  const int channels = record.channels;
  Sum blue = 0, green = 0, red = 0;
  for (int y = y0; y < y1; ++y) {
    // Stepping by the channel count passes over the fourth byte of a four-channel pixel, which
    // adds nothing to the sums.
    const std::uint8_t* pixel = record.rows[y] + static_cast<std::ptrdiff_t>(x0) * channels;
    for (int x = x0; x < x1; ++x, pixel += channels) {
      blue += pixel[0];
      green += pixel[1];
      red += pixel[2];
    }
  }
  sums[0] = static_cast<float>(blue);
  sums[1] = static_cast<float>(green);
  sums[2] = static_cast<float>(red);
}

}  // namespace

// Both sizes are checked before either is stored, so a refused call leaves the old grid. The lower
// bound of 1 also keeps the divisions by m_width and m_height defined.
void ImageFeatureExtractor::setReducedSize(std::size_t width, std::size_t height) {
  if (width < 1 || height < 1) throw std::runtime_error("Illegal reduced size");
  m_width = width;
  m_height = height;
}

FeatureVector ImageFeatureExtractor::extract(const QpxImage& image) const {
  return image.Image()->channels == 1 ? extractForBinarizedImage(image)
                                      : extractForColorImage(image);
}

std::vector<float> ImageFeatureExtractor::extractDense(const QpxImage& image) const {
  return image.Image()->channels == 1 ? extractDenseForBinarizedImage(image)
                                      : extractDenseForColorImage(image);
}

FeatureVector ImageFeatureExtractor::extractForBinarizedImage(const QpxImage& image) const {
  return sparseOf(binarizedCells(image));
}
std::vector<float> ImageFeatureExtractor::extractDenseForBinarizedImage(
    const QpxImage& image) const {
  return binarizedCells(image);
}
FeatureVector ImageFeatureExtractor::extractForColorImage(const QpxImage& image) const {
  return sparseOf(colorCells(image));
}
std::vector<float> ImageFeatureExtractor::extractDenseForColorImage(const QpxImage& image) const {
  return colorCells(image);
}

// Each cell counts, in every pixel row, the set bits of its first byte under each of its mask
// bytes: the bytes further right are not read, as stored models expect.
std::vector<float> ImageFeatureExtractor::binarizedCells(const QpxImage& image) const {
  const eqpx_image_type& record = *image.Image();
  // A negative size becomes 0 before the conversion; converted directly it would turn into a huge
  // unsigned number and pass the size test.
  const auto width = static_cast<std::size_t>(std::max(record.width, 0));
  const auto height = static_cast<std::size_t>(std::max(record.height, 0));
  // Past this test cellW and cellH are at least 1, so the inclusive end cellW - 1 cannot wrap
  // below zero and the area is never 0.
  if (width < m_width || height < m_height) tooSmall();
  // The division drops the remainder: 630 pixels over 25 columns give cells of 25, and the last 5
  // pixel columns are not looked at. Rows at the bottom are left out in the same way.
  const std::size_t cellW = width / m_width;
  const std::size_t cellH = height / m_height;

  std::vector<std::vector<std::uint8_t>> masks;
  for (std::size_t c = 0; c < m_width; ++c) {
    masks.push_back(columnMask(c * cellW, c * cellW + cellW - 1));
  }
  std::vector<float> cells(m_width * m_height);
  const auto area = static_cast<float>(cellW * cellH);
  for (std::size_t r = 0; r < m_height; ++r) {
    for (std::size_t c = 0; c < m_width; ++c) {
      const std::size_t firstByte = c * cellW / 8;
      unsigned count = 0;
      for (std::size_t y = r * cellH; y < r * cellH + cellH; ++y) {
        const std::uint8_t b = record.rows[y][firstByte];
        // For a cell 16 pixels wide at the left edge both masks are 0xFF, so a first byte of 0xF0
        // counts 4 + 4 = 8 bits for that row.
        for (const std::uint8_t m : masks[c]) count += std::popcount(static_cast<unsigned>(b & m));
      }
      // The masks of a column hold cellW set bits together, so the count cannot exceed the area
      // and the share stays at or below 1.
      cells[r * m_width + c] = static_cast<float>(count) / area;
    }
  }
  return cells;
}

std::vector<float> ImageFeatureExtractor::colorCells(const QpxImage& image) const {
  const eqpx_image_type& record = *image.Image();
  // The signs are tested first, since a negative int cast to size_t would look larger than any
  // grid.
  if (record.width < 0 || record.height < 0 || static_cast<std::size_t>(record.width) < m_width ||
      static_cast<std::size_t>(record.height) < m_height) {
    tooSmall();
  }
  const float cellW = static_cast<float>(record.width) / static_cast<float>(m_width);
  const float cellH = static_cast<float>(record.height) / static_cast<float>(m_height);
  // With any other channel count no pixel is read: x and y stay 0, and since all greys are then 0,
  // equalisation gives every cell a third value of 1.
  const bool hasColour = record.channels == 3 || record.channels == 4;
  // Rows and columns of a cell: every j with j < cellH, every i with i < cellW.
  const auto span = [](float cell) { return static_cast<int>(std::ceil(cell)); };
  // Cells here have fractional sizes and may overlap. A width of 630 over 25 columns gives 25.2,
  // rounded up to 26: cell 0 takes pixels 0 to 25 and cell 1 starts at 25. Unlike in
  // binarizedCells, no strip is left over at the right or bottom.
  const int columns = span(cellW);
  const int rows = span(cellH);
  // Integer sums equal the float sums while they stay below 2^24, which 255 * 65793 does.
  constexpr long kExactPixels = 65793;
  const bool exact = static_cast<long>(columns) * rows <= kExactPixels;

  std::vector<float> cells(3 * m_width * m_height, 0.0f);
  std::vector<std::uint8_t> grey(m_width * m_height);
  for (std::size_t r = 0; r < m_height; ++r) {
    // Float rounding of the cell size must not take a cell past the image's edge.
    const int y0 = static_cast<int>(static_cast<float>(r) * cellH);
    const int y1 = std::min(y0 + rows, record.height);
    for (std::size_t c = 0; c < m_width; ++c) {
      const int x0 = static_cast<int>(static_cast<float>(c) * cellW);
      const int x1 = std::min(x0 + columns, record.width);
      float sums[3] = {0.0f, 0.0f, 0.0f};
      if (hasColour && exact) {
        sumCell<std::uint32_t>(record, x0, x1, y0, y1, sums);
      } else if (hasColour) {
        // Larger cells are added up in float, which can round at each pixel, so the order of the
        // pixels in sumCell is part of the feature's value.
        sumCell<float>(record, x0, x1, y0, y1, sums);
      }
      // The count uses the clipped bounds, so a cell cut at the edge is still divided by the
      // number of pixels it really summed.
      const auto count = static_cast<float>((y1 - y0) * (x1 - x0));
      const float blue = sums[0] / count, green = sums[1] / count, red = sums[2] / count;
      const double R = red, G = green, B = blue;
      // The weights of each row add up to 1, so a neutral cell such as R = G = B = 90 gives X = Y
      // = Z = 90 and x = y = 1/3 whatever its brightness. They are applied in double and rounded
      // to float once per component; changing this can shift stored features.
      const auto X = static_cast<float>((0.49 * R + 0.31 * G) + 0.2 * B);
      const auto Y = static_cast<float>((0.17697 * R + 0.8124 * G) + 0.01063 * B);
      const auto Z = static_cast<float>(0.01 * G + 0.99 * B);
      const float S = (X + Y) + Z;
      const std::size_t k = r * m_width + c;
      // Truncated, not rounded: R 200, G 100, B 50 give 59.8 + 58.7 + 5.7 = 124.2, stored as 124.
      grey[k] = static_cast<std::uint8_t>(static_cast<int>((0.299 * R + 0.587 * G) + 0.114 * B));
      // A black cell has S = 0, and dividing would give NaN; it keeps the initial zeros instead.
      if (S > kStoredFloor) {
        cells[3 * k] = X / S;
        cells[3 * k + 1] = Y / S;
      }
    }
  }
  // This needs a second pass, because each result depends on the greys of the whole grid. The
  // third value is therefore a cell's rank within its own image, not its absolute lightness.
  const std::vector<std::uint8_t> equalised = Histogram_Equalization(grey);
  for (std::size_t k = 0; k < equalised.size(); ++k) {
    cells[3 * k + 2] = static_cast<float>(equalised[k] / 255.0);
  }
  return cells;
}

std::vector<std::uint8_t> ImageFeatureExtractor::Histogram_Equalization(
    const std::vector<std::uint8_t>& bytes) const {
  std::array<std::size_t, kHistogramBins> counts{};
  for (const std::uint8_t byte : bytes) ++counts[byte];
  std::array<double, kHistogramBins> cumulative{};
  double share = 0.0;
  for (int v = 0; v < kHistogramBins; ++v) {
    // For the bytes 10, 10, 20 and 30 the running shares are 0.5, 0.75 and 1, which become 127,
    // 191 and 255 after truncation. Empty input yields an empty result, since no cumulative value
    // is then looked up.
    share += static_cast<double>(counts[v]) / static_cast<double>(bytes.size());
    cumulative[v] = share;
  }
  std::vector<std::uint8_t> equalised(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    equalised[i] = static_cast<std::uint8_t>(static_cast<int>(cumulative[bytes[i]] * 255.0));
  }
  return equalised;
}

// The length alone decides the layout, so features from a grid of another size are refused here. A
// turn outside 1 to 3 returns all zeros, which both callers discard.
std::vector<std::size_t> ImageFeatureExtractor::turnedCells(std::size_t length, int turn) const {
  const std::size_t cellCount = m_width * m_height;
  if (length != cellCount && length != 3 * cellCount) doesNotFit();
  if ((turn == 1 || turn == 3) && !isSquare()) doesNotFit();
  const std::size_t n = m_width;
  std::vector<std::size_t> sources(cellCount);
  for (std::size_t r = 0; r < m_height; ++r) {
    for (std::size_t c = 0; c < m_width; ++c) {
      const std::size_t k = r * m_width + c;
      // On a 3 x 3 grid, cell 0 at the top left receives cell 2, the top right, for turn 1; cell
      // 6, the bottom left, for turn 3; and cell 8 for turn 2.
      if (turn == 1) sources[k] = c * n + (n - 1 - r);
      if (turn == 3) sources[k] = (n - 1 - c) * n + r;
      if (turn == 2) sources[k] = cellCount - 1 - k;
    }
  }
  return sources;
}

std::vector<float> ImageFeatureExtractor::RotateFeatures(const std::vector<float>& features,
                                                         int turn) const {
  // This runs before the turn is tested, so a wrong length throws even for a turn that would only
  // give zeros.
  const std::vector<std::size_t> sources = turnedCells(features.size(), turn);
  std::vector<float> turned(features.size(), 0.0f);
  if (turn < 1 || turn > 3) return turned;
  // Gives 1 or 3, as turnedCells has accepted no other length. The values of a cell move together
  // and unchanged; the equalised grey stays valid because it does not depend on position.
  const std::size_t values = features.size() / sources.size();
  for (std::size_t k = 0; k < sources.size(); ++k) {
    for (std::size_t v = 0; v < values; ++v) {
      turned[values * k + v] = features[values * sources[k] + v];
    }
  }
  return turned;
}

FeatureVector ImageFeatureExtractor::RotateFeatures(const FeatureVector& features, int turn) const {
  const std::vector<std::size_t> sources = turnedCells(features.size(), turn);
  FeatureVector turned(features.size(), features.size());
  if (turn < 1 || turn > 3) return turned;
  const std::size_t values = features.size() / sources.size();
  for (std::size_t k = 0; k < sources.size(); ++k) {
    for (std::size_t v = 0; v < values; ++v) {
      // Every element is inserted, zeros included, without the threshold that sparseOf applies.
      turned.insert_element(values * k + v, features(values * sources[k] + v));
    }
  }
  return turned;
}

}  // namespace tavex::jnx::image_classification::native
