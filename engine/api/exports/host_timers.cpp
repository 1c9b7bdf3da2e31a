// The hundred timers that belong to the host.
#include <cstdio>

#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/core/timers.h"

using namespace eqpx;

namespace {

template <class Action>
int with_timer(unsigned id, Action action) {
  return guarded_when_started([&] {
    if (id >= kHostTimers) return Status::kImageParam;
    action(kFirstHostTimerSlot + static_cast<int>(id));
    return Status::kOk;
  });
}

}  // namespace

int EQPX_ResetTimer(unsigned id) { return with_timer(id, timer_reset); }
int EQPX_StartTimer(unsigned id) { return with_timer(id, timer_start); }
int EQPX_StopTimer(unsigned id) { return with_timer(id, timer_stop); }

int EQPX_GetTimer(unsigned id, double* milliseconds) {
  if (!milliseconds) return guarded_when_started([] { return Status::kBadPointer; });
  return with_timer(id, [&](int slot) { *milliseconds = timer_total_ms(slot); });
}

int EQPX_PrintTimer(unsigned id, const char* path) {
  return with_timer(id, [&](int slot) {
    const String line = timer_report(slot);
    std::fputs(line.c_str(), stdout);
    if (std::FILE* file = path ? std::fopen(path, "a") : nullptr) {
      std::fputs(line.c_str(), file);
      std::fclose(file);
    }
  });
}
