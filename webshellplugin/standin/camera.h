// The stand-in kit's camera view. Working over frames that a test supplies: each picture takes
// the oldest supplied frame and, on the kit's camera thread, raises about-to-capture, then
// just-captured, then captured (the bare control) or a captured event (when a guided capture
// runs over the view, with the glare-free copy or error code scripted with the frame). A picture
// is taken only while the view is on screen (inside a parent, not hidden) with its delegate set,
// and only when a frame is waiting; otherwise the shutter does nothing. Stability, level and focus
// changes come when a test raises them, under the same condition of a delegate.
//
// Property holder with documented defaults: flash automatic, declinations 0, no video frame, back
// camera, focus point (0, 0), no resolution set. Every operation answers code 0.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "webshellplugin/kit/image_capture_control.h"
#include "webshellplugin/standin/worker_threads.h"

namespace webshell::standin {

class Environment;

// One picture that the camera will take, and what a guided capture reports with it.
struct CameraFrame {
  platform::PlatformImage picture;
  std::optional<platform::PlatformImage> glareFree;
  int errorStatus = 0;
};

class Camera : public kit::tvxQAJImageCaptureControl {
 public:
  Camera(Environment& environment, WorkerThreads& thread);

  void setDelegate(std::weak_ptr<kit::tvxQAJImageCaptureControlDelegate> delegate) override;
  std::shared_ptr<kit::tvxQAJImageCaptureControlDelegate> delegate() const override;
  int forceTakePicture() override;
  int forceTakePicture(bool focusAgain) override;
  int setImageResolution(const host::Value& resolution) override;
  void setFocusPoint(float x, float y) override;
  void setCameraType(int cameraType) override;
  int flash() const override;
  void setFlash(int flash) override;
  int deviceDeclinationPitch() const override;
  void setDeviceDeclinationPitch(int degrees) override;
  int deviceDeclinationRoll() const override;
  void setDeviceDeclinationRoll(int degrees) override;
  bool useVideoFrame() const override;
  void setUseVideoFrame(bool useVideoFrame) override;
  void addGestureRecognizer(std::shared_ptr<platform::TapRecognizer> recognizer) override;
  void removeGestureRecognizer(const platform::TapRecognizer& recognizer) override;

  // Test side.
  void supplyFrame(CameraFrame frame);
  // Whether pictures are reported as captured events, as a guided capture over the view does.
  void setReportsCaptureEvents(bool reportsEvents);
  bool reportsCaptureEvents() const;
  std::size_t frameCount() const;
  void raiseStabilityDelay(int delay);
  void raiseLevel(int pitch, int roll);
  void raiseFocus(bool focused);
  // Taps the view: runs its recognisers' actions.
  void tap();
  std::size_t gestureRecognizerCount() const;
  int cameraType() const;
  std::pair<float, float> focusPoint() const;
  std::optional<host::Value> imageResolution() const;
  bool focusedAgain() const;

 private:
  bool onScreen() const;
  // Runs `raise` on the camera thread with the delegate, when there is one.
  template <typename Raise>
  void raise(Raise raise);

  Environment& environment_;
  WorkerThreads& thread_;
  mutable std::mutex mutex_;
  std::weak_ptr<kit::tvxQAJImageCaptureControlDelegate> delegate_;
  std::deque<CameraFrame> frames_;
  bool reportsEvents_ = false;
  int flash_ = static_cast<int>(kit::FlashMode::Auto);
  int pitch_ = 0, roll_ = 0;
  bool useVideoFrame_ = false;
  int cameraType_ = static_cast<int>(kit::CameraType::Back);
  std::pair<float, float> focusPoint_{0, 0};
  std::optional<host::Value> resolution_;
  bool focusedAgain_ = false;
  std::vector<std::shared_ptr<platform::TapRecognizer>> recognizers_;
};

}  // namespace webshell::standin
