// The search for the page boundary among line candidates: two roughly parallel lines and two lines
// roughly orthogonal to them make a quadrilateral; implausible shapes (angles, size, share of the
// image, aspect ratio) are rejected and the best scoring one is kept.
//
// One object serves one search on one thread. Every search returns a quadrilateral and sets
// `found`; with none accepted the result has four corners (0, 0). The four trailing flags of the
// searches go to Quadrilateral::ConfidenceValue as useLineWeights, scanner, weightsOnly and
// useProfiles.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/norm_form_line.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/page_segmentation_configuration.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/quad/quadrilateral.h"

namespace tavex::vel::xqpx::detection::detail {

class SearchQuadrilateral {
 public:
  using Lines = std::vector<NormFormLine>;
  using LineGroups = std::vector<Lines>;

  static constexpr double DOUBLEFLOOR = 1e-30;
  static constexpr double FLOATFLOOR = 1e-06;
  static constexpr int MINISIZE = 50;  // pixels, the shortest accepted longest side
  static constexpr double MINIOPPOSITERATIO = 0.33;
  static constexpr double STRAIGHTANGLEDIV = 15.0;  // degrees
  static constexpr double SCANSTRAIGHTANGLEDIV = 15.0;
  static constexpr int ANGLETABLESIZE = 181;
  static constexpr double ANGLESIM = 37.0;     // degrees
  static constexpr double SCANANGLESIM = 6.0;  // degrees
  static constexpr double MINISIM = 0.1;
  static constexpr int NUMLINES1 = 85;
  static constexpr int NUMLINES2 = 100;
  static constexpr double UPPERAREARATIO = 1.3;
  static constexpr double LOWERAREARATIO = 0.7;
  static constexpr double MAXRELATIVECF = 0.75;
  static constexpr double RELATIVECFFLOOR = 0.2;
  static constexpr double MINICFFLOOR = 0.05;
  static constexpr double AREALOW = 0.05;
  static constexpr double AREAHIGH = 0.95;
  static constexpr double DG2RAD = 0.017453292519943295;

  // `configuration` must outlive the search.
  SearchQuadrilateral(int width, int height,
                      const PageSegmentationConfigurationDetail& configuration);

  bool found() const { return m_found; }

  Quadrilateral searchA(const Lines& lines, int mode, bool useLineWeights, bool scanner,
                        bool weightsOnly, bool useProfiles);
  Quadrilateral searchD(const LineGroups& groups, int unused, bool useLineWeights, bool scanner,
                        bool weightsOnly, bool useProfiles);
  Quadrilateral searchC(const LineGroups& groups, const LineGroups& orthogonals,
                        const cv::Mat& mask, bool useLineWeights, bool scanner, bool weightsOnly,
                        bool useProfiles);
  Quadrilateral searchB(const Lines& lines, const cv::Mat& mask, bool useLineWeights);
  // Looks for a larger quadrilateral of the same shape on lines just outside `first`, whose edge
  // confidences are refreshed.
  Quadrilateral searchASecondPass(const Lines& lines, Quadrilateral& first, bool scanner);
  // The lines of the band outside the side p1-p2 that run nearly parallel to it, after the side's
  // own line.
  void searchLineInRange(const cv::Point_<float>& p1, const cv::Point_<float>& p2,
                         const cv::Point_<float>& p3, const cv::Point_<float>& p4,
                         const Quadrilateral& quadrilateral, const Lines& lines,
                         Lines& bandLines) const;

  static void pruneLineCandidates(const Lines& lines, double cosThr, Lines& out1, Lines& out2,
                                  Lines& out3, Lines& out4);
  Quadrilateral searchBestTetragon(double minDist, const Lines& g1, const Lines& g2,
                                   const Lines& g3, const Lines& g4, bool useLineWeights,
                                   bool scanner, bool weightsOnly, bool useProfiles);
  Quadrilateral searchBestTetragonB(double cosThr, double minDist, const Lines& lines,
                                    bool useLineWeights, bool scanner, bool weightsOnly,
                                    bool useProfiles);
  Quadrilateral searchBestTetragonC(double cosThr, double minDist, const LineGroups& groups,
                                    bool useLineWeights, bool scanner, bool weightsOnly,
                                    bool useProfiles);

  static bool checkFourAngles(const std::vector<cv::Point2f>& corners, bool scanner);
  static bool checkFourAngles(Quadrilateral& quadrilateral, bool scanner) {
    return checkFourAngles(quadrilateral.corners, scanner);
  }
  bool checkAreaValid(const Quadrilateral& quadrilateral) const;
  // The smallest relative deviation of `aspect` from the expected ratios; `hasRatios` tells
  // whether any positive ratio is expected.
  float checkAspects(float aspect, bool& hasRatios) const;
  static bool checkSimilarity(const Quadrilateral& a, const Quadrilateral& b, double threshold);
  static double CArea(const std::vector<cv::Point2f>& points);
  static double getArea(const Quadrilateral& quadrilateral);

 private:
  struct Flags {
    bool useLineWeights;
    bool scanner;
    bool weightsOnly;
    bool useProfiles;
  };
  // The best candidate so far.
  struct Best {
    Quadrilateral result;
    double score = 0;
  };

  void prepare();
  int minDistance() const;
  double parallelThreshold() const;
  // Whether the lines' four crossings pass the angle and area checks, without building the
  // quadrilateral.
  bool plausibleCorners(const NormFormLine& l1, const NormFormLine& l3, const NormFormLine& l2,
                        const NormFormLine& l4) const;
  // Builds the candidate into `candidate` and keeps it in `best` when it scores higher.
  void evaluate(const NormFormLine& l1, const NormFormLine& l3, const NormFormLine& l2,
                const NormFormLine& l4, const Flags& flags, int width, int height,
                Quadrilateral& candidate, Best& best);
  bool plausibleResult(const Quadrilateral& result) const;

  const PageSegmentationConfigurationDetail& m_configuration;
  bool m_found = false;
  double m_imageArea;
  int m_width;
  int m_height;
};

}  // namespace tavex::vel::xqpx::detection::detail
