/*
 * Plays supplied frames through the shutter: the checks run on the calling thread, then one frame
 * leaves the queue and a single camera-thread task makes its images and calls the delegate.
 * Stability, level and focus changes go through the same posting helper, so they share the
 * shutter's thread and its delegate check. Most settings are merely stored under the mutex for a
 * test to read back. The recogniser list is outside that mutex, so attaching, detaching and
 * tapping belong on one thread.
 */
#include "webshellplugin/standin/camera.h"

#include "webshellplugin/standin/environment.h"
#include "webshellplugin/standin/image.h"
#include "webshellplugin/standin/locked.h"

namespace webshell::standin {

std::shared_ptr<kit::tvxQAJImageCaptureControl> Environment::newImageCaptureControl() {
  auto camera = std::make_shared<Camera>(*this, cameraThread_);
  std::lock_guard lock(cameraMutex_);
  latestCamera_ = camera;
  return camera;
}

std::shared_ptr<Camera> Environment::latestCamera() const {
  std::lock_guard lock(cameraMutex_);
  return latestCamera_.lock();
}

Camera::Camera(Environment& environment, WorkerThreads& thread)
    : environment_(environment), thread_(thread) {}

void Camera::setDelegate(std::weak_ptr<kit::tvxQAJImageCaptureControlDelegate> delegate) {
  lockedWrite(mutex_, delegate_, std::move(delegate));
}

std::shared_ptr<kit::tvxQAJImageCaptureControlDelegate> Camera::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

bool Camera::onScreen() const { return superview() != nullptr && !hidden(); }

// Copies the weak delegate under the lock and posts without it. The delegate is locked again when
// the task runs, so one that dies in between is neither called nor kept alive by the queue.
template <typename Raise>
void Camera::raise(Raise raise) {
  std::weak_ptr<kit::tvxQAJImageCaptureControlDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    delegate = delegate_;
  }
  if (delegate.expired()) return;
  thread_.post([delegate = std::move(delegate), raise = std::move(raise)] {
    if (auto target = delegate.lock()) raise(*target);
  });
}

int Camera::forceTakePicture() {
  std::optional<CameraFrame> frame;
  bool reportsEvents = false;
  {
    std::lock_guard lock(mutex_);
    // A shutter press that cannot report leaves the frame queued and still answers 0, so the code
    // does not tell a caller whether a picture was taken.
    if (frames_.empty() || delegate_.expired()) return 0;
    // Read at the press, so switching the reporting style later does not change a picture already
    // on its way.
    reportsEvents = reportsEvents_;
  }
  // The view is read on the main queue, where it changes.
  if (!onScreen()) return 0;
  {
    // The frame is removed only after the on-screen check, so a press on a hidden view leaves it
    // for the next one.
    std::lock_guard lock(mutex_);
    frame = std::move(frames_.front());
    frames_.pop_front();
  }
  // All callbacks of one picture sit in one task, which keeps their order and stops another event
  // from coming between them.
  raise([environment = &environment_, frame = std::move(*frame),
         reportsEvents](kit::tvxQAJImageCaptureControlDelegate& target) {
    std::shared_ptr<kit::tvxQAFImage> image = environment->makeImage(frame.picture);
    target.imageIsAboutToCapture();
    target.imageJustCaptured(image);
    if (!reportsEvents) {
      target.imageCaptured(std::move(image));
      return;
    }
    kit::tvxQAJImageCapturedEvent event;
    event.primaryImage = std::move(image);
    // The glare-free copy becomes an image of its own, made separately from the primary one;
    // without a scripted copy the event's field is left as it was constructed.
    if (frame.glareFree) event.glareFreeImage = environment->makeImage(*frame.glareFree);
    event.errorStatus = frame.errorStatus;
    target.imageCapturedEvent(event);
  });
  return 0;
}

