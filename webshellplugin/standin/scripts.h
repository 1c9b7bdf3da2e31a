// How the stand-in kit's scripted objects answer: a test queues each outcome and reads back
// every value the plugin passed. Outcomes are delivered on one kit thread, which a test may hold
// so that they wait until it releases them. A call without a queued outcome reports "not
// available" through its error channel, never an invented success.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshellplugin/host/value.h"
#include "webshellplugin/kit/error_object.h"
#include "webshellplugin/standin/worker_threads.h"

namespace webshell::standin {

template <typename Outcome>
class Script {
 public:
  void queue(Outcome outcome) {
    std::lock_guard lock(mutex_);
    outcomes_.push_back(std::move(outcome));
  }
  std::optional<Outcome> next() {
    std::lock_guard lock(mutex_);
    if (outcomes_.empty()) return std::nullopt;
    Outcome outcome = std::move(outcomes_.front());
    outcomes_.pop_front();
    return outcome;
  }

 private:
  std::mutex mutex_;
  std::deque<Outcome> outcomes_;
};

struct Call {
  std::string operation;  // "object.operation"
  host::Array values;     // in the order passed; images as their IDs
};

class CallLog {
 public:
  void record(std::string operation, host::Array values);
  std::vector<Call> calls(std::string_view operation) const;
  // The latest call of the operation; fails nothing when there is none, and answers no values.
  Call last(std::string_view operation) const;
  std::size_t count(std::string_view operation) const { return calls(operation).size(); }

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

class ScriptedThread {
 public:
  ScriptedThread() : thread_(ThreadRole::Kit, 1) {}
  void post(platform::Block block);
  // While held, posted outcomes wait; release delivers them in order.
  void hold();
  void release();
  void drain() { thread_.drain(); }
  std::size_t pending() const { return thread_.pending(); }
  void stop() { thread_.stop(); }

 private:
  WorkerThreads thread_;
  std::mutex mutex_;
  bool held_ = false;
  std::deque<platform::Block> waiting_;
};

// The error object of a call that nothing was scripted for.
kit::ErrorObject notAvailable();

}  // namespace webshell::standin
