// The page's camera: the capture kit's camera view placed over the web view, its capture
// options, forced captures and the capture control ID that the guided experiences are bound
// with. The camera's listeners live in `CaptureEvents`, which is the camera view's delegate once
// the view was first shown.
//
// Actions run on the main thread; view changes and some answers wait for the main queue, and
// each works on the camera view held when it runs.
#pragma once

#include <cstdint>
#include <memory>

#include "webshellplugin/controls/capture_events.h"
#include "webshellplugin/controls/control_base.h"
#include "webshellplugin/controls/experiences/experience_set.h"
#include "webshellplugin/controls/quick_extraction_agent.h"

namespace webshell::controls {

class CameraControl : public ControlBase {
 public:
  explicit CameraControl(bridge::Services& services);

  void setDelegate(bridge::tvxPluginProtocol* delegate) override;
  bool perform(std::string_view method, const host::Command& command) override;

  // Makes a fresh camera view when the last one was released.
  const std::shared_ptr<kit::tvxQAJImageCaptureControl>& cameraView();
  std::int32_t captureControlID() const { return captureControlID_; }
  CaptureEvents& events() { return *events_; }
  ExperienceSet& experiences() { return experiences_; }

  void getCaptureControlID(const host::Command& command);
  void forceTakePicture(const host::Command& command);
  void forceTakePictureFocusAgain(const host::Command& command);
  void addCameraView(const host::Command& command);
  void removeCameraView(const host::Command& command);
  void setImageCaptureOptions(const host::Command& command);
  void getImageCaptureOptions(const host::Command& command);
  void setImageResolution(const host::Command& command);
  void setFocusArea(const host::Command& command);
  void getMaxFocusArea(const host::Command& command);
  void setCameraType(const host::Command& command);

 private:
  void showCameraView(bool visible, platform::Rect frame,
                      const std::shared_ptr<platform::WebView>& webView);
  void applyLeveling(const host::Dictionary& leveling);
  void applyCapture(const host::Dictionary& capture);
  void answerCodeZero(const host::Command& command);
  void answerCodeZeroLater(const host::Command& command);
  void log(const std::string& line);

  std::shared_ptr<CaptureEvents> events_;
  std::shared_ptr<kit::tvxQAJImageCaptureControl> camera_;
  std::int32_t captureControlID_ = 0;
  ExperienceSet experiences_{*this};
  std::shared_ptr<QuickExtractionAgent> agent_;
};

}  // namespace webshell::controls
