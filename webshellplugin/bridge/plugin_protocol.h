// How the plugin's services answer: through a delegate with a success and a failure operation,
// which the dispatcher implements. Services hold it without owning it, and answer nothing through
// it once it has begun to go.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "webshellplugin/bridge/presence.h"
#include "webshellplugin/host/value.h"

namespace webshell::bridge {

using CallbackId = std::optional<std::string>;

// No answer through a delegate outlives it: once `endAnswers` has begun, no holder's answer
// reaches it, and `endAnswers` returns once the answers that other threads began before have been
// handed on. An answer on the thread that ends the delegate, such as a host closing the page from
// inside a result, is not waited for: the delegate goes beneath it, and nothing after the host's
// delivery touches it. The wait lasts as long as the host's deliveries on the other threads, so a
// host does not wait, inside a delivery on another thread, for the thread that ends the delegate,
// as a kit thread's delivery that waits for the main thread while the main thread closes the page
// does: the close then lasts until the delivery gives up its wait, and never ends if it does not.
class tvxPluginProtocol {
 public:
  tvxPluginProtocol() = default;
  virtual ~tvxPluginProtocol();
  tvxPluginProtocol(const tvxPluginProtocol&) = delete;
  tvxPluginProtocol& operator=(const tvxPluginProtocol&) = delete;

  virtual void sendSuccessCallBack(host::Value value, const CallbackId& callbackId) = 0;
  virtual void sendFailureCallBack(host::Value value, const CallbackId& callbackId) = 0;

 protected:
  // A delegate whose answers use members of its own class calls this first in its destructor,
  // while those members are whole; the base calls it again, which does nothing more.
  void endAnswers();

 private:
  friend class DelegateRef;
  // Each answer through the delegate is a visit of its life.
  const std::shared_ptr<Presence> life_ = std::make_shared<Presence>();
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
// main thread while kit threads answer through it. It reads as none once its delegate has begun to
// go, and an answer through it counts as under way until the delegate has handed it on, so that
// the delegate's going waits for it. With no delegate an answer goes nowhere.
class DelegateRef {
 public:
  DelegateRef() = default;
  DelegateRef(const DelegateRef&) = delete;
  DelegateRef& operator=(const DelegateRef&) = delete;

  void set(tvxPluginProtocol* delegate);
  // The delegate, or none once it has begun to go. Only an answer through `success` or `failure`
  // keeps it from going while it is used.
  tvxPluginProtocol* get() const;

  void success(host::Value value, const CallbackId& callbackId) const;
  void failure(host::Value value, const CallbackId& callbackId) const;

 private:
  struct Held {
    tvxPluginProtocol* delegate = nullptr;
    std::shared_ptr<Presence> life;
  };
  Held held() const;

  mutable std::mutex mutex_;
  Held held_;
};

}  // namespace webshell::bridge
