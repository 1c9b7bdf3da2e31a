// The capture kit's guided capture experiences over a camera view: their look, their on-screen
// messages, their criteria holders and the requests that take pictures. Pictures arrive through
// the camera view's delegate. Main queue only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "webshellplugin/kit/geometry.h"
#include "webshellplugin/kit/image_capture_control.h"
#include "webshellplugin/platform/color.h"
#include "webshellplugin/platform/image.h"

namespace webshell::kit {

struct tvxQAJMessageFont {
  std::string fontName;
  double pointSize = 0;
};

// One instruction message that an experience shows; a property holder.
class tvxQAJMessage {
 public:
  std::string message;
  platform::Color textColor = platform::Color::rgba(1, 1, 1, 1);
  platform::Color backGroundColor = platform::Color::clear();
  bool hidden = false;
  int orientation = 0;  // 1 portrait, 2 reverse portrait, 3 landscape, 4 reverse landscape
  double width = 0, height = 0;
  Point position;
  std::optional<tvxQAJMessageFont> font;
};

enum class ExperienceMessage {
  UserInstruction,
  HoldSteady,
  Center,
  Captured,
  ZoomIn,
  ZoomOut,
  HoldParallel,
  TutorialDismiss,
  Rotate,
  TiltForward,
  TiltUp,
  EyesBlinkInstruction,
};

// Where a document's outline should lie in the camera's frame, and how still it must be.
struct DetectionSettings {
  Point targetFrameCenter;
  double targetFrameAspectRatio = 0;
  double targetFramePaddingPercent = 0;
  double zoomMinFillFraction = 0;
  double zoomMaxFillFraction = 0;
  double turnSkewAngleTolerance = 0;
  double horizontalMovementTolerance = 0;
  double verticalMovementTolerance = 0;
};

struct DocumentDetectionSettings {
  int shortAxisThreshold = 0;
  int longAxisThreshold = 0;
  int edgeDetection = 0;  // 0 the classic detector, 1 the GPU one
  DetectionSettings detection;
};

// A property holder; the kit's factory makes it with its defaults.
class tvxQAJDocumentCaptureExperienceCriteriaHolder {
 public:
  bool pitchThresholdEnabled = false, rollThresholdEnabled = false;
  bool stabilityThresholdEnabled = false, focusConstraintEnabled = false;
  bool glareDetectionEnabled = false, launchGlareRemoverExperience = false;
  int pitchThreshold = 0, rollThreshold = 0, stabilityThreshold = 0, tiltAngle = 0;
  double glareThreshold = 0;
  double defaultGlareThreshold = 0;  // read only
  DocumentDetectionSettings documentDetectionSettings;
};

// A property holder; the kit's factory makes it with its defaults.
class TVXPassportCaptureExperienceCriteriaHolder {
 public:
  bool pitchThresholdEnabled = false, rollThresholdEnabled = false;
  bool stabilityThresholdEnabled = false, focusConstraintEnabled = false;
  int pitchThreshold = 0, rollThreshold = 0, stabilityThreshold = 0;
  DetectionSettings passportDetectionSettings;
};

// A property holder; the kit's factory makes it with its defaults.
class TVXFixedAspectRatioCaptureExperienceCriteriaHolder {
 public:
  bool stabilityThresholdEnabled = false, pitchThresholdEnabled = false;
  bool focusConstraintEnabled = false, rollThresholdEnabled = false;
  bool refocusBeforeCaptureEnabled = false, pageDetectionEnabled = false;
  bool glareDetectionEnabled = false, launchGlareRemoverExperience = false;
  int stabilityThreshold = 0, pitchThreshold = 0, rollThreshold = 0, tiltAngle = 0;
  double holdSteadyDelay = 0;  // seconds
  double glareThreshold = 0;
  double defaultGlareThreshold = 0;  // read only
  DetectionSettings farDetectionSettings;
};

enum class CheckSide { Front = 0, Back = 1, None = 2 };

// The side of the cheque that the experience looks for, and its target frame.
struct CheckDetectionSettings {
  int checkSide = static_cast<int>(CheckSide::Front);  // a `CheckSide`
  DetectionSettings detection;
};

// A property holder; the kit's factory makes it with its defaults.
class tvxQAJCheckCaptureExperienceCriteriaHolder {
 public:
  bool pitchThresholdEnabled = false, rollThresholdEnabled = false;
  bool stabilityThresholdEnabled = false, focusConstraintEnabled = false;
  int pitchThreshold = 0, rollThreshold = 0, stabilityThreshold = 0;
  CheckDetectionSettings checkDetectionSettings;
};

struct SelfieDetectionSettings {
  double minimumFaceSize = 0;
  double faceAngleTolerance = 0;
  double targetFrameAspectRatio = 0;
  double targetFramePaddingPercent = 0;
  Point targetFrameCenter;
};

// A property holder; the kit's factory makes it with its defaults.
class TVXSelfieCaptureExperienceCriteriaHolder {
 public:
  SelfieDetectionSettings selfieDetectionSettings;
};

class tvxQAJCaptureExperience {
 public:
  virtual ~tvxQAJCaptureExperience() = default;

  virtual bool tutorialEnabled() const = 0;
  // Tells each observer after the flag changed.
  virtual void setTutorialEnabled(bool enabled) = 0;
  virtual int addTutorialObserver(std::function<void()> changed) = 0;
  virtual void removeTutorialObserver(int observer) = 0;
  // None leaves the tutorial without a sample.
  virtual void setTutorialSampleImage(std::optional<platform::PlatformImage> image) = 0;

  bool vibrationEnabled = false;
  bool diagnosticsViewEnabled = false;
  platform::Color guidanceFrameColor = platform::Color::rgba(1, 1, 1, 1);
  platform::Color outerViewfinderColor = platform::Color::rgba(0, 0, 0, 0.5);
  int guidanceFrameThickness = 0;

  // Nothing for a message this experience does not show.
  virtual tvxQAJMessage* message(ExperienceMessage name) = 0;
  virtual void takePicture() = 0;
  virtual void takePictureContinually() = 0;
  virtual void stopCapture() = 0;
};

class tvxQAJDocumentCaptureExperience : public tvxQAJCaptureExperience {
 public:
  virtual void setDocumentCriteria(
      std::shared_ptr<tvxQAJDocumentCaptureExperienceCriteriaHolder> criteria) = 0;
};

class tvxQAJCheckCaptureExperience : public tvxQAJCaptureExperience {
 public:
  virtual void setCheckCriteria(
      std::shared_ptr<tvxQAJCheckCaptureExperienceCriteriaHolder> criteria) = 0;
};

class TVXPassportCaptureExperience : public tvxQAJCaptureExperience {
 public:
  virtual void setPassportCriteria(
      std::shared_ptr<TVXPassportCaptureExperienceCriteriaHolder> criteria) = 0;
};

class TVXFixedAspectRatioCaptureExperience : public tvxQAJCaptureExperience {
 public:
  virtual void setFarCriteria(
      std::shared_ptr<TVXFixedAspectRatioCaptureExperienceCriteriaHolder> criteria) = 0;
};

// Its frame colour is the guidance frame colour of the other experiences.
class TVXSelfieCaptureExperience : public tvxQAJCaptureExperience {
 public:
  virtual void setCriteriaHolder(
      std::shared_ptr<TVXSelfieCaptureExperienceCriteriaHolder> criteria) = 0;
};

}  // namespace webshell::kit
