/*
 * Holds the page's callback ids by kind of listener and passes the camera view's callbacks on to
 * them. Page actions set or clear a slot; a kit callback checks its slot, builds a message and
 * posts it to the main queue, where the slot is read again just before sending. A listener removed
 * in between therefore hears nothing, and one replaced in between gets the message under its new
 * id. Pictures enter the shared image store first, and messages carry the properties the store
 * gives for their ID.
 */
#include "webshellplugin/controls/capture_events.h"

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/image_store/image_array.h"

namespace webshell::controls {

namespace {

// Ties the two action names of a listener to the slot they set and clear.
struct ListenerActions {
  std::string_view add;
  std::string_view remove;
  Listener listener;
};

// Names are compared letter for letter, so the spelling "Stablity" has to stay as the page sends
// it.
constexpr ListenerActions kListenerActions[] = {
    {"addImageCapturedListener", "removeImageCapturedListener", Listener::ImageCaptured},
    {"addImageCapturedEventListener", "removeImageCapturedEventListener",
     Listener::ImageCapturedEvent},
    {"addImageAboutToCaptureListener", "removeImageAboutToCaptureListener",
     Listener::ImageAboutToCapture},
    {"addImageJustCapturedListener", "removeImageJustCapturedListener",
     Listener::ImageJustCaptured},
    {"addStablityDelayListener", "removeStablityDelayListener", Listener::StabilityDelay},
    {"addLevelnessListener", "removeLevelnessListener", Listener::Levelness},
    {"addFocusListener", "removeFocusListener", Listener::Focus},
    {"addCameraInitializationFailedListener", "removeCameraInitializationFailedListener",
     Listener::CameraInitializationFailed},
};

// The camera counts as started at once, and the torch's luminance is never reported.
constexpr std::string_view kRaisedAtOnce[] = {"addCameraInitializer", "addTorchLuminanceListener"};
// Adding these fills no slot, so removing them has nothing to clear and only confirms.
constexpr std::string_view kUnregisterOnly[] = {"removeCameraInitializer",
                                                "removeTorchLuminanceListener"};

constexpr std::string_view kCameraAccessDenied =
    "Camera access is denied. Please go to Settings->Privacy->Camera and enable camera "
    "permissions";

template <std::size_t N>
bool listed(const std::string_view (&names)[N], std::string_view method) {
  for (std::string_view name : names) {
    if (name == method) return true;
  }
  return false;
}

}  // namespace

bool CaptureEvents::perform(std::string_view method, const host::Command& command) {
  for (const ListenerActions& actions : kListenerActions) {
    if (method == actions.add) {
      add(actions.listener, *command);
      return true;
    }
    if (method == actions.remove) {
      remove(actions.listener, *command);
      return true;
    }
  }
  // Tried after the listener table; no name is in both, so the order does not change the result.
  if (listed(kRaisedAtOnce, method)) {
    registeredAndRaised(*command);
    return true;
  }
  if (listed(kUnregisterOnly, method)) {
    if (command->callbackId) delegate_.success(bridge::eventUnregistered(), command->callbackId);
    return true;
  }
  // False lets CameraControl offer the action to its next handler.
  return false;
}

// A command without a callback id leaves the listener cleared and hears nothing.
void CaptureEvents::add(Listener listener, const host::InvokedCommand& command) {
  if (!command.callbackId) {
    slot(listener).clear();
    return;
  }
  // The slot is filled before the page hears of it, so an event that follows the answer finds its
  // listener.
  slot(listener).set(*command.callbackId);
  delegate_.success(bridge::eventRegistered(), command.callbackId);
}

void CaptureEvents::remove(Listener listener, const host::InvokedCommand& command) {
  // Cleared even when the command has no callback id; only the confirmation depends on one.
  slot(listener).clear();
  if (command.callbackId) delegate_.success(bridge::eventUnregistered(), command.callbackId);
}

void CaptureEvents::registeredAndRaised(const host::InvokedCommand& command) {
  if (!command.callbackId) return;
  // Two answers go to the same callback, and the registration has to come first, as the page would
  // otherwise see an event from a listener it does not yet know to be registered.
  delegate_.success(bridge::eventRegistered(), command.callbackId);
  delegate_.success(bridge::eventRaised({}), command.callbackId);
}

void CaptureEvents::cameraInitializationFailed() {
  // Sent directly and not through sendLater, and dropped when nobody registered for it.
  if (std::optional<std::string> callbackId = slot(Listener::CameraInitializationFailed).get()) {
    delegate_.success(bridge::eventRaised(
                          {{"cameraInitializationFailedReason", std::string(kCameraAccessDenied)}}),
                      callbackId);
  }
}

void CaptureEvents::sendLater(Listener listener, host::Dictionary message) {
  // The block shares ownership of this object, so it outlives its owner until the message is
  // handled. shared_from_this needs a shared_ptr to own the object, as CameraControl arranges.
  services_.platform().mainQueue().async(
      [self = shared_from_this(), listener, message = std::move(message)]() mutable {
        if (std::optional<std::string> callbackId = self->slot(listener).get())
          self->delegate_.success(bridge::eventRaised(std::move(message)), callbackId);
      });
}

void CaptureEvents::sendImage(Listener listener, std::shared_ptr<kit::tvxQAFImage> image) {
  bridge::tvxImageArray& store = services_.imageArray();
  // Taken before the move below empties the pointer; the ID is then the key for asking the store
  // about the picture.
  const std::string imageID = image->getImageID();
  store.addImageToDictionary(std::move(image));
  // Checked after storing, so a picture stays in the store even when no listener wants it.
  if (!isRegistered(listener)) return;
  sendLater(listener, store.getImagePropertiesWithID(imageID));
}

void CaptureEvents::stabilityDelay(int delay) {
  // This check only spares a block that nobody would hear; the one made in sendLater decides.
  if (isRegistered(Listener::StabilityDelay))
    sendLater(Listener::StabilityDelay, {{"stabilityDelay", delay}});
}

void CaptureEvents::pitchChanged(int pitch, int roll) {
  if (isRegistered(Listener::Levelness))
    sendLater(Listener::Levelness, {{"levelPitch", pitch}, {"levelRoll", roll}});
}

void CaptureEvents::focusStateChanged(bool focused) {
  if (isRegistered(Listener::Focus)) sendLater(Listener::Focus, {{"focus", focused}});
}

void CaptureEvents::imageIsAboutToCapture() {
  // The event itself is the news, so its message is empty.
  if (isRegistered(Listener::ImageAboutToCapture)) sendLater(Listener::ImageAboutToCapture, {});
}

void CaptureEvents::imageJustCaptured(std::shared_ptr<kit::tvxQAFImage> image) {
  sendImage(Listener::ImageJustCaptured, std::move(image));
}

void CaptureEvents::imageCaptured(std::shared_ptr<kit::tvxQAFImage> image) {
  sendImage(Listener::ImageCaptured, std::move(image));
}

// The event listener gets the three parts that were produced; without one, the image listener
// gets the primary image's properties, or the error as a failure when there is no primary image.
void CaptureEvents::imageCapturedEvent(const kit::tvxQAJImageCapturedEvent& event) {
  bridge::tvxImageArray& store = services_.imageArray();
  host::Dictionary parts;
  std::optional<std::string> primaryID;
  if (event.primaryImage) {
    primaryID = event.primaryImage->getImageID();
    store.addImageToDictionary(event.primaryImage);
    parts["primaryImage"] = store.getImagePropertiesWithID(*primaryID);
  }
  // The error is reported only when the glare-free image is missing. A primary image, no
  // glare-free image and a nonzero status give both primaryImage and errorInfo; with a glare-free
  // image the status is left out.
  if (event.glareFreeImage) {
    const std::string glareFreeID = event.glareFreeImage->getImageID();
    store.addImageToDictionary(event.glareFreeImage);
    parts["glareFreeImage"] = store.getImagePropertiesWithID(glareFreeID);
  } else if (event.errorStatus != 0) {
    parts["errorInfo"] = bridge::tvxError2Dictionary::getDictionaryFromErrorCode(
        services_.environment().errors(), event.errorStatus);
  }
  // Either listener is enough to go on, because which of them gets the event is settled only
  // inside the block.
  if (!isRegistered(Listener::ImageCapturedEvent) && !isRegistered(Listener::ImageCaptured)) return;
  services_.platform().mainQueue().async([self = shared_from_this(), parts = std::move(parts),
                                          primaryID = std::move(primaryID)]() mutable {
    // The event listener takes precedence and the return ends it there, so the image listener does
    // not hear the same capture twice in two forms.
    if (std::optional<std::string> callbackId = self->slot(Listener::ImageCapturedEvent).get()) {
      self->delegate_.success(bridge::eventRaised(std::move(parts)), callbackId);
      return;
    }
    std::optional<std::string> callbackId = self->slot(Listener::ImageCaptured).get();
    if (!callbackId) return;
    if (primaryID) {
      self->delegate_.success(
          bridge::eventRaised(self->services_.imageArray().getImagePropertiesWithID(*primaryID)),
          callbackId);
    } else if (auto error = parts.find("errorInfo"); error != parts.end()) {
      // The one path here that answers with a failure. With neither a primary image nor an error,
      // such as a glare-free image alone, the image listener gets nothing.
      self->delegate_.failure(std::move(error->second), callbackId);
    }
  });
}

}  // namespace webshell::controls
