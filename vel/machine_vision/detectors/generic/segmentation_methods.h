// The methods among which ImageSegmentor chooses. Frames and results are those of its `process`.
#pragma once

#include "vel/machine_vision/detectors/generic/image_segmentor.h"

namespace tavex::vel::machine_vision {

// kChromaticity is the intensity, with the shares of green and red in it.
enum class ColorSpace { kChromaticity, kHls, kHsv, kLuv, kLab };

// Also empty for a frame of fewer than three channels.
cv::Mat ColorEdgeSegmentation(const cv::Mat& frame, const ImageSegmentorConfig& config);

cv::Mat MainComponentSegmentation(const cv::Mat& frame, const ImageSegmentorConfig& config,
                                  ColorSpace space);

cv::Mat MaxColorVarianceSegmentation(const cv::Mat& frame, const ImageSegmentorConfig& config);

cv::Mat MaxColorVarianceEdgeSegmentation(const cv::Mat& frame, const ImageSegmentorConfig& config);

}  // namespace tavex::vel::machine_vision
