// A page's thread of a test's own, for actions that the plugin serves on the thread that sends
// them and that wait there for the image's actions ahead of them, and a bounded look for an
// answer that a sound plugin holds back.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "test_host.h"

namespace webshell::testing {

// Runs `send` on a thread of its own, joined as it goes.
class PageThread {
 public:
  explicit PageThread(std::function<void()> send) : thread_(std::move(send)) {}
  ~PageThread() { thread_.join(); }
  PageThread(const PageThread&) = delete;
  PageThread& operator=(const PageThread&) = delete;

 private:
  std::thread thread_;
};

// Gives a faulty plugin the time to answer `callback` where a sound one waits: true when it did.
// A sound plugin only loses the time.
inline bool answeredWithin(TestHost& host, const std::string& callback,
                           std::chrono::milliseconds time) {
  const auto giveUp = std::chrono::steady_clock::now() + time;
  while (host.answersFor(callback).empty() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return !host.answersFor(callback).empty();
}

}  // namespace webshell::testing
