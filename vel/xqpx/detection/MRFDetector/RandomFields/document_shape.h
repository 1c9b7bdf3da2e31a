// The shape stage of the random-field page detector: from the foreground mask of the working image
// to the document's four corners and the confidences that tell how well they fit it.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "vel/xqpx/detection/MRFDetector/RandomFields/random_fields_configuration.h"

namespace tavex::vel::xqpx::detection::detail {

// The detector's results. Corners are in input-image pixels, top-left, top-right, bottom-right,
// bottom-left; confidences lie in [0, 1].
struct ShapeResults {
  std::vector<cv::Point2f> corners;
  std::vector<float> edgeConfidences;  // Of the sides from each corner to the next.
  // The found area against the contour's rectangle, the contour and the foreground inside the
  // corners; then 1 when it covers 10 to 90 percent of the image, else 0.
  std::vector<float> areaConfidences;
  float angleConfidence = 0;   // 0 when the corner angles are implausible.
  float aspectConfidence = 0;  // 1 when an expected aspect ratio is met.
};

// Four (0, 0) corners and zero confidences; the aspect confidence stays.
void setEmptyResults(ShapeResults& results);

enum ContourOutcome : int { kNoContour = -1, kRejected = 0, kAccepted = 1 };

// `mask` is the working image's foreground (255) and background (0); `scale` is the working size
// over the input size. Sets the results but for kNoContour, which leaves them to the caller.
int findSingleContour(const cv::Mat& mask, const RandomFieldsConfigurationDetail& settings,
                      float scale, ShapeResults& results);

// The four corners of a rectangle with the [-90, 0) angle convention, in input pixels and in
// working pixels, each ordered.
void estimateFourCorners(const cv::RotatedRect& rectangle, cv::Point2f offset, float scale,
                         std::vector<cv::Point2f>& resultCorners,
                         std::vector<cv::Point2f>& workingCorners);

// Moves the weakest long side, or the far corners of the one long side, so that the short sides
// have `aspectRatio` times the longest side's length. The mask judges which side is weakest.
std::vector<cv::Point2f> InferDocumentShape(double aspectRatio, const cv::Mat& mask,
                                            const std::vector<cv::Point2f>& corners);

// The share of the foreground in a band along each side, the fuller of its two halves, at most 1.
std::vector<float> EdgeConfidences(const cv::Mat& mask, const std::vector<cv::Point2f>& corners);

// The interior angles at the four corners, in degrees.
std::vector<float> cornerAngles(const std::vector<cv::Point2f>& corners);
float AngleCheck(const std::vector<float>& angles, bool scannerImage);
bool RightAngleCheck(const std::vector<float>& angles);
// False when one corner is nearly right while another is far from it.
bool minmaxAngleDivCheck(const std::vector<float>& angles);

}  // namespace tavex::vel::xqpx::detection::detail
