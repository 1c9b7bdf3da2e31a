// Runs a piece of work on a thread of its own and stops that thread before each of its file
// lookups (stat, readlink, open and their kin), so that a test can change the file system at
// exactly that step: the kernel holds the call until the test has acted, then lets it run.
#pragma once

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace webshell::testing {

namespace file_lookup_steps {

// The calls by which a path is looked up or a link read, on this machine's architecture.
inline std::vector<sock_filter> filterProgram() {
  const int lookups[] = {
#ifdef SYS_stat
      SYS_stat,       SYS_lstat, SYS_readlink,   SYS_open,   SYS_access,
#endif
      SYS_newfstatat, SYS_statx, SYS_readlinkat, SYS_openat, SYS_faccessat, SYS_getcwd,
  };
  std::vector<sock_filter> program{
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const int call : lookups) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return program;
}

// Makes the kernel hand this thread's lookups to the listener it answers; -1 when it refuses.
inline int listenToThisThread() {
  std::vector<sock_filter> program = filterProgram();
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return static_cast<int>(
      ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
}

}  // namespace file_lookup_steps

// Runs `work` on a thread of its own, calling `beforeLookup` with the lookup's number (from 0)
// before each lookup that the work makes. Answers the number of lookups, or nothing when the
// kernel will not stop a thread so.
inline std::optional<int> runStoppingAtLookups(const std::function<void()>& work,
                                               const std::function<void(int)>& beforeLookup) {
  std::promise<int> listening;
  const int finished = ::eventfd(0, EFD_CLOEXEC);
  if (finished < 0) return std::nullopt;
  std::thread worker([&] {
    const int listener = file_lookup_steps::listenToThisThread();
    listening.set_value(listener);
    if (listener >= 0) work();
    const std::uint64_t one = 1;
    (void)!::write(finished, &one, sizeof one);
  });
  const int listener = listening.get_future().get();
  int lookups = 0;
  for (bool done = listener < 0; !done;) {
    pollfd waiting[] = {{listener, POLLIN, 0}, {finished, POLLIN, 0}};
    if (::poll(waiting, 2, -1) < 0) continue;
    if (waiting[0].revents & POLLIN) {
      seccomp_notif call{};
      if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) continue;
      beforeLookup(lookups++);
      seccomp_notif_resp answer{};
      answer.id = call.id;
      answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    } else if (waiting[1].revents & POLLIN) {
      done = true;
    }
  }
  worker.join();
  ::close(finished);
  if (listener < 0) return std::nullopt;
  ::close(listener);
  return lookups;
}

}  // namespace webshell::testing
