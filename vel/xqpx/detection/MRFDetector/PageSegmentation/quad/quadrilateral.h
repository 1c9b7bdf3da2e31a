// A candidate page boundary made of four lines: its corners, its sides, and its score, either by
// how well line evidence covers the four sides or by the weights of the four lines, after checks
// against the image frame, the image area and right angles.
//
// Corners run top-left, top-right, bottom-right, bottom-left. Edge confidence i belongs to the
// side from corner i to corner i + 1: top, right, bottom, left.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/norm_form_line.h"

namespace tavex::vel::xqpx::detection::detail {

class Quadrilateral {
 public:
  // (support, ratio) of one side.
  using EdgeResult = std::pair<float, float>;

  static constexpr double SCANNERSTRAITHANGLEDIV = 1.0;  // degrees
  static constexpr double STRAITHANGLEDIV = 15.0;        // degrees
  static constexpr double DOUBLEFLOOR = 1e-30;
  static constexpr float FLOATFLOOR = 1e-06f;
  static constexpr double MINICONFIDENCE = 0.05;
  static constexpr double MINIAREARATIO = 0.1;
  static constexpr double MINIASPECTRATIO = 0.15;
  static constexpr double MAXACCUANGLEDIV = 45.0;  // degrees
  static constexpr double RAD2DG = 57.29577951308232;
  static constexpr int FRAMEMARGIN = 50;  // pixels

  Quadrilateral();

  // Neighbours in the call must cross: l0 with l1, l1 with l2, l2 with l3, l3 with l0.
  void ComputeFourCorners(const NormFormLine& l0, const NormFormLine& l1, const NormFormLine& l2,
                          const NormFormLine& l3);
  std::vector<cv::Point2f> AlignedCorners() const;
  // Short over long mean side, in [0, 1].
  float AspectRatio() const;
  double Area() const;

  // 0 for a rejected quadrilateral. Fills edgeRatios and edgeSupports.
  float ConfidenceValue(bool useAngle, int width, int height, bool useLineWeights, bool scanner,
                        bool weightsOnly, bool useProfiles);
  float ConfidenceValueN(bool useAngle, int width, int height, bool scanner, bool useProfiles);
  float ConfidenceValueH(bool unused, int width, int height, bool scanner, bool weightsOnly);

  bool checkEdgeConfidence(bool useProfiles);
  bool checkBoundary(int width, int height) const;
  bool checkRatios(int imageArea) const;
  bool checkAngles(bool scanner, double& deviation) const;

  EdgeResult TopConfidenceValue(bool useProfiles) const;
  EdgeResult RightConfidenceValue(bool useProfiles) const;
  EdgeResult BottomConfidenceValue(bool useProfiles) const;
  EdgeResult LeftConfidenceValue(bool useProfiles) const;
  EdgeResult LineSegmentConfidence(const cv::Point_<float>& p, const cv::Point_<float>& q) const;
  EdgeResult LineSegmentConfidenceH(const cv::Point_<float>& p, const cv::Point_<float>& q) const;
  static EdgeResult LineConfidence(const NormFormLine& line, const cv::Point_<float>& p,
                                   const cv::Point_<float>& q);
  static EdgeResult LineConfidenceH(const NormFormLine& line, const cv::Point_<float>& p,
                                    const cv::Point_<float>& q);
  // How much of segment A-B the segment C-D (both on one line) covers.
  static float OverLappedLength(const cv::Point_<double>& a, const cv::Point_<double>& b,
                                const cv::Point_<double>& c, const cv::Point_<double>& d);

  std::vector<cv::Point2f> corners;
  std::vector<float> edgeRatios;    // top, right, bottom, left; empty until scored
  std::vector<float> edgeSupports;  // the raw supports behind edgeRatios
  std::array<NormFormLine, 4> lines;
  std::array<cv::Point2f, 4> crossings{};  // l0 x l1, l1 x l2, l2 x l3, l3 x l0
  std::array<float, 4> sideLengths{};      // corner 0 to 1, 1 to 2, 2 to 3, 3 to 0
  float meanWidth = 0;
  float meanHeight = 0;

 private:
  // The side's nearest line (strictly nearer than the other three), or none.
  const NormFormLine* nearestLine(const cv::Point_<float>& p, const cv::Point_<float>& q) const;
  // Per side, the index of the line whose two crossings are the side's corners.
  std::array<int, 4> sideLines() const;
};

// The chosen quadrilateral of one search variant with the lines it was chosen from.
struct QuadrilateralLines {
  Quadrilateral quadrilateral;
  std::vector<NormFormLine> lines;
  bool found = false;
};

}  // namespace tavex::vel::xqpx::detection::detail
