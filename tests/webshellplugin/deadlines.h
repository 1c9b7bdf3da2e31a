// A deadline of a test's own for a wait that might never end, so that the test fails with a
// message that names the wait rather than at the runner's time-out. The verdict stays with the
// test's answers: the deadline only says which wait did not end.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <future>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

namespace webshell::testing {

// Far beyond any wait of these tests, under a sanitizer too: only a wait that never ends meets it.
inline constexpr auto kNeverEnds = std::chrono::seconds(20);

// Runs `wait` on a thread of its own, and rethrows what it threw. When it has not ended by the
// deadline, the test fails with `hangs` and the program ends there: the thread still uses what the
// test would take down on its way out.
inline void endsOrFails(const std::function<void()>& wait, std::string_view hangs) {
  std::promise<void> ended;
  std::future<void> done = ended.get_future();
  std::thread waiting([&] {
    try {
      wait();
      ended.set_value();
    } catch (...) {
      ended.set_exception(std::current_exception());
    }
  });
  if (done.wait_for(kNeverEnds) != std::future_status::ready) {
    ADD_FAILURE() << hangs;
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }
  waiting.join();
  done.get();
}

}  // namespace webshell::testing
