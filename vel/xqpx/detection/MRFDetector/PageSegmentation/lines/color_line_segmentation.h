// The page segmentation's toolbox for turning a photograph into straight-line evidence, all
// static operations:
//   - segments and edges: line segments at two angle tolerances, orientation edge maps;
//   - Hough: the own Hough transform and the line candidates made from its lines;
//   - pruning and geometry: thinning candidate lists, clipping lines to the image;
//   - clustering: merging segments into candidates, grouping candidates by direction.
//
// A segment is (x1, y1, x2, y2) in the pixels of the image handed in. The foot point of a segment
// is the point of its line nearest the origin, its distance floored at LENGTHFLOOR; the long
// segment of a Hough line (rho, theta, votes) runs LINELENGTH pixels either way from its foot.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/norm_form_line.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/page_segmentation_configuration.h"

namespace tavex::vel::xqpx::detection::detail {

class ColorLineSegmentaton {
 public:
  using SegmentLists = std::vector<std::vector<cv::Vec4f>>;
  // Per (d1, d2) gradient pair: the orientation bin 0..3 and the magnitude.
  using GradientTable = std::vector<std::vector<std::pair<int, double>>>;
  using Histogram = std::vector<std::pair<int, double>>;
  using LineGroups = std::vector<std::vector<NormFormLine>>;

  static constexpr double LINEANGLE0 = 15.0;  // degrees, tolerance of segment list 0
  static constexpr double LINEANGLE1 = 37.0;  // degrees, tolerance of segment list 1
  static constexpr double LINELENGTH = 10000.0;
  static constexpr int MAXNUMLINES = 150;
  static constexpr double LENGTHFLOOR = 1e-06;
  static constexpr int MAXNUMLINESINAGROUP = 50;
  static constexpr double MAXANGLEVAR = 20.0;         // degrees off a right angle
  static constexpr double MINHOUGHLINESIZE2 = 0.175;  // of sqrt(image area)
  static constexpr double MINHOUGHLINESIZE = 0.2;
  static constexpr double DG2RAD = 0.017453292519943295;
  static constexpr double RAD2DG = 57.29577951308232;
  static constexpr int MAXGROUPSIZEC = 20;
  static constexpr int ANGLEEXT = 3;  // degrees either side
  static constexpr double MINIMUMSIM = 0.99;
  static constexpr int REFRESOLUTION = 240000;  // pixels
  static constexpr int REFLINETHRESHOLD = 3;    // pixels at REFRESOLUTION
  static constexpr double DOUBLEFLOOR = 1e-30;
  static constexpr int HOGTABLESIZE = 255;
  static constexpr int BORDERSIZE = 3;
  static constexpr int HOGSIZE = 1;
  static constexpr double HOGTHRESHOLD0 = 2.0;

  // Segments and edges.
  static void detectColorLineSegments(const cv::Mat& image, SegmentLists& lists, int numLineImage,
                                      bool meanBased, double thresholdFraction);
  static void parallelDetectColorLineSegments(const cv::Mat& image, SegmentLists& lists,
                                              int numLineImage, bool meanBased,
                                              double thresholdFraction);
  static std::vector<cv::Vec4f> detectLineSegments(const cv::Mat& image, const ProcessInfo& info,
                                                   double angleTolerance);
  // Longest first.
  static void sortLineSegments(SegmentLists& lists, int count);
  static void createLookUpTable(int range, GradientTable& table);
  // The shared table of range HOGTABLESIZE, built on first use.
  static const GradientTable& hogTable();
  static bool computeHog(int range, const cv::Mat& grey, int x, int y, const GradientTable& table,
                         Histogram& histogram);
  static bool computeHogEdges(const cv::Mat& grey, std::vector<cv::Mat>& maps, bool merge);
  static void detectEdges(const cv::Mat& image, std::vector<cv::Mat>& maps, bool perChannel,
                          bool merge);

