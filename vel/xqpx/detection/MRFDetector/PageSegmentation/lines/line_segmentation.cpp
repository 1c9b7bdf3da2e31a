/*
 * Finds straight segments by growing connected regions of pixels whose colour gradients point the
 * same way, then fitting an axis to each region. Control runs in two stages: process() turns the
 * image into a field of unit directions in ProcessInfo, and searchLineSegments() must come after
 * it and only reads that field. Within the search, each unused pixel in scan order seeds
 * searchLineRegion(), and a region that is large enough goes to estimateLineSegment().
 * LineSegmentation merely forwards to an implementation without data members, so everything that
 * links the stages travels in the arguments. The field lives at a reduced scale, and coordinates
 * are scaled back just before a segment is stored.
 */
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/line_segmentation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <opencv2/imgproc.hpp>

namespace tavex::vel::xqpx::detection {
namespace {

// Added to lengths before dividing, so that a zero vector normalises to (0, 0) and not to a NaN;
// it is far too small to alter an ordinary length.
constexpr double kFloor = 1e-30;
constexpr int kChannels = 3;

// The gradients of one resized channel.
struct ChannelGradient {
  cv::Mat gx;
  cv::Mat gy;
};

ChannelGradient channelGradient(const cv::Mat& channel, double scale, int sobelSize) {
  cv::Mat resized;
  cv::resize(channel, resized, cv::Size(), scale, scale, cv::INTER_LINEAR);
  cv::GaussianBlur(resized, resized, cv::Size(3, 3), 0, 0, cv::BORDER_REFLECT_101);
  ChannelGradient gradient;
  // Derivatives are signed, so they need a floating type, and process() reads these matrices as
  // double.
  cv::Sobel(resized, gradient.gx, CV_64F, 1, 0, sobelSize, 1, 0, cv::BORDER_REFLECT_101);
  cv::Sobel(resized, gradient.gy, CV_64F, 0, 1, sobelSize, 1, 0, cv::BORDER_REFLECT_101);
  return gradient;
}

}  // namespace

LineSegmentation::LineSegmentation() : m_impl(std::make_shared<LineSegmentationImpl>()) {}

void LineSegmentation::process(const cv::Mat& image, ProcessInfo& info, bool meanBased,
                               double thresholdFraction, int /*unused*/, int sobelSize) {
  m_impl->process(image, info, meanBased, thresholdFraction, sobelSize);
}

void LineSegmentation::searchLineSegments(const cv::Mat& /*image*/, const ProcessInfo& info,
                                          std::vector<cv::Vec4f>& segments, double minRegionSize,
                                          double angleTolerance) {
  m_impl->searchLineSegments(info, segments, minRegionSize, angleTolerance);
}

void LineSegmentation::drawSegments(cv::Mat& image, const std::vector<cv::Vec4f>& segments,
                                    bool firstChannel) {
  m_impl->drawSegments(image, segments, firstChannel);
}

void LineSegmentationImpl::process(const cv::Mat& image, ProcessInfo& info, bool meanBased,
                                   double thresholdFraction, int sobelSize) const {
  // Channels beyond the third, such as alpha, are accepted but take no part in the gradient.
  CV_Assert(!image.empty() && image.channels() >= 3);
  std::vector<cv::Mat> channels;
  cv::split(image, channels);
  ChannelGradient gradients[kChannels];
  for (int c = 0; c < kChannels; ++c) {
    gradients[c] = channelGradient(channels[c], kScale, sobelSize);
  }
  const int width = gradients[0].gx.cols;
  const int height = gradients[0].gx.rows;
  info.width = width;
  info.height = height;

  // The joint magnitude over the three channels and, per pixel, the strongest channel.
  cv::Mat magnitude(height, width, CV_64F);
  cv::Mat strongestChannel(height, width, CV_8U);
  double minimum = 1e30;
  double maximum = -1.0;
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    const double* gx[kChannels];
    const double* gy[kChannels];
    for (int c = 0; c < kChannels; ++c) {
      gx[c] = gradients[c].gx.ptr<double>(y);
      gy[c] = gradients[c].gy.ptr<double>(y);
    }
    double* strength = magnitude.ptr<double>(y);
    uchar* strongest = strongestChannel.ptr<uchar>(y);
    for (int x = 0; x < width; ++x) {
      double squared[kChannels];
      for (int c = 0; c < kChannels; ++c) squared[c] = gx[c][x] * gx[c][x] + gy[c][x] * gy[c][x];
      // Ties go to the earlier channel.
      uchar best = 0;
      if (squared[1] > squared[best]) best = 1;
      if (squared[2] > squared[best]) best = 2;
      strongest[x] = best;
      // Strength joins all three channels, while the direction will come from the strongest alone.
      // Squares of 4, 9 and 9 choose channel 1 and give a strength of sqrt(22), about 4.7.
      strength[x] = std::sqrt(squared[0] + squared[1] + squared[2]);
      minimum = std::min(minimum, strength[x]);
      maximum = std::max(maximum, strength[x]);
      sum += strength[x];
    }
  }
  double threshold;
  if (meanBased) {
    const double mean = sum / (static_cast<double>(width) * height);
    // With minimum 0, mean 10, maximum 60 and a fraction of 0.5 this gives 10 - 50 * 0.5 / 5 = 5.
    // A wide spread can push it below zero, and then every pixel passes.
    threshold = mean - std::max(mean - minimum, maximum - mean) * thresholdFraction / 5;
  } else {
    // The same figures give 30 here. In a flat image the threshold equals the minimum, so every
    // pixel passes, though with a zero direction that cannot grow a region at tolerances under 90
    // degrees.
    threshold = minimum + (maximum - minimum) * thresholdFraction;
  }

