// Where the frame-edge detector looks: four boxes straddling the target frame's sides, and the
// planes cut from them at the working scale.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <opencv2/imgproc.hpp>

#include "numeric/scalar.h"
#include "vel/xqpx/core/error.h"
#include "vel/xqpx/detection/FARDetector/far_detector_detail.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

// Nearest integer, halves to even. Like every length and position of a box it saturates at a
// billion, so that a target frame of any size gives boxes beyond the image, never boxes whose
// ends wrap round in int to inside it.
int nearest(double value) { return numeric::truncate(std::nearbyint(value)); }

bool sameFrame(const FARDetectorConfig& a, const FARDetectorConfig& b) {
  return a.TargetFrameX == b.TargetFrameX && a.TargetFrameY == b.TargetFrameY &&
         a.TargetFrameW == b.TargetFrameW && a.TargetFrameH == b.TargetFrameH;
}

// One box cut from the image and brought to the working scale; empty for a box without pixels.
cv::Mat regionOf(const cv::Mat& image, cv::Rect box, cv::Rect scaled, float scale) {
  if (box.width <= 0 || box.height <= 0) return cv::Mat();
  if (scale >= 1) return image(box);
  if (scaled.width <= 0 || scaled.height <= 0) return cv::Mat();
  cv::Mat region;
  cv::resize(image(box), region, scaled.size(), 0, 0, cv::INTER_LINEAR);
  return region;
}

}  // namespace

far::Boxes FARDetectorDetail::calculateBoxes(cv::Size size) {
  if (imageSize == size && boxes.isValid() && sameFrame(cachedFrame, config.frame)) return boxes;
  const FARDetectorConfig& frame = config.frame;
  const float x = frame.TargetFrameX, y = frame.TargetFrameY;
  const float w = frame.TargetFrameW, h = frame.TargetFrameH;
  const float inner = config.InnerSlopPercent, outer = config.OuterSlopPercent;

  // A frame of the target's aspect whose longer side is the image's longer side.
  const float longSide = static_cast<float>(std::max(size.width, size.height));
  const float aspect = std::min(w / h, h / w);
  const float referenceW = w > h ? longSide : aspect * longSide;
  const float referenceH = w > h ? aspect * longSide : longSide;

  float innerW = inner * referenceW, innerH = inner * referenceH;
  float outerW = outer * referenceW, outerH = outer * referenceH;
  float bandW = innerW + outerW, bandH = innerH + outerH;
  if (static_cast<float>(config.MinSlop) > std::min(bandW, bandH)) {
    bandW = std::max(bandW, static_cast<float>(config.MinSlop));
    bandH = std::max(bandH, static_cast<float>(config.MinSlop));
    innerW = bandW * inner / (inner + outer);
    outerW = bandW * outer / (inner + outer);
    innerH = bandH * inner / (inner + outer);
    outerH = bandH * outer / (inner + outer);
  }

  const int innerX = nearest(x + innerW), innerY = nearest(y + innerH);
  const int outerX = nearest(x - outerW), outerY = nearest(y - outerH);
  const int innerWidth = nearest(double(w) - 2.0 * double(innerW));
  const int innerHeight = nearest(double(h) - 2.0 * double(innerH));
  const int outerWidth = nearest(double(w) + 2.0 * double(outerW));
  const int outerHeight = nearest(double(h) + 2.0 * double(outerH));
  const int depthW = numeric::truncate(bandW), depthH = numeric::truncate(bandH);

  // Along each side: inside the corners when the frame is long enough, else past them.
  const bool insideX = innerWidth >= bandW, insideY = innerHeight >= bandH;
  const int startX = insideX ? innerX : outerX, lengthX = insideX ? innerWidth : outerWidth;
  const int startY = insideY ? innerY : outerY, lengthY = insideY ? innerHeight : outerHeight;
  const int bottomY = insideY ? innerY + innerHeight
                              : numeric::truncate(static_cast<float>(outerY + outerHeight) - bandH);
  const int rightX = insideX ? innerX + innerWidth
                             : numeric::truncate(static_cast<float>(outerX + outerWidth) - bandW);

  far::Boxes computed;
  computed.top = clipRect({startX, outerY, lengthX, depthH}, size);
  computed.bottom = clipRect({startX, bottomY, lengthX, depthH}, size);
  computed.left = clipRect({outerX, startY, depthW, lengthY}, size);
  computed.right = clipRect({rightX, startY, depthW, lengthY}, size);
  boxes = computed;
  imageSize = size;
  cachedFrame = frame;
  return boxes;
}

cv::Rect FARDetectorDetail::clipRect(cv::Rect rect, cv::Size size) {
  const int x = std::max(rect.x, 0), y = std::max(rect.y, 0);
  // In 64 bits: a box may start up to two billion pixels out.
  const int width =
      numeric::truncate(std::min<double>(std::int64_t{rect.x} + rect.width, size.width) - x);
  const int height =
      numeric::truncate(std::min<double>(std::int64_t{rect.y} + rect.height, size.height) - y);
  return {x, y, width & ~1, height & ~1};
}

cv::Rect FARDetectorDetail::scaleRect(cv::Rect rect, float scale) {
  return {nearest(rect.x * scale), nearest(rect.y * scale), nearest(rect.width * scale) & ~1,
          nearest(rect.height * scale) & ~1};
}

far::EdgeDetectionBoxes FARDetectorDetail::grabDetectionBoxes(const cv::Mat& image, float& scale) {
  const int channels = image.channels();
  if (channels != 1 && channels != 3 && channels != 4) {
    core::error(core::kErrorConfiguration, "Unknown cvMat format", "grabDetectionBoxes", __FILE__,
                __LINE__);
  }
  far::EdgeDetectionBoxes set;
  set.boxes = calculateBoxes(image.size());

  scale = config.ScaleFactor;
  if (scale < 1) {
    const float limit =
        static_cast<float>(config.LowImageSideLimit) / std::min(image.cols, image.rows);
    if (limit >= 1) {
      scale = 1;
    } else if (limit > scale) {
      scale = limit;
    }
  }

  set.samples.channelCount = channels == 1 ? 1 : 3;
  for (int index = 0; index < far::kSideCount; ++index) {
    const auto side = static_cast<far::Side>(index);
    const cv::Rect box = set.boxes[side];
    const cv::Rect scaled = scale < 1 ? scaleRect(box, scale) : box;
    set.boxes[side] = scaled;
    cv::Mat region = regionOf(image, box, scaled, scale);
    auto& planes = set.samples.planes[index];
    if (channels == 1 || region.empty()) {
      planes[0] = region;
      continue;
    }
    cv::Mat colour = region;
    if (channels == 4) cv::cvtColor(region, colour, cv::COLOR_BGRA2BGR);
    cv::Mat lumaChroma;
    cv::cvtColor(colour, lumaChroma, cv::COLOR_BGR2YCrCb);
    cv::split(lumaChroma, planes.data());
  }
  const auto& top = set.samples.planes[far::kTop];
  if (set.samples.channelCount == 3 &&
      (top[1].size() != top[0].size() || top[2].size() != top[0].size())) {
    core::error(core::kErrorConfiguration, "Channels dimensions are not match",
                "grabDetectionBoxes", __FILE__, __LINE__);
  }
  return set;
}

}  // namespace tavex::vel::xqpx::detection::detail
