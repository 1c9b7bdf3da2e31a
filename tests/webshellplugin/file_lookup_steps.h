// Stops a piece of work before each of its file lookups (stat, readlink, open and their kin), so
// that a test can change the file system at exactly that step.
#pragma once

#include <sys/syscall.h>

#include <functional>
#include <optional>

#include "tests/support/system_call_steps.h"

namespace webshell::testing {

// The calls by which a path is looked up or a link read, on this machine's architecture.
inline constexpr int kLookups[] = {
#ifdef SYS_stat
    SYS_stat,       SYS_lstat, SYS_readlink,   SYS_open,   SYS_access,
#endif
    SYS_newfstatat, SYS_statx, SYS_readlinkat, SYS_openat, SYS_faccessat, SYS_getcwd,
};

// Runs `work` on a thread of its own, calling `beforeLookup` with the lookup's number (from 0)
// before each lookup that the work makes, which then runs. Answers the number of lookups, or
// nothing when the kernel will not stop a thread so.
inline std::optional<int> runStoppingAtLookups(const std::function<void()>& work,
                                               const std::function<void(int)>& beforeLookup) {
  int lookups = 0;
  return test_support::run_stopping_at_calls(kLookups, work, [&](const test_support::SystemCall&) {
    beforeLookup(lookups++);
    return 0;
  });
}

}  // namespace webshell::testing
