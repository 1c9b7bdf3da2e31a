// What a detector finds: the document's corners with a confidence per edge, a landmark on it, and
// an overall confidence. Points are in the pixels of the image that was processed, x to the right
// and y downwards.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core/types.hpp>

namespace tavex::vel::xqpx::detection {

class DocumentBoundary {
 public:
  DocumentBoundary() = default;
  DocumentBoundary(std::vector<cv::Point2f> corners, std::vector<float> confidences)
      : corners(std::move(corners)), confidences(std::move(confidences)) {}

  // False as soon as one edge's confidence is below the threshold; true for no edges.
  bool IsConfident(float threshold) const;

  // Four for a found document.
  std::vector<cv::Point2f> corners;
  // Confidence i is that of the edge from corner i to the next, the last one back to corner 0.
  std::vector<float> confidences;
};

class DocumentLandmark {
 public:
  enum LandmarkType : int { NOT_FOUND = 0, MICR = 1, MRZ = 2, BARCODE = 3 };

  DocumentLandmark() = default;
  DocumentLandmark(LandmarkType type, std::vector<cv::Point2f> corners,
                   std::vector<cv::Point2f> projectedCorners)
      : type(type), corners(std::move(corners)), projectedCorners(std::move(projectedCorners)) {}

  LandmarkType type = NOT_FOUND;
  std::vector<cv::Point2f> corners;
  std::vector<cv::Point2f> projectedCorners;
};

class Document {
 public:
  Document() = default;
  Document(std::wstring name, DocumentBoundary boundary, DocumentLandmark landmark,
           float confidence)
      : name(std::move(name)),
        boundary(std::move(boundary)),
        landmark(std::move(landmark)),
        confidence(confidence) {}

  // The producing detector's; empty when nothing was produced.
  std::wstring name;
  DocumentBoundary boundary;
  DocumentLandmark landmark;
  // 0 when nothing was found.
  float confidence = 0;
};

}  // namespace tavex::vel::xqpx::detection
