// Features of a page image over a coarse grid of cells, which the image classifier scores and
// the image matcher compares. Stored models and stored features depend on every value here.
//
// Cell (r, c) has the index k = r * width + c. A one-channel image gives one value a cell, the
// share of set bits of its packed rows; any other image gives three, the chromaticities x and y
// and the equalised grey level, at 3k, 3k + 1 and 3k + 2. All values lie between 0 and 1. The
// sparse forms keep only values above 2^-23; the dense ones keep every value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "jnx/qpxwrapper/qpx_image.h"
#include "vel/classification/svm/binary_model.h"

namespace tavex::jnx::image_classification::native {

using FeatureVector = vel::classification::svm::FeatureVector;
using qpxwrapper::native::QpxImage;

class ImageFeatureExtractor {
 public:
  static constexpr std::size_t kDefaultReducedSize = 25;

  // Throws "Illegal reduced size" for a size below 1.
  void setReducedSize(std::size_t width, std::size_t height);
  std::size_t getReducedWidth() const { return m_width; }
  std::size_t getReducedHeight() const { return m_height; }

  // By the channel count alone: an 8-bit grey image is read as packed bits. Each throws
  // "too small" for an image narrower or lower than the grid.
  FeatureVector extract(const QpxImage& image) const;
  std::vector<float> extractDense(const QpxImage& image) const;
  FeatureVector extractForBinarizedImage(const QpxImage& image) const;
  std::vector<float> extractDenseForBinarizedImage(const QpxImage& image) const;
  FeatureVector extractForColorImage(const QpxImage& image) const;
  std::vector<float> extractDenseForColorImage(const QpxImage& image) const;

  // Each byte to its share of the bytes at or below it, times 255.
  std::vector<std::uint8_t> Histogram_Equalization(const std::vector<std::uint8_t>& bytes) const;

  // Moves whole cells, of one or three values, by quarter turns counter-clockwise: turn 2 on
  // any grid, turns 1 and 3 on a square one. Any other turn gives zeros. Throws "Features do not
  // fit the grid" for features of another layout, or a quarter turn of a grid that is not square.
  FeatureVector RotateFeatures(const FeatureVector& features, int turn) const;
  std::vector<float> RotateFeatures(const std::vector<float>& features, int turn) const;

  // Whether quarter turns are defined on this grid.
  bool isSquare() const { return m_width == m_height; }

 private:
  std::vector<float> binarizedCells(const QpxImage& image) const;
  std::vector<float> colorCells(const QpxImage& image) const;
  // For each cell of the rotated grid, the cell of the input that it receives.
  std::vector<std::size_t> turnedCells(std::size_t length, int turn) const;

  std::size_t m_width = kDefaultReducedSize;
  std::size_t m_height = kDefaultReducedSize;
};

}  // namespace tavex::jnx::image_classification::native
