#include "engine/core/timers.h"

#include <array>
#include <ctime>

#include "engine/core/text.h"

namespace eqpx {
namespace {

constexpr int kGroupSize = 100;

struct Extreme {
  double ms = 0;
  int run = 0;  // Counted from 1.
};

// All zero when reset, so that the table takes no room in the library's file.
struct Timer {
  int runs = 0;
  std::clock_t started = 0;
  double total_ms = 0;
  Extreme longest;
  Extreme shortest;
  bool stopped_once = false;
};

std::array<Timer, kTimerSlots> timers;

Timer* timer_at(int slot) { return slot >= 0 && slot < kTimerSlots ? &timers[slot] : nullptr; }

}  // namespace

void timer_init_all() {
  for (int slot = 0; slot < kTimerSlots; ++slot) timer_reset(slot);
}

void timer_reset(int slot) {
  if (Timer* timer = timer_at(slot)) *timer = {.started = timer->started};
}

void timer_start(int slot) {
  if (Timer* timer = timer_at(slot)) {
    timer->started = std::clock();
    ++timer->runs;
  }
}

void timer_stop(int slot) {
  Timer* timer = timer_at(slot);
  if (!timer) return;
  // Unsigned, so that the difference survives a clock that has wrapped.
  const auto ticks = static_cast<unsigned long>(std::clock()) - timer->started;
  const double ms = static_cast<double>(ticks) * 1000 / CLOCKS_PER_SEC;
  timer->total_ms += ms;
  if (!timer->stopped_once || ms < timer->shortest.ms) timer->shortest = {ms, timer->runs};
  if (ms > timer->longest.ms) timer->longest = {ms, timer->runs};
  timer->stopped_once = true;
}

double timer_total_ms(int slot) {
  const Timer* timer = timer_at(slot);
  return timer ? timer->total_ms : 0;
}

String timer_report(int slot, std::string_view name) {
  const Timer* timer = timer_at(slot);
  if (!timer || timer->runs < 1) return {};
  const bool heads_group = slot % kGroupSize == 0;
  const bool is_hosts = slot >= kFirstHostTimerSlot;
  const Extreme longest = timer->longest.ms > 0 ? timer->longest : Extreme{0, -1};
  const Extreme shortest = timer->stopped_once ? timer->shortest : Extreme{999999990e3, -1};

  String line = heads_group ? "" : "   ";
  if (name.empty()) {
    append_format(line, " #%5d: ", is_hosts ? slot - kFirstHostTimerSlot : slot);
  } else {
    line.append(" ").append(name).append(" ");
  }
  if (heads_group && !is_hosts) line += "   ";
  append_format(line, "Number: %5d  Time: %9.2f Avg: %9.2f Max: %9.2f (%5d) Min: %9.2f (%5d) ms\n",
                timer->runs, timer->total_ms, timer->total_ms / timer->runs, longest.ms,
                longest.run, shortest.ms, shortest.run);
  return line;
}

String timer_summary_report() {
  double total_ms = 0;
  double average_ms = 0;
  for (int slot = 0; slot < kFirstHostTimerSlot; slot += kGroupSize) {
    total_ms += timers[slot].total_ms;
    if (timers[slot].runs > 0) average_ms += timers[slot].total_ms / timers[slot].runs;
  }
  return String(81, '-') +
         format_text("\n%38sTime: %9.2f msecs Avg: %9.2f msecs\n", "", total_ms, average_ms);
}

}  // namespace eqpx
