// How the plugin's services answer: through a delegate with a success and a failure operation,
// which the dispatcher implements. Services hold it without owning it.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "webshellplugin/host/value.h"

namespace webshell::bridge {

using CallbackId = std::optional<std::string>;

class tvxPluginProtocol {
 public:
  virtual ~tvxPluginProtocol() = default;
  virtual void sendSuccessCallBack(host::Value value, const CallbackId& callbackId) = 0;
  virtual void sendFailureCallBack(host::Value value, const CallbackId& callbackId) = 0;
};

// The callback ids that the background block running on this thread has answered, so that a
// block that throws after answering is not answered again. An answer counts once its result is
// handed to the host, not when a service asks its delegate for it: a delegate that throws before
// the result leaves still owes the block's failure. Nothing is kept outside such a block.
class BlockAnswers {
 public:
  // Keeps this thread's answers until it goes.
  BlockAnswers();
  ~BlockAnswers();
  BlockAnswers(const BlockAnswers&) = delete;
  BlockAnswers& operator=(const BlockAnswers&) = delete;

  // Called as a result for the callback is handed to the host.
  static void note(const CallbackId& callbackId);
  // Whether the block running on this thread has answered the callback.
  static bool answered(const CallbackId& callbackId);

 private:
  BlockAnswers* const outer_;
  std::vector<CallbackId> answered_;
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
