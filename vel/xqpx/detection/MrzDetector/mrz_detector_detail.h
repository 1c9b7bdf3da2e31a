// The MRZ detector's state and its road through the image engine: one zone search per frame on
// the caller's pixels, and one page-processing call for the processed image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "jnx/qpxwrapper/qpx.h"
#include "vel/xqpx/core/qpx_image.h"
#include "vel/xqpx/detection/MrzDetector/mrz.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector_config.h"
#include "vel/xqpx/detection/MrzDetector/mrz_orientation.h"
#include "vel/xqpx/detection/document.h"

namespace tavex::vel::xqpx::detection::detail {

// The operations string that cuts the document of an engine result out of its page, straightens
// it and scales it to `dpi`.
std::string passportPageOperations(const mrz_info_type& info, int dpi);

class MrzDetectorDetail {
 public:
  virtual ~MrzDetectorDetail() = default;

  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);
  // An empty result of four zero corners and confidences, and the layouts copied again.
  void reset();
  void process(const QpxImage& image);
  QpxImage getProcessedImage() const;
  const Document& getDocument() const { return document; }
  QpxImage getDebugImage() const { return debugImage; }
  QpxImage getIntermediateImage() const;

  // False for an empty matrix.
  bool detect(const cv::Mat& mat);
  // True when the engine found a document around a zone.
  bool processMrzWithEQPX(const cv::Mat& mat);
  // Corners top-left first and clockwise; the confidences are those of the upright document's
  // edges, placed by the orientation.
  void loadDocument(cv::Size size, const std::vector<cv::Point2f>& corners, bool flag,
                    const std::vector<float>& confidences, cv::Rect roi,
                    const std::vector<cv::Point2f>& lineCorners,
                    const std::vector<cv::Point2f>& projectedCorners);

  // The own road's zone search in a grey image: character boxes of three binarisations, lines
  // with filler marks, matched against the layouts (lines[i] lines of characters[i]).
  // `layoutIndex` gets the layout chosen, or -1.
  Mrz detectMrz(const cv::Mat& image, const std::vector<int>& lines,
                const std::vector<int>& characters, int& layoutIndex, bool horizontalOnly);
  // The character boxes of a binary image, upright in rows and upright in columns.
  void getValidRects(const cv::Mat& binary, int minSize, int maxSize, int maxArea,
                     bool horizontalOnly, std::vector<cv::Rect>& horizontalRects,
                     std::vector<cv::Rect>& verticalRects) const;
  // A candidate line's index and the chevrons found in it.
  struct LineRecord {
    int index;
    int chevrons;
  };
  // The layout that the zone's lines fit best, or -1; a zone short of lines takes the close
  // candidates without fillers as further lines.
  static int findBestMRZSpec(const std::vector<std::vector<cv::Rect>>& candidateLines,
                             const std::vector<double>& skews,
                             const std::vector<LineRecord>& records, std::vector<MrzLine>& mrzLines,
                             std::vector<double>& mrzSkews, const std::vector<int>& lines,
                             const std::vector<int>& characters, bool horizontal);
  // Whether B runs beside A box for box, a few misses allowed.
  static bool twoLinesClose(const std::vector<cv::Rect>& lineA, const std::vector<cv::Rect>& lineB);
  // From the mean character size across the reading direction; also kept.
  int estimateDPI(Mrz& mrz);

  // The own road's second half: the lines' ends, the upright image, the edges around the zone
  // and the result document. True when it was filled.
  bool detectDocumentWithMRZ(const cv::Mat& image, Mrz& mrz, int expectedLines,
                             int expectedCharacters, bool edgeFlag);
  // The middle of each line's leading and trailing edge, completing short lines by geometry or
  // by a second reading through the engine, which may replace the zone.
  bool getMrzStartsEnds(const cv::Mat& image, Mrz& mrz, std::vector<cv::Point2d>& starts,
                        std::vector<cv::Point2d>& ends, uint64_t expectedLines,
                        uint64_t expectedCharacters);
  // The image turned by the orientation; empty while it is unknown.
  cv::Mat getStraightImage(const cv::Mat& image) const;
  // A point into the straight image of this size, or `inverse` out of it; (0, 0) while the
  // orientation is unknown.
  cv::Point2d rotate(const cv::Matx23d& matrix, cv::Point2d reference, cv::Size size,
                     cv::Point2d point, bool inverse) const;
  // A passport page around the first two lines; four (0, 0) points without them.
  std::vector<cv::Point2f> getProjectedCorners(const std::vector<cv::Point2d>& starts,
                                               const std::vector<cv::Point2d>& ends,
                                               uint64_t expectedLines) const;
  static constexpr double SIZE_OF_PASSPORT = 119.04f;

  MrzDetectorDetailConfig config;
  QpxImage image;
  QpxImage debugImage;
  Document document;
  MrzOrientation orientation;
  std::shared_ptr<mrz_info_type> mrzInfo = std::make_shared<mrz_info_type>();
  int estimatedDpi = 0;
  cv::Mat intermediateImage;
  // The own road's character size factor and working scale (working = input · scale).
  float sizeFactor = 1;
  float workingScale = 1;
  std::vector<int> mrzLines;
  std::vector<int> mrzCharacters;
  uint64_t minCharacters = UINT64_MAX;
  uint64_t maxCharacters = 0;
};

}  // namespace tavex::vel::xqpx::detection::detail
