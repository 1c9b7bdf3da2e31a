// Finds a passport or identity card, in any quarter turn, by its machine-readable zone.
#pragma once

#include "vel/machine_vision/detectors/mrz/zone_geometry.h"
#include "vel/machine_vision/detectors/single_result_detector.h"

namespace tavex::vel::machine_vision {

struct MRZDocumentDetectorConfig {
  // Every key is required.
  void initialize(const Configuration& configuration, const std::wstring& prefix);
  bool operator==(const MRZDocumentDetectorConfig&) const = default;

  float ErrorThreshold = 0;        // The share by which two lines may differ in length.
  int NumCharacterThreshold2 = 0;  // The fewest characters of a line.
  float ROIExtensionMargin = 0;    // Across the lines, in heights of the tallest character.
  float ScalingFactor = 0;         // Of the working image, for frames of up to 1920 pixels.
  float LowDPI = 0;                // The resolutions at which such a frame may show the zone.
  float HighDPI = 0;
  float MinAspectRatio = 0;      // Of a character's box: the shorter side over the longer.
  float CharacterHeight = 0;     // Inches.
  int NumberOfOrientations = 0;  // 1 looks for horizontal lines only.
  float FrameMargin = 0;         // The share of the frame that a whole document keeps clear of.
};

// Its corners run clockwise from the frame's top left, but its flags are left, top, right, bottom
// of the straight image. After a find it searches only the zone's band, until a frame fails there.
// It honours RunDetection and RunRecognition; the last text read stays while the zone is in view.
class MRZDocumentDetector : public SingleResultDetector {
 public:
  static constexpr std::wstring_view DETECTOR_NAME_MRZ_DOCUMENT = kMrzDocumentDetectorName;

  MRZDocumentDetector() : SingleResultDetector(DETECTOR_NAME_MRZ_DOCUMENT, "MRZDocumentDetector") {}

  void initialize(const Configuration& configuration, const std::wstring& prefix) override;
  void processFrame(const cv::Mat& frame, const ReferenceFeatureConfig& switches) override;

  // Whether one or two lines, as many as expected, can be at least a part of a zone: a single line
  // must have a passport's length, and some line `minChars`.
  static bool isGoodMrz(const std::vector<TextLine>& lines, size_t expectedLines, size_t minChars);

  // Maps (x, y) between the frame and an image turned by `rotation` about `centre`, in the way
  // that the lines of a zone with that top would run; `size` is the frame's. The search maps its
  // points with StraightView instead, which follows the pixels exactly.
  static cv::Point2d rotate(const cv::Matx23d& rotation, cv::Point2f centre, cv::Size size,
                            double x, double y, MrzDocumentTop top, bool back);

 private:
  // The part of the reduced frame that is searched, with white characters.
  struct SearchBand {
    cv::Mat binary;
    cv::Rect place;  // In the reduced frame, as the boxes of all lines are once they are found.
    double scale = 1;
    CharacterLimits limits;
  };

  void resetMembers();
  bool detect(const cv::Mat& frame, bool readText);
  void readZoneText(const cv::Mat& frame);
  std::optional<SearchBand> prepareBand(const cv::Mat& frame) const;
  LineDirections directions(bool horizontalOnly) const;
  int estimateDPI(const TextLines& zone, double scale) const;
  bool completePartialZone(const cv::Mat& frame, const SearchBand& band, const TextLines& part,
                           MrzDocumentTop top, bool readText);
  bool publishBoxes(const cv::Mat& frame, const SearchBand& band, const TextLines& zone,
                    MrzDocumentTop top);
  bool publish(const cv::Mat& frame, const ZoneGeometry& zone, int dpi, double scale);

  MRZDocumentDetectorConfig m_config;
  MRZSide m_sideSearch;
  // Of the last frame, if it showed a zone.
  MrzDocumentTop m_lastTop = MrzDocumentTop::kUnknown;
  cv::Range m_lastBand;  // Its rows, or the columns of a vertical one, in the reduced frame.
};

}  // namespace tavex::vel::machine_vision
