#include "vel/machine_vision/detectors/generic/segmentation_methods.h"

#include <algorithm>
#include <array>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <stdexcept>

#include "numeric/scalar.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr int kColorChannels = 3;

// Edges this near the border come from the filters, not from the scene.
constexpr int kBlindBorderPixels = 4;
// An automatic level this low would mark noise.
constexpr int kNoiseLevel = 5;
// Brings the summed edges of three channels of sampling crosses to the contrast threshold's scale.
constexpr double kColorEdgeGain = 48;

// Says in words what OpenCV would only assert: a positive factor that leaves no pixels. A factor of
// 0 or less is the settings' fault, which OpenCV reports.
void refuseIfNothingIsLeft(const cv::Mat& frame, float scale, cv::Size reduced) {
  if (scale <= 0 || !reduced.empty()) return;
  std::ostringstream text;
  text << "A frame of " << frame.cols << " x " << frame.rows
       << " pixels is too small for the segmentor: its scale factor " << scale
       << " leaves no pixels of it";
  throw std::runtime_error(text.str());
}

cv::Mat reduceAndSmooth(const cv::Mat& frame, float scale) {
  CV_Assert(frame.type() == CV_8UC3 || frame.type() == CV_8UC4);
  // The size that cv::resize gives for the factor.
  refuseIfNothingIsLeft(frame, scale,
                        {cvRound(frame.cols * double{scale}), cvRound(frame.rows * double{scale})});
  cv::Mat reduced, smoothed;
  cv::resize(frame, reduced, {}, scale, scale, cv::INTER_LINEAR);
  cv::GaussianBlur(reduced, smoothed, {3, 3}, 0);
  return smoothed;
}

cv::Mat splitByOtsu(const cv::Mat& gray, const ImageSegmentorConfig& config) {
  cv::Mat split;
  cv::threshold(gray, split, 0, config.EdgeHighThreshold, cv::THRESH_BINARY | cv::THRESH_OTSU);
  return split;
}

// The sum of the absolute gradients, saturated to 16 bits.
cv::Mat edgeStrength(const cv::Mat& plane, const ImageSegmentorConfig& config) {
  cv::Mat smoothed, alongX, alongY;
  cv::GaussianBlur(plane, smoothed, {config.SmoothingSize, config.SmoothingSize}, 0);
  cv::Sobel(smoothed, alongX, CV_16S, 1, 0, config.FilterSize);
  cv::Sobel(smoothed, alongY, CV_16S, 0, 1, config.FilterSize);
  return cv::abs(alongX) + cv::abs(alongY);
}

