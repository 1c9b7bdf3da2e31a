// Stops a writer before each of its file calls (lookups, opens, writes, changes of owner, mode and
// attributes, links and renames), so that a test can look at the folder, or change it, at exactly
// that step.
#pragma once

#include <sys/syscall.h>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "tests/support/system_call_steps.h"

namespace eqpx::stepping {

using FileCall = test_support::SystemCall;

// The calls by which a file is looked up, opened, written, given its facts, linked or renamed, on
// this machine's architecture.
inline constexpr int kFileCalls[] = {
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

// Runs `work` on a thread of its own, calling `before_call` before each file call that it makes;
// the call then runs if `before_call` answers 0, and fails with that error number otherwise.
// Answers the number of calls, or nothing when the kernel will not stop a thread so.
inline std::optional<int> run_stopping_at_file_calls(
    const std::function<void()>& work, const std::function<int(const FileCall&)>& before_call) {
  return test_support::run_stopping_at_calls(kFileCalls, work, before_call);
}

// The calls of one kind that fail: `count` of them from the `first` on (counting from 1), with
// `error`.
struct FailedCalls {
  int number;
  int first;
  int count;
  int error;
};

// More calls than any bounded retry makes, so that a writer that retried without end would get
// through after them.
inline constexpr int kEveryTime = 1000;

// Runs `work` on a thread of its own on which the calls that each of `failed` names fail, and
// every other call runs. False, with nothing run, where the kernel will not stop a thread's calls.
inline bool run_failing_calls(const std::function<void()>& work,
                              std::span<const FailedCalls> failed) {
  std::vector<int> calls;
  for (const FailedCalls& kind : failed) calls.push_back(kind.number);
  std::map<int, int> made;  // By call number.
  return test_support::run_stopping_at_calls(calls, work,
                                             [&](const FileCall& call) {
                                               const int count = ++made[call.number];
                                               for (const FailedCalls& kind : failed) {
                                                 if (kind.number == call.number &&
                                                     count >= kind.first &&
                                                     count - kind.first < kind.count) {
                                                   return kind.error;
                                                 }
                                               }
                                               return 0;
                                             })
      .has_value();
}

inline bool run_failing_calls(const std::function<void()>& work, const FailedCalls& failed) {
  return run_failing_calls(work, std::span(&failed, 1));
}

}  // namespace eqpx::stepping