int Camera::forceTakePicture(bool focusAgain) {
  {
    // The flag is only recorded and does not alter the picture. The inner block must end before
    // the plain shutter is called, because that locks the same non-recursive mutex and would
    // otherwise deadlock.
    std::lock_guard lock(mutex_);
    focusedAgain_ = focusAgain;
  }
  return forceTakePicture();
}

int Camera::setImageResolution(const host::Value& resolution) {
  // Any value is accepted and kept as given, without a check against real camera sizes.
  std::lock_guard lock(mutex_);
  resolution_ = resolution;
  return 0;
}

void Camera::setFocusPoint(float x, float y) { lockedWrite(mutex_, focusPoint_, {x, y}); }

void Camera::setCameraType(int cameraType) { lockedWrite(mutex_, cameraType_, cameraType); }

int Camera::flash() const { return lockedRead(mutex_, flash_); }
void Camera::setFlash(int flash) { lockedWrite(mutex_, flash_, flash); }
int Camera::deviceDeclinationPitch() const { return lockedRead(mutex_, pitch_); }
void Camera::setDeviceDeclinationPitch(int degrees) { lockedWrite(mutex_, pitch_, degrees); }
int Camera::deviceDeclinationRoll() const { return lockedRead(mutex_, roll_); }
void Camera::setDeviceDeclinationRoll(int degrees) { lockedWrite(mutex_, roll_, degrees); }
bool Camera::useVideoFrame() const { return lockedRead(mutex_, useVideoFrame_); }
void Camera::setUseVideoFrame(bool useVideoFrame) {
  lockedWrite(mutex_, useVideoFrame_, useVideoFrame);
}

void Camera::addGestureRecognizer(std::shared_ptr<platform::TapRecognizer> recognizer) {
  // A recogniser attached twice is kept once, so a single tap runs its action once.
  for (const auto& attached : recognizers_) {
    if (attached == recognizer) return;
  }
  recognizers_.push_back(std::move(recognizer));
}

void Camera::removeGestureRecognizer(const platform::TapRecognizer& recognizer) {
  // Matches by address, not by content; a recogniser that was not attached changes nothing.
  std::erase_if(recognizers_, [&](const auto& attached) { return attached.get() == &recognizer; });
}

void Camera::supplyFrame(CameraFrame frame) {
  std::lock_guard lock(mutex_);
  frames_.push_back(std::move(frame));
}

void Camera::setReportsCaptureEvents(bool reportsEvents) {
  lockedWrite(mutex_, reportsEvents_, reportsEvents);
}
std::size_t Camera::frameCount() const {
  std::lock_guard lock(mutex_);
  return frames_.size();
}

bool Camera::reportsCaptureEvents() const { return lockedRead(mutex_, reportsEvents_); }

void Camera::raiseStabilityDelay(int delay) {
  raise([delay](kit::tvxQAJImageCaptureControlDelegate& target) { target.stabilityDelay(delay); });
}
void Camera::raiseLevel(int pitch, int roll) {
  raise([pitch, roll](kit::tvxQAJImageCaptureControlDelegate& target) {
    target.pitchChanged(pitch, roll);
  });
}
void Camera::raiseFocus(bool focused) {
  raise([focused](kit::tvxQAJImageCaptureControlDelegate& target) {
    target.focusStateChanged(focused);
  });
}

// A copy first: an action may detach the recogniser it runs.
void Camera::tap() {
  const auto recognizers = recognizers_;
  for (const auto& recognizer : recognizers) recognizer->tap();
}

std::size_t Camera::gestureRecognizerCount() const { return recognizers_.size(); }
int Camera::cameraType() const { return lockedRead(mutex_, cameraType_); }
std::pair<float, float> Camera::focusPoint() const { return lockedRead(mutex_, focusPoint_); }
std::optional<host::Value> Camera::imageResolution() const {
  return lockedRead(mutex_, resolution_);
}
bool Camera::focusedAgain() const { return lockedRead(mutex_, focusedAgain_); }

}  // namespace webshell::standin
