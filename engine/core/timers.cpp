#include "engine/core/timers.h"

#include <array>
#include <atomic>
#include <ctime>

#include "engine/core/text.h"

namespace eqpx {
namespace {

constexpr int kGroupSize = 100;

// Each field is an atomic of its own, read and written relaxed: threads that share a slot get
// counts that mean little, as nothing orders their runs, but they never race on its memory.
template <class T>
class Field {
 public:
  T get() const { return value_.load(std::memory_order_relaxed); }
  void set(T value) { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_{};
};

struct Extreme {
  Field<double> ms;
  Field<int> run;  // Counted from 1.

  void set(double new_ms, int new_run) {
    ms.set(new_ms);
    run.set(new_run);
  }
};

// All zero when reset, so that the table takes no room in the library's file.
struct Timer {
  Field<int> runs;
  Field<std::clock_t> started;
  Field<double> total_ms;
  Extreme longest;
  Extreme shortest;
  Field<bool> stopped_once;
};

std::array<Timer, kTimerSlots> timers;

Timer* timer_at(int slot) { return slot >= 0 && slot < kTimerSlots ? &timers[slot] : nullptr; }

}  // namespace

void timer_init_all() {
  for (int slot = 0; slot < kTimerSlots; ++slot) timer_reset(slot);
}

// The clock of the last start stays.
void timer_reset(int slot) {
  if (Timer* timer = timer_at(slot)) {
    timer->runs.set(0);
    timer->total_ms.set(0);
    timer->longest.set(0, 0);
    timer->shortest.set(0, 0);
    timer->stopped_once.set(false);
  }
}

void timer_start(int slot) {
  if (Timer* timer = timer_at(slot)) {
    timer->started.set(std::clock());
    timer->runs.set(timer->runs.get() + 1);
  }
}

void timer_stop(int slot) {
  Timer* timer = timer_at(slot);
  if (!timer) return;
  // Unsigned, so that the difference survives a clock that has wrapped.
  const auto ticks = static_cast<unsigned long>(std::clock()) - timer->started.get();
  const double ms = static_cast<double>(ticks) * 1000 / CLOCKS_PER_SEC;
  const int run = timer->runs.get();
  timer->total_ms.set(timer->total_ms.get() + ms);
  if (!timer->stopped_once.get() || ms < timer->shortest.ms.get()) timer->shortest.set(ms, run);
  if (ms > timer->longest.ms.get()) timer->longest.set(ms, run);
  timer->stopped_once.set(true);
}

double timer_total_ms(int slot) {
  const Timer* timer = timer_at(slot);
  return timer ? timer->total_ms.get() : 0;
}

String timer_report(int slot, std::string_view name) {
  const Timer* timer = timer_at(slot);
  const int runs = timer ? timer->runs.get() : 0;
  if (runs < 1) return {};
  const bool heads_group = slot % kGroupSize == 0;
  const bool is_hosts = slot >= kFirstHostTimerSlot;
  const double total_ms = timer->total_ms.get();
  const double longest_ms = timer->longest.ms.get();
  const bool stopped = timer->stopped_once.get();

  String line = heads_group ? "" : "   ";
  if (name.empty()) {
    append_format(line, " #%5d: ", is_hosts ? slot - kFirstHostTimerSlot : slot);
  } else {
    line.append(" ").append(name).append(" ");
  }
  if (heads_group && !is_hosts) line += "   ";
  append_format(
      line, "Number: %5d  Time: %9.2f Avg: %9.2f Max: %9.2f (%5d) Min: %9.2f (%5d) ms\n", runs,
      total_ms, total_ms / runs, longest_ms, longest_ms > 0 ? timer->longest.run.get() : -1,
      stopped ? timer->shortest.ms.get() : 999999990e3, stopped ? timer->shortest.run.get() : -1);
  return line;
}

String timer_summary_report() {
  double total_ms = 0;
  double average_ms = 0;
  for (int slot = 0; slot < kFirstHostTimerSlot; slot += kGroupSize) {
    const double slot_ms = timers[slot].total_ms.get();
    const int runs = timers[slot].runs.get();
    total_ms += slot_ms;
    if (runs > 0) average_ms += slot_ms / runs;
  }
  return String(81, '-') +
         format_text("\n%38sTime: %9.2f msecs Avg: %9.2f msecs\n", "", total_ms, average_ms);
}

}  // namespace eqpx
