#include "vel/xqpx/Helpers/image_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detection {
namespace {

constexpr int kColourChannels = 3;
constexpr double kNeighbourWeight = 0.5;

bool isMeasured(const cv::Mat& image) {
  return image.depth() == CV_8U && (image.channels() == 3 || image.channels() == 4);
}

// The pixel, with its row and column clamped to the image.
const uint8_t* pixelAt(const cv::Mat& image, int row, int column) {
  row = std::clamp(row, 0, image.rows - 1);
  column = std::clamp(column, 0, image.cols - 1);
  return image.ptr<uint8_t>(row) + static_cast<size_t>(column) * image.channels();
}

}  // namespace

double ImageSampler::getContrastBetweenPoints(const cv::Mat& image, int row1, int column1, int row2,
                                              int column2) const {
  if (!isMeasured(image)) return 0;
  const uint8_t* first = pixelAt(image, row1, column1);
  const uint8_t* second = pixelAt(image, row2, column2);
  double contrast = 0;
  for (int channel = 0; channel < kColourChannels; ++channel) {
    contrast += std::abs(int{first[channel]} - int{second[channel]});
  }
  return contrast;
}

double ImageSampler::getAdjacentPointContrast(const cv::Mat& image, int row, int column,
                                              Direction direction) const {
  switch (direction) {
    case kUp:
      return getContrastBetweenPoints(image, row, column, row - 1, column);
    case kDown:
      return getContrastBetweenPoints(image, row, column, row + 1, column);
    case kLeft:
      return getContrastBetweenPoints(image, row, column, row, column - 1);
    case kRight:
      return getContrastBetweenPoints(image, row, column, row, column + 1);
  }
  XQPX_ERROR(core::kErrorInconsistent, "Invalid direction");
}

double ImageSampler::getSampledPointsContrast(const cv::Mat& image, int row, int column,
                                              Direction direction) const {
  switch (direction) {
    case kUp:
    case kDown:
      return getSampledContrastHorizontal(image, row, column, direction);
    case kLeft:
    case kRight:
      return getSampledContrastVertical(image, row, column, direction);
  }
  XQPX_ERROR(core::kErrorInconsistent, "Invalid direction");
}

double ImageSampler::getSampledContrastVertical(const cv::Mat& image, int row, int column,
                                                Direction direction) const {
  if (direction != kLeft && direction != kRight) {
    XQPX_ERROR(core::kErrorInconsistent, "Invalid vertical direction");
  }
  return sampledContrast(image, row, column, {direction == kRight ? 1 : -1, 0}, {0, 1});
}

double ImageSampler::getSampledContrastHorizontal(const cv::Mat& image, int row, int column,
                                                  Direction direction) const {
  if (direction != kUp && direction != kDown) {
    XQPX_ERROR(core::kErrorInconsistent, "Invalid horizontal direction");
  }
  return sampledContrast(image, row, column, {0, direction == kDown ? 1 : -1}, {1, 0});
}

double ImageSampler::sampledContrast(const cv::Mat& image, int row, int column, cv::Point across,
                                     cv::Point beside) const {
  if (!isMeasured(image)) return 0;
  // The far pixel, and the neighbours on either side of both, clamped to the image.
  const cv::Point here(column, row);
  const cv::Point far = here + across * m_step;
  const cv::Point limit(image.cols - 1, image.rows - 1);
  const auto clamped = [&](cv::Point p) {
    return cv::Point(std::clamp(p.x, 0, limit.x), std::clamp(p.y, 0, limit.y));
  };
  const cv::Point farClamped = clamped(far);
  const cv::Point offsets[] = {beside * -m_halfStep, cv::Point(0, 0), beside * m_halfStep};
  const double weights[] = {kNeighbourWeight, 1, kNeighbourWeight};
  double contrast = 0;
  for (int channel = 0; channel < kColourChannels; ++channel) {
    double difference = 0;
    for (int i = 0; i < 3; ++i) {
      // The neighbours lie along the edge: only the coordinate beside it moves.
      const cv::Point near = clamped(here + offsets[i]);
      const cv::Point opposite = clamped(
          cv::Point(beside.x != 0 ? near.x : farClamped.x, beside.y != 0 ? near.y : farClamped.y));
      difference += weights[i] * (int{pixelAt(image, near.y, near.x)[channel]} -
                                  int{pixelAt(image, opposite.y, opposite.x)[channel]});
    }
    contrast += std::abs(difference);
  }
  return contrast;
}

}  // namespace tavex::vel::xqpx::detection
