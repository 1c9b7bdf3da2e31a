// Runs a piece of work on a thread of its own and stops that thread before each of its file calls
// (lookups, opens, writes, changes of owner, mode and attributes, links and renames), so that a
// test can look at the file system, or change it, at exactly that step: the kernel holds the call
// until the test has acted, then runs it, or fails it with the error that the test chose.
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
#include <thread>
#include <vector>

namespace eqpx::stepping {

struct FileCall {
  int number;             // As in <sys/syscall.h>.
  std::uint64_t args[6];  // The call's arguments; pointers are valid in this process.
};

namespace file_call_steps {

inline std::vector<sock_filter> filter_program() {
  const int calls[] = {
#ifdef SYS_stat
      SYS_stat,         SYS_lstat,        SYS_readlink,   SYS_open,      SYS_creat,
      SYS_access,       SYS_chmod,        SYS_chown,      SYS_lchown,    SYS_link,
      SYS_rename,       SYS_unlink,
#endif
#ifdef SYS_fchmodat2
      SYS_fchmodat2,
#endif
      SYS_newfstatat,   SYS_statx,        SYS_readlinkat, SYS_openat,    SYS_openat2,
      SYS_faccessat,    SYS_faccessat2,   SYS_fchmod,     SYS_fchmodat,  SYS_fchown,
      SYS_fchownat,     SYS_write,        SYS_writev,     SYS_pwrite64,  SYS_pwritev,
      SYS_ftruncate,    SYS_truncate,     SYS_linkat,     SYS_renameat,  SYS_renameat2,
      SYS_unlinkat,     SYS_setxattr,     SYS_lsetxattr,  SYS_fsetxattr, SYS_removexattr,
      SYS_lremovexattr, SYS_fremovexattr, SYS_getxattr,   SYS_fgetxattr, SYS_listxattr,
      SYS_flistxattr,   SYS_fsync,        SYS_fdatasync,
  };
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

// Makes the kernel hand this thread's file calls to the listener it answers; -1 when it refuses.
inline int listen_to_this_thread() {
  std::vector<sock_filter> program = filter_program();
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return static_cast<int>(
      ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
}

}  // namespace file_call_steps

// Runs `work` on a thread of its own, calling `before_call` before each file call that it makes;
// the call then runs if `before_call` answers 0, and fails with that error number otherwise.
// Answers the number of calls, or nothing when the kernel will not stop a thread so.
inline std::optional<int> run_stopping_at_file_calls(
    const std::function<void()>& work, const std::function<int(const FileCall&)>& before_call) {
  std::promise<int> listening;
  std::atomic<bool> worked = false;
  std::thread worker([&] {
    const int listener = file_call_steps::listen_to_this_thread();
    listening.set_value(listener);
    if (listener >= 0) work();
    worked = true;
  });
  const int listener = listening.get_future().get();
  int calls = 0;
  // The listener hangs up once the thread has ended; what the thread calls after the work, in
  // ending, runs unstopped.
  for (bool done = listener < 0; !done;) {
    pollfd waiting = {listener, POLLIN, 0};
    if (::poll(&waiting, 1, -1) < 0) continue;
    if (waiting.revents & POLLIN) {
      seccomp_notif call{};
      if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) continue;
      FileCall seen{call.data.nr, {}};
      for (int i = 0; i < 6; ++i) seen.args[i] = call.data.args[i];
      const bool after_work = worked;
      calls += !after_work;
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
  return calls;
}

}  // namespace eqpx::stepping
