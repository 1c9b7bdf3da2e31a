// The cheque detectors: of a front, of a back, and of either.
//
// Their corners run clockwise from the top left, and their flags are left, right, top, bottom.
#pragma once

#include <memory>

#include "jnx/qpxwrapper/qpx.h"
#include "vel/machine_vision/detectors/cheque/check_side.h"
#include "vel/machine_vision/detectors/single_result_detector.h"

namespace tavex::vel::machine_vision {

// What the detectors of the two faces share: a side search, whose section ".SideConfig" names.
class CheckFaceDetector : public SingleResultDetector {
 public:
  void initialize(const Configuration& configuration, const std::wstring& prefix) final;

 protected:
  using SingleResultDetector::SingleResultDetector;

  const CheckSide& sideSearch() const { return m_sideSearch; }

 private:
  CheckSide m_sideSearch;
};

// Has the image engine read the code line, and seeks the sides around it. It honours every switch
// but RunBoundaryDetection. With ReuseLastInformation, or without RunDetection, it works from the
// last code line, and keeps the last boundary while it has none.
class CheckFrontDetector : public CheckFaceDetector {
 public:
  static constexpr std::wstring_view DETECTOR_NAME_CHECK_FRONT = L"CheckFrontDetector";

  CheckFrontDetector() : CheckFaceDetector(DETECTOR_NAME_CHECK_FRONT, "CheckFrontDetector") {}

  // Throws std::runtime_error for a frame that the engine cannot take.
  void processFrame(const cv::Mat& frame, const ReferenceFeatureConfig& switches) override;

  // The engine's record, which each frame updates.
  std::shared_ptr<check_info_type> getCheckInfos() const { return m_record; }

  // Turns `point` about (centreX, centreY) by the angle of `cosine` and `sine`, which `swapped`
  // exchanges first.
  static void rotate(cv::Point2d& point, double centreX, double centreY, double cosine, double sine,
                     bool swapped) {
    if (swapped) std::swap(cosine, sine);
    const cv::Point2d centre(centreX, centreY);
    const cv::Point2d offset = point - centre;
    point = cv::Point2d(offset.x * cosine - offset.y * sine, offset.x * sine + offset.y * cosine) +
            centre;
  }

 private:
  void getMicrInfo(const cv::Mat& frame, const ReferenceFeatureConfig& switches,
                   DetectedReferenceFeature& feature);

  std::shared_ptr<check_info_type> m_record = std::make_shared<check_info_type>();
};

// Seeks each side in its half of the frame. It ignores the switches.
class CheckBackDetector : public CheckFaceDetector {
 public:
  static constexpr std::wstring_view DETECTOR_NAME_CHECK_BACK = L"CheckBackDetector";

  CheckBackDetector() : CheckFaceDetector(DETECTOR_NAME_CHECK_BACK, "CheckBackDetector") {}

  void processFrame(const cv::Mat& frame, const ReferenceFeatureConfig& switches) override;
};

// Takes a frame for a back unless a front is expected and shows a code line. The result bears the
// name of the detector that it came from.
class CheckDetector : public DocumentDetector {
 public:
  static constexpr std::wstring_view DETECTOR_NAME_CHECK = L"CheckDetector";

  std::wstring getName() const override { return std::wstring(DETECTOR_NAME_CHECK); }
  void initialize(const Configuration& configuration, const std::wstring& prefix) override;
  void processFrame(const cv::Mat& frame, const ReferenceFeatureConfig& switches) override;
  // Empty after an expected front was not found; otherwise it throws, as the two faces do.
  cv::Mat getProcessedImage() const override;
  std::vector<DetectedDocument> Documents() const override { return source().Documents(); }

 private:
  enum class Outcome { kFrontMissed, kFront, kBack };

  const DocumentDetector& source() const;

  Outcome m_outcome = Outcome::kFrontMissed;
  bool m_isFrontExpected = false;
  CheckFrontDetector m_front;
  CheckBackDetector m_back;
};

}  // namespace tavex::vel::machine_vision