  // Sized for the worst case; only the first `count` entries are meaningful, which is why the
  // search loops to info.count and not to the vector's size.
  info.pixels.assign(static_cast<size_t>(width) * height, cv::Point());
  info.directions = cv::Mat_<cv::Vec2d>(height, width);
  int count = 0;
  for (int y = 0; y < height; ++y) {
    const double* strength = magnitude.ptr<double>(y);
    const uchar* strongest = strongestChannel.ptr<uchar>(y);
    cv::Vec2d* directions = info.directions[y];
    for (int x = 0; x < width; ++x) {
      if (strength[x] < threshold) {
        // The marker lies far outside [-1, 1], the range of a real component, so testing one
        // component is enough to recognise it.
        directions[x] = cv::Vec2d(kUndefinedDirection, kUndefinedDirection);
        continue;
      }
      info.pixels[count++] = cv::Point(x, y);
      const double gx = gradients[strongest[x]].gx.ptr<double>(y)[x];
      const double gy = gradients[strongest[x]].gy.ptr<double>(y)[x];
      const double length = std::sqrt(gx * gx + gy * gy) + kFloor;
      directions[x] = cv::Vec2d(gy / length, gx / length);
    }
  }
  info.count = count;
}

void LineSegmentationImpl::searchLineSegments(const ProcessInfo& info,
                                              std::vector<cv::Vec4f>& segments,
                                              double minRegionSize, double angleTolerance) const {
  // Directions are compared through dot products, so the tolerance becomes a lower bound on the
  // cosine: 60 degrees gives 0.5, and a smaller angle a higher bound.
  const double cosTolerance = std::cos(angleTolerance * std::numbers::pi / 180);
  // The implied size grows slowly with the field: 640 by 480 gives 1.04 + 2.5 * (2.81 + 2.68) =
  // 14.8, truncated to 14 pixels.
  const auto regionBound = static_cast<unsigned>(
      minRegionSize > 0 ? minRegionSize
                        : std::log10(11.0) + 2.5 * (std::log10(static_cast<double>(info.width)) +
                                                    std::log10(static_cast<double>(info.height))));
  // Usage marks are local to the call, which leaves `info` unchanged for another search at a
  // different tolerance.
  cv::Mat status(info.height, info.width, CV_8UC1, cv::Scalar(kNotUsed));
  segments.clear();
  std::vector<Pixel> region;
  for (int i = 0; i < info.count; ++i) {
    const cv::Point seed = info.pixels[i];
    if (status.at<uint8_t>(seed) == kUsed || info.directions(seed)[0] == kUndefinedDirection) {
      continue;
    }
    searchLineRegion(info, seed, region, status, cosTolerance);
    // The pixels of a rejected region stay marked as used, so they neither seed nor join a later
    // one.
    if (region.size() < regionBound) continue;
    cv::Vec4d fitted;
    estimateLineSegment(region, fitted);
    // Dividing by the scale returns to pixels of the given image: 80 in the field is 100 there.
    const cv::Vec4f segment(
        static_cast<float>(fitted[0] / kScale), static_cast<float>(fitted[1] / kScale),
        static_cast<float>(fitted[2] / kScale), static_cast<float>(fitted[3] / kScale));
    if (std::hypot(fitted[2] / kScale - fitted[0] / kScale,
                   fitted[3] / kScale - fitted[1] / kScale) >= 1) {
      segments.push_back(segment);
    }
  }
}

