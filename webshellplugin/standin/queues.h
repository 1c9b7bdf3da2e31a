// The stand-in's dispatch queues. The main queue runs only when its owner pumps it, on the
// owner's thread; the global queue is a small pool.
#pragma once

#include <deque>
#include <mutex>

#include "webshellplugin/platform/queues.h"
#include "webshellplugin/standin/worker_threads.h"

namespace webshell::standin {

class MainQueue : public platform::DispatchQueue {
 public:
  void async(platform::Block block) override;
  // Runs blocks, those they queue too, until none is left; answers how many ran.
  int pump();
  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::deque<platform::Block> blocks_;
};

class GlobalQueue : public platform::DispatchQueue {
 public:
  static constexpr int kThreadCount = 3;
  GlobalQueue() : workers_(ThreadRole::GlobalQueue, kThreadCount) {}
  void async(platform::Block block) override { workers_.post(std::move(block)); }
  WorkerThreads& workers() { return workers_; }

 private:
  WorkerThreads workers_;
};

}  // namespace webshell::standin