  // Hough.
  static void findHoughLines(const cv::Mat& img, float rhoStep, float thetaStep, int threshold,
                             std::vector<cv::Vec3f>& lines, int maxLines, double min_theta,
                             double max_theta, bool balanced);
  static void clusterHoughLineSements(const cv::Mat& image, const std::vector<cv::Vec4f>& segments,
                                      std::vector<NormFormLine>& lines, int pruneMethod);
  static void clusterHoughLineSements(const cv::Mat& edges, std::vector<NormFormLine>& lines,
                                      float width, int ignored, bool withProfiles, int maxLines,
                                      bool balanced);
  static void applyHoughLineSementation(const cv::Mat& edges, std::vector<float>& votes,
                                        std::vector<NormFormLine>& lines);
  static void whitePixeDistributions(const cv::Mat& mask, const cv::Vec4f& segment, int steps,
                                     std::vector<float>& profile, float halfWidth);
  static void whitePixeDistributions2(const cv::Mat& mask, const cv::Vec4f& segment, int ignored,
                                      std::vector<float>& profile, float ignoredWidth);
  static void whitePixeDistributions3(const cv::Mat& mask, const cv::Vec4f& segment, int ignored,
                                      std::vector<float>& profile, float ignoredWidth);

  // Pruning and geometry.
  static void pruneLines(std::vector<NormFormLine>& lines, int pruneMethod);
  static void pruneLinesA(std::vector<NormFormLine>& lines);
  static void pruneLinesB(std::vector<NormFormLine>& lines);
  static void pruneLinesC(std::vector<NormFormLine>& lines);
  static void selectLines(int lowAngle, int highAngle, const std::vector<int>& indices,
                          const std::vector<NormFormLine>& lines, std::set<int>& selected);
  static int testInterSection(const cv::Point2f& p1, const cv::Point2f& p2, const cv::Point2f& p3,
                              const cv::Point2f& p4, cv::Point2f& crossing);
  static void intersectionPoints(const cv::Vec4f& segment, const cv::Size& size, cv::Point2f& first,
                                 cv::Point2f& second);
  static void convertoFourPoints(const std::vector<cv::Vec3f>& houghLines,
                                 std::vector<float>& votes, std::vector<cv::Vec4f>& segments);
  static void convertoFourPointsB(const std::vector<cv::Vec3f>& houghLines, const cv::Mat& image,
                                  std::vector<float>& votes, std::vector<cv::Vec4f>& segments);
  static bool isInConvexPolygon(const cv::Point2f& point, const std::vector<cv::Point2f>& polygon);
  static int countWhitePixels(const cv::Mat& mask, const std::vector<cv::Point2f>& polygon);

  // Clustering.
  static void clusterLineSegments(int method, const cv::Mat& image,
                                  const std::vector<cv::Vec4f>& segments,
                                  std::vector<NormFormLine>& lines, int pruneMethod,
                                  double supportRatio, double distanceLimit);
  static void clusterColorLineSements(const cv::Mat& image, const std::vector<cv::Vec4f>& segments,
                                      std::vector<NormFormLine>& lines, int pruneMethod,
                                      double supportRatio, double distanceLimit);
  static void fastClusterHoughLineSements(const cv::Mat& edges, std::vector<float>& votes,
                                          LineGroups& groups, LineGroups& orthogonals,
                                          double ratio);
  static void fastClusterHoughLineSements(const std::vector<NormFormLine>& lines,
                                          LineGroups& groups, LineGroups& orthogonals);
  static void convertoNormPoint(const cv::Point2f& origin, const cv::Vec4f& segment,
                                cv::Point2f& offset);

  // Shared forms.
  static double segmentLength(const cv::Vec4f& segment);
  // The foot point of the segment's line, its distance floored at LENGTHFLOOR.
  static cv::Point2f footPoint(const cv::Vec4f& segment);
  static cv::Vec4f longSegment(const cv::Vec3f& houghLine);
};

}  // namespace tavex::vel::xqpx::detection::detail