void LineSegmentationImpl::searchLineRegion(const ProcessInfo& info, cv::Point seed,
                                            std::vector<Pixel>& region, cv::Mat& status,
                                            double cosTolerance) const {
  region.clear();
  cv::Vec2d mean = info.directions(seed);
  region.push_back({seed.x, seed.y, kUsed, mean});
  double n = 1;
  // The seed is not marked first, so its own neighbourhood may add it a second time.
  for (size_t i = 0; i < region.size(); ++i) {
    // The region is its own work queue and grows during the loop. The coordinates are copied first
    // because push_back may reallocate the storage.
    const int cx = region[i].x;
    const int cy = region[i].y;
    for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, info.height - 1); ++y) {
      uint8_t* states = status.ptr<uint8_t>(y);
      const cv::Vec2d* directions = info.directions[y];
      for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, info.width - 1); ++x) {
        const cv::Vec2d direction = directions[x];
        // The undefined marker must be ruled out before the dot product, since its large negative
        // components could score high against a negative mean. The sign of the gradient counts, so
        // the two flanks of a thin stroke, with opposite gradients, do not merge.
        if (states[x] != kNotUsed || direction[0] == kUndefinedDirection ||
            mean.dot(direction) < cosTolerance) {
          continue;
        }
        // Marked as soon as it is queued, so a pixel touching several members of the region is not
        // added again by each.
        states[x] = kUsed;
        region.push_back({x, y, kUsed, direction});
        // A running mean of unit vectors, deliberately not renormalised.
        mean = (direction + mean * n) / (n + 1);
        // Counts the directions behind the mean. (1, 0) joined by (0.8, 0.6) gives (0.9, 0.3),
        // whose length is 0.95, so a region with scattered directions tests the next pixel a
        // little more strictly.
        n += 1;
      }
    }
  }
}

namespace {

// The principal direction of a region about a centre, from its second moments.
cv::Vec2d principalDirection(const std::vector<LineSegmentationImpl::Pixel>& region, double cx,
                             double cy) {
  double sxx = 0;
  double syy = 0;
  double t = 0;
  for (const auto& pixel : region) {
    const double dx = pixel.x - cx;
    const double dy = pixel.y - cy;
    sxx += dx * dx;
    syy += dy * dy;
    t -= dx * dy;
  }
  // The smaller eigenvalue of the scatter matrix, that is, the spread across the axis; it is zero
  // for pixels exactly in a row. Note that t holds the negated mixed moment.
  const double lambda = (sxx + syy - std::sqrt(4 * t * t + (syy - sxx) * (syy - sxx))) / 2;
  // Both formulas give the same axis up to sign. Choosing by the larger moment avoids the one that
  // degenerates to 0 / 0 for an exactly vertical or horizontal region.
  if (std::abs(syy) > std::abs(sxx)) {
    const double norm = std::sqrt((lambda - syy) * (lambda - syy) + t * t) + kFloor;
    return {t / norm, (lambda - syy) / norm};
  }
  // A region equally spread in all directions yields (0, 0) here; its segment then shrinks to the
  // centre and the search drops it as too short.
  const double norm = std::sqrt(t * t + (lambda - sxx) * (lambda - sxx)) + kFloor;
  return {(lambda - sxx) / norm, t / norm};
}

}  // namespace

void LineSegmentationImpl::estimateLineSegment(const std::vector<Pixel>& region,
                                               cv::Vec4d& segment) const {
  double cx = 0;
  double cy = 0;
  for (const Pixel& pixel : region) {
    cx += pixel.x;
    cy += pixel.y;
  }
  const auto wsum = static_cast<double>(region.size());
  // Rejects an empty region before the division; regions from searchLineRegion() hold at least
  // their seed.
  CV_Assert(wsum > 1.e-30);
  cx /= wsum;
  cy /= wsum;
  const cv::Vec2d d = principalDirection(region, cx, cy);
  double tmin = 0;
  double tmax = 0;
  for (const Pixel& pixel : region) {
    const double t = (pixel.x - cx) * d[0] + (pixel.y - cy) * d[1];
    tmin = std::min(tmin, t);
    tmax = std::max(tmax, t);
  }
  // Pixels x = 10 to 20 in row 5 have the centre (15, 5) and the axis (-1, 0), so t runs from -5
  // to 5 and the result is (20, 5, 10, 5). The order of the ends carries no meaning.
  segment = cv::Vec4d(cx + tmin * d[0], cy + tmin * d[1], cx + tmax * d[0], cy + tmax * d[1]);
}

// Returns the axis along the region, the same one estimateLineSegment() uses, and not the
// perpendicular to it.
cv::Vec2d LineSegmentationImpl::estimateNormalDirection(const std::vector<Pixel>& region, double cx,
                                                        double cy) const {
  return principalDirection(region, cx, cy);
}

void LineSegmentationImpl::drawSegments(cv::Mat& image, const std::vector<cv::Vec4f>& segments,
                                        bool firstChannel) const {
  CV_Assert(!image.empty() && (image.channels() == 1 || image.channels() == 3));
  // On a one-channel mask just the first component applies, so `firstChannel` writes 255 and its
  // absence writes 0.
  const cv::Scalar colour = firstChannel ? cv::Scalar(255, 0, 0, 0) : cv::Scalar(0, 0, 255, 0);
  for (const cv::Vec4f& segment : segments) {
    cv::line(image, cv::Point(cvRound(segment[0]), cvRound(segment[1])),
             cv::Point(cvRound(segment[2]), cvRound(segment[3])), colour, 1, cv::LINE_8);
  }
}

}  // namespace tavex::vel::xqpx::detection
