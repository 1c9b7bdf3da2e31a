// Threads that run queued blocks in order of arrival, marked with a role. `drain` waits until
// every block queued so far, and every block those queue, has run.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "webshellplugin/platform/queues.h"
#include "webshellplugin/standin/thread_role.h"

namespace webshell::standin {

class WorkerThreads {
 public:
  WorkerThreads(ThreadRole role, int threadCount);
  ~WorkerThreads() { stop(); }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  void post(platform::Block block);
  void drain();
  // Runs what is queued, then ends the threads; later posts are dropped.
  void stop();

  // Stepped mode: blocks wait until `step` runs the oldest one on the calling thread.
  void setStepped(bool stepped);
  bool step();
  std::size_t pending() const;

 private:
  void run();

  const ThreadRole role_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<platform::Block> blocks_;
  int running_ = 0;
  bool stepped_ = false;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace webshell::standin
