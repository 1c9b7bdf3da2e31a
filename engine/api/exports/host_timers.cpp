// The hundred timers that belong to the host.
#include <cstdio>

#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/core/timers.h"

using namespace eqpx;

namespace {

// `pointers` tells whether the call has what it needs.
template <class Action>
int with_timer(unsigned id, Action action, Status pointers = Status::kOk) {
  return guarded_when_started([&] {
    EQPX_TRY(pointers);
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
  return with_timer(
      id, [&](int slot) { *milliseconds = timer_total_ms(slot); }, required(milliseconds));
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
