// Runs a piece of work on a thread of its own and stops that thread before each of the system
// calls that a test names, so that the test can look at the file system, or change it, at exactly
// that step: the kernel holds the call until the test has acted, then runs it, or fails it with
// the error that the test chose. Needs a kernel that hands a thread's calls to a listener
// (seccomp's user notification); where it refuses, the run answers nothing.
#pragma once

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace test_support {

struct SystemCall {
  int number;             // As in <sys/syscall.h>.
  std::uint64_t args[6];  // The call's arguments; pointers are valid in this process.
};

namespace system_call_steps {

// Hands each of `calls` to the listener, and lets every other call run.
inline std::vector<sock_filter> filter_program(std::span<const int> calls) {
  std::vector<sock_filter> program{
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const int call : calls) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return program;
}

// Makes the kernel hand this thread's `calls` to the listener it answers; -1 when it refuses.
inline int listen_to_this_thread(std::span<const int> calls) {
  std::vector<sock_filter> program = filter_program(calls);
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return static_cast<int>(
      ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
}

}  // namespace system_call_steps

// Runs `work` on a thread of its own, calling `before_call` before each of `calls` that the work
// makes; the call then runs if `before_call` answers 0, and fails with that error number
// otherwise. Answers the number of calls stopped, or nothing when the kernel will not stop a
// thread so.
inline std::optional<int> run_stopping_at_calls(
    std::span<const int> calls, const std::function<void()>& work,
    const std::function<int(const SystemCall&)>& before_call) {
  std::promise<int> listening;
  std::atomic<bool> worked = false;
  std::thread worker([&] {
    const int listener = system_call_steps::listen_to_this_thread(calls);
    listening.set_value(listener);
    if (listener >= 0) work();
    worked = true;
  });
  const int listener = listening.get_future().get();
  int stopped = 0;
  // The listener hangs up once the thread has ended; what the thread calls after the work, in
  // ending (a sanitizer's report among it), runs unstopped.
  for (bool done = listener < 0; !done;) {
    pollfd waiting = {listener, POLLIN, 0};
    if (::poll(&waiting, 1, -1) < 0) continue;
    if (waiting.revents & POLLIN) {
      seccomp_notif call{};
      if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) continue;
      SystemCall seen{call.data.nr, {}};
      for (int i = 0; i < 6; ++i) seen.args[i] = call.data.args[i];
      const bool after_work = worked;
      stopped += !after_work;
      const int error = after_work ? 0 : before_call(seen);
      seccomp_notif_resp answer{};
      answer.id = call.id;
      if (error == 0) {
        answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      } else {
        answer.error = -error;
      }
      ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    } else {
      done = (waiting.revents & (POLLHUP | POLLERR)) != 0;
    }
  }
  worker.join();
  if (listener < 0) return std::nullopt;
  ::close(listener);
  return stopped;
}

}  // namespace test_support
