// How the plugin's services answer: through a delegate with a success and a failure operation,
// which the dispatcher implements. Services hold it without owning it.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "webshellplugin/host/value.h"

namespace webshell::bridge {

using CallbackId = std::optional<std::string>;

class tvxPluginProtocol {
 public:
  virtual ~tvxPluginProtocol() = default;
  virtual void sendSuccessCallBack(host::Value value, const CallbackId& callbackId) = 0;
  virtual void sendFailureCallBack(host::Value value, const CallbackId& callbackId) = 0;
};

// A service's non-owning reference to its delegate. The dispatcher sets it on every action on the
// main thread while kit threads answer through it, so it is one atomic pointer. With no delegate
// set an answer goes nowhere.
class DelegateRef {
 public:
  void set(tvxPluginProtocol* delegate) { delegate_.store(delegate, std::memory_order_release); }
  tvxPluginProtocol* get() const { return delegate_.load(std::memory_order_acquire); }

  void success(host::Value value, const CallbackId& callbackId) const {
    if (tvxPluginProtocol* delegate = get())
      delegate->sendSuccessCallBack(std::move(value), callbackId);
  }
  void failure(host::Value value, const CallbackId& callbackId) const {
    if (tvxPluginProtocol* delegate = get())
      delegate->sendFailureCallBack(std::move(value), callbackId);
  }

 private:
  std::atomic<tvxPluginProtocol*> delegate_{nullptr};
};

}  // namespace webshell::bridge
