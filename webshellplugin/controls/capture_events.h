// The camera's listeners and the events that reach them. The page registers one callback per kind
// of event (the camera's and the guided experiences' actions share each registration); the camera
// view calls this object on kit threads, which stores each captured image in the image store
// there and sends the page its message from the main queue.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/bridge/plugin_protocol.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/host/invoked_command.h"
#include "webshellplugin/kit/image_capture_control.h"

namespace webshell::controls {

enum class Listener {
  ImageCaptured,
  ImageCapturedEvent,
  ImageAboutToCapture,
  ImageJustCaptured,
  StabilityDelay,
  Levelness,
  Focus,
  CameraInitializationFailed,
};
inline constexpr std::size_t kListenerCount = 8;

class CaptureEvents : public kit::tvxQAJImageCaptureControlDelegate,
                      public std::enable_shared_from_this<CaptureEvents> {
 public:
  explicit CaptureEvents(bridge::Services& services) : services_(services) {}

  void setDelegate(bridge::tvxPluginProtocol* delegate) { delegate_.set(delegate); }
  // Runs a listener action; false when the method is none of them.
  bool perform(std::string_view method, const host::Command& command);

  bool isRegistered(Listener listener) const { return slot(listener).isSet(); }
  // The message that the camera could not start because access is denied, when one listens.
  void cameraInitializationFailed();

  void stabilityDelay(int delay) override;
  void pitchChanged(int pitch, int roll) override;
  void focusStateChanged(bool focused) override;
  void imageIsAboutToCapture() override;
  void imageJustCaptured(std::shared_ptr<kit::tvxQAFImage> image) override;
  void imageCaptured(std::shared_ptr<kit::tvxQAFImage> image) override;
  void imageCapturedEvent(const kit::tvxQAJImageCapturedEvent& event) override;

 private:
  using Slot = bridge::ListenerSlot<std::string>;
  Slot& slot(Listener listener) { return slots_[static_cast<std::size_t>(listener)]; }
  const Slot& slot(Listener listener) const { return slots_[static_cast<std::size_t>(listener)]; }

  void add(Listener listener, const host::InvokedCommand& command);
  void remove(Listener listener, const host::InvokedCommand& command);
  // The listeners without a registration: they answer at once and never hear again.
  void registeredAndRaised(const host::InvokedCommand& command);
  // Sends from the main queue to the listener registered then, when it is still set now.
  void sendLater(Listener listener, host::Dictionary message);
  // Stores the image and sends its properties to the listener.
  void sendImage(Listener listener, std::shared_ptr<kit::tvxQAFImage> image);

  bridge::Services& services_;
  bridge::DelegateRef delegate_;
  std::array<Slot, kListenerCount> slots_;
};

}  // namespace webshell::controls