// Marks the edges above Otsu's level where that is plausible, and above the fixed level otherwise.
// Empty when the strongest edge, divided by `gain`, is below the contrast threshold.
cv::Mat markEdges(const cv::Mat& strength, double gain, const ImageSegmentorConfig& config) {
  double strongest = 0;
  cv::minMaxLoc(strength, nullptr, &strongest);
  if (strongest / gain < config.ContrastThreshold) return {};

  cv::Mat edges = cv::Mat::zeros(strength.size(), CV_8UC1);
  const cv::Rect inner(kBlindBorderPixels, kBlindBorderPixels, edges.cols - 2 * kBlindBorderPixels,
                       edges.rows - 2 * kBlindBorderPixels);
  if (strongest > 0 && !inner.empty()) {
    strength(inner).convertTo(edges(inner), CV_8U, 255 / strongest);
  }

  cv::Mat marked;
  const double level = cv::threshold(edges, marked, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  if (level <= kNoiseLevel || level > config.EdgeLowThreshold) {
    cv::threshold(edges, marked, config.EdgeLowThreshold, config.EdgeHighThreshold,
                  cv::THRESH_BINARY);
  }
  return marked;
}

// Where the sampling crosses of one grid line lie along one axis of the frame.
struct CrossArm {
  int before, center, after;
};

std::vector<CrossArm> crossArms(int count, float step, int frameLength) {
  const auto pixelAt = [&](float position) {
    return std::clamp(static_cast<int>(position), 0, frameLength - 1);
  };
  std::vector<CrossArm> arms(count);
  for (int i = 0; i < count; ++i) {
    const float center = static_cast<float>(i) * step;
    arms[i] = {pixelAt(center - step / 2), pixelAt(center), pixelAt(center + step / 2)};
  }
  return arms;
}

// Reduces the frame without touching most of its pixels: each inner grid point sums a cross of five
// pixels, the middle one twice. The outermost rows and columns stay 0.
std::array<cv::Mat1s, kColorChannels> sampleCrosses(const cv::Mat& frame, cv::Size grid) {
  const cv::Size2f frameSize = frame.size(), gridSize = grid;
  const float step = (frameSize.width / gridSize.width + frameSize.height / gridSize.height) / 2;
  const std::vector<CrossArm> rows = crossArms(grid.height, step, frame.rows);
  const std::vector<CrossArm> columns = crossArms(grid.width, step, frame.cols);
  const int pixelBytes = frame.channels();

  std::array<cv::Mat1s, kColorChannels> planes;
  for (cv::Mat1s& plane : planes) plane = cv::Mat1s::zeros(grid);
  for (int y = 1; y < grid.height - 1; ++y) {
    for (int channel = 0; channel < kColorChannels; ++channel) {
      const uint8_t* above = frame.ptr(rows[y].before) + channel;
      const uint8_t* middle = frame.ptr(rows[y].center) + channel;
      const uint8_t* below = frame.ptr(rows[y].after) + channel;
      int16_t* sums = planes[channel][y];
      for (int x = 1; x < grid.width - 1; ++x) {
        const CrossArm& arm = columns[x];
        const int center = arm.center * pixelBytes;
        sums[x] = static_cast<int16_t>(above[center] + middle[arm.before * pixelBytes] +
                                       2 * middle[center] + middle[arm.after * pixelBytes] +
                                       below[center]);
      }
    }
  }
  return planes;
}

cv::Mat3f chromaticitiesOf(const cv::Mat& image) {
  const int pixelBytes = image.channels();
  cv::Mat3f colors(image.size());
  for (int y = 0; y < image.rows; ++y) {
    const uint8_t* pixel = image.ptr(y);
    cv::Vec3f* row = colors[y];
    for (int x = 0; x < image.cols; ++x, pixel += pixelBytes) {
      const float green = pixel[1], red = pixel[2];
      const auto sum = static_cast<float>(std::max(1, pixel[0] + pixel[1] + pixel[2]));
      row[x] = {sum / 3, 255 * green / sum, 255 * red / sum};
    }
  }
  return colors;
}

cv::Mat3f colorsIn(ColorSpace space, const cv::Mat& image) {
  const auto convertedBy = [&](cv::ColorConversionCodes code) {
    cv::Mat converted;
    cv::cvtColor(image, converted, code);
    return cv::Mat3f(converted);
  };
  switch (space) {
    case ColorSpace::kHls:
      return convertedBy(cv::COLOR_BGR2HLS);
    case ColorSpace::kHsv:
      return convertedBy(cv::COLOR_BGR2HSV);
    case ColorSpace::kLuv:
      return convertedBy(cv::COLOR_BGR2Luv);
    case ColorSpace::kLab:
      return convertedBy(cv::COLOR_BGR2Lab);
    case ColorSpace::kChromaticity:
      break;
  }
  return chromaticitiesOf(image);
}

// The direction in which the colours vary most. This is cv::PCA's first vector, whose general
// matrix product is slow for three columns.
cv::Matx13f principalAxis(const cv::Mat3f& colors) {
  cv::Vec3d sum;
  cv::Matx33d products;
  for (int y = 0; y < colors.rows; ++y) {
    const cv::Vec3f* row = colors[y];
    for (int x = 0; x < colors.cols; ++x) {
      const cv::Vec3d color = row[x];
      sum += color;
      products += color * color.t();
    }
  }
  const double weight = 1 / static_cast<double>(colors.total());
  const cv::Vec3d mean = sum * weight;
  const cv::Matx33f covariance = products * weight - mean * mean.t();
  cv::Mat variances, axes;
  cv::eigen(covariance, variances, axes);
  return axes.row(0);
}

// A tie for the first place goes to blue.
cv::Mat mostVariedChannel(const cv::Mat& image) {
  cv::Scalar mean, spread;
  cv::meanStdDev(image, mean, spread);
  int chosen = 0;
  if (spread[1] > spread[0] && spread[1] > spread[2]) chosen = 1;
  if (spread[2] > spread[0] && spread[2] > spread[1]) chosen = 2;
  cv::Mat channel;
  cv::extractChannel(image, channel, chosen);
  return channel;
}

}  // namespace

cv::Mat ColorEdgeSegmentation(const cv::Mat& frame, const ImageSegmentorConfig& config) {
  if (frame.channels() < kColorChannels) return {};
  const cv::Size2f reduced = cv::Size2f(frame.size()) * config.ScaleFactor;
  const cv::Size grid(numeric::truncate(reduced.width), numeric::truncate(reduced.height));
  refuseIfNothingIsLeft(frame, config.ScaleFactor, grid);
  CV_Assert(!grid.empty());
  cv::Mat strength = cv::Mat::zeros(grid, CV_16SC1);
  for (const cv::Mat1s& plane : sampleCrosses(frame, grid)) strength += edgeStrength(plane, config);
  return markEdges(strength, kColorEdgeGain, config);
}

cv::Mat MainComponentSegmentation(const cv::Mat& frame, const ImageSegmentorConfig& config,
                                  ColorSpace space) {
  const cv::Mat3f colors = colorsIn(space, reduceAndSmooth(frame, config.ScaleFactor));
  cv::Mat component, gray;
  cv::transform(colors, component, principalAxis(colors));
  cv::normalize(component, gray, 0, 255, cv::NORM_MINMAX, CV_8U);
  return splitByOtsu(gray, config);
}

cv::Mat MaxColorVarianceSegmentation(const cv::Mat& frame, const ImageSegmentorConfig& config) {
  return splitByOtsu(mostVariedChannel(reduceAndSmooth(frame, config.ScaleFactor)), config);
}

cv::Mat MaxColorVarianceEdgeSegmentation(const cv::Mat& frame, const ImageSegmentorConfig& config) {
  const cv::Mat channel = mostVariedChannel(reduceAndSmooth(frame, config.ScaleFactor));
  return markEdges(edgeStrength(channel, config), 1, config);
}

}  // namespace tavex::vel::machine_vision
