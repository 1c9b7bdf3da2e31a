// The capture kit's camera view: a view that shows the camera and takes pictures, with the
// options the plugin sets and reads, and the delegate through which it reports what happens
// during capture. Its delegate is called on kit threads; everything else is main-queue work.
#pragma once

#include <memory>

#include "webshellplugin/host/value.h"
#include "webshellplugin/kit/image.h"
#include "webshellplugin/platform/view.h"

namespace webshell::kit {

// Kit values of `flash`.
enum class FlashMode { On = 0, Off = 1, Auto = 2, Torch = 3, AutoTorch = 4 };
// Kit values of `setCameraType`.
enum class CameraType { Back = 0, Front = 1 };

// What a guided capture reports of one picture: the picture, a copy with glare removed when the
// capture asked for one, and the code of what went wrong with the rest (0 when nothing did).
struct tvxQAJImageCapturedEvent {
  std::shared_ptr<tvxQAFImage> primaryImage;
  std::shared_ptr<tvxQAFImage> glareFreeImage;
  int errorStatus = 0;
};

class tvxQAJImageCaptureControlDelegate {
 public:
  virtual ~tvxQAJImageCaptureControlDelegate() = default;
  virtual void stabilityDelay(int delay) = 0;
  virtual void pitchChanged(int pitch, int roll) = 0;
  virtual void focusStateChanged(bool focused) = 0;
  virtual void imageIsAboutToCapture() = 0;
  virtual void imageJustCaptured(std::shared_ptr<tvxQAFImage> image) = 0;
  // A picture of the bare control.
  virtual void imageCaptured(std::shared_ptr<tvxQAFImage> image) = 0;
  // A picture taken through a guided capture experience.
  virtual void imageCapturedEvent(const tvxQAJImageCapturedEvent& event) = 0;
};

class tvxQAJImageCaptureControl : public platform::View {
 public:
  // Held weakly: the control never keeps its delegate alive.
  virtual void setDelegate(std::weak_ptr<tvxQAJImageCaptureControlDelegate> delegate) = 0;
  virtual std::shared_ptr<tvxQAJImageCaptureControlDelegate> delegate() const = 0;

  // Each answers a kit code.
  virtual int forceTakePicture() = 0;
  virtual int forceTakePicture(bool focusAgain) = 0;
  virtual int setImageResolution(const host::Value& resolution) = 0;

  virtual void setFocusPoint(float x, float y) = 0;
  virtual void setCameraType(int cameraType) = 0;  // a `CameraType`
  virtual int flash() const = 0;                   // a `FlashMode`
  virtual void setFlash(int flash) = 0;
  virtual int deviceDeclinationPitch() const = 0;  // degrees
  virtual void setDeviceDeclinationPitch(int degrees) = 0;
  virtual int deviceDeclinationRoll() const = 0;
  virtual void setDeviceDeclinationRoll(int degrees) = 0;
  virtual bool useVideoFrame() const = 0;
  virtual void setUseVideoFrame(bool useVideoFrame) = 0;

  virtual void addGestureRecognizer(std::shared_ptr<platform::TapRecognizer> recognizer) = 0;
  virtual void removeGestureRecognizer(const platform::TapRecognizer& recognizer) = 0;
};

}  // namespace webshell::kit
