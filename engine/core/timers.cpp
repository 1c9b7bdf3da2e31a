/*
 * Counts runs and processor time in a fixed table of slots, and words the results as text. Each
 * start records the clock and raises the run count; the stop after it adds the difference to the
 * total and checks it against the shortest and longest run. The functions that take a slot go
 * through one lookup that gives null outside the table, so such calls do nothing or return zero or
 * empty text.
 */
#include "engine/core/timers.h"

#include <array>

#include "engine/core/text.h"

namespace eqpx {
namespace {

constexpr int kGroupSize = 100;

// All zero when reset, so that the table takes no room in the library's file.
std::array<Timer, kTimerSlots> timers;

Timer* timer_at(int slot) { return slot >= 0 && slot < kTimerSlots ? &timers[slot] : nullptr; }

}  // namespace

void Timer::reset() {
  runs_.set(0);
  total_ms_.set(0);
  longest_.set(0, 0);
  shortest_.set(0, 0);
  stopped_once_.set(false);
}

void Timer::start() {
  started_.set(std::clock());
  runs_.set(runs_.get() + 1);
}

void Timer::stop() {
  // Unsigned, so that the difference survives a clock that has wrapped.
  const auto ticks = static_cast<unsigned long>(std::clock()) - started_.get();
  const double ms = static_cast<double>(ticks) * 1000 / CLOCKS_PER_SEC;
  const int run = runs_.get();
  total_ms_.set(total_ms_.get() + ms);
  // After a reset the shortest time is 0, which no run could undercut, so the flag lets the first
  // stop set it.
  if (!stopped_once_.get() || ms < shortest_.ms.get()) shortest_.set(ms, run);
  if (ms > longest_.ms.get()) longest_.set(ms, run);
  stopped_once_.set(true);
}

String Timer::report(int slot, std::string_view name) const {
  const int runs = runs_.get();
  // Also keeps the average below from dividing by zero.
  if (runs < 1) return {};
  const bool heads_group = slot % kGroupSize == 0;
  const bool is_hosts = slot >= kFirstHostTimerSlot;
  const double total_ms = total_ms_.get();
  const double longest_ms = longest_.ms.get();
  const bool stopped = stopped_once_.get();

  String line = heads_group ? "" : "   ";
  if (name.empty()) {
    // Host slots are numbered from 0: slot 2905 prints as 4.
    append_format(line, " #%5d: ", is_hosts ? slot - kFirstHostTimerSlot : slot);
  } else {
    line.append(" ").append(name).append(" ");
  }
  if (heads_group && !is_hosts) line += "   ";
  // Started but never stopped, a slot shows a huge minimum and -1 for both run numbers.
  append_format(line, "Number: %5d  Time: %9.2f Avg: %9.2f Max: %9.2f (%5d) Min: %9.2f (%5d) ms\n",
                runs, total_ms, total_ms / runs, longest_ms,
                longest_ms > 0 ? longest_.run.get() : -1,
                stopped ? shortest_.ms.get() : 999999990e3, stopped ? shortest_.run.get() : -1);
  return line;
}

void timer_init_all() {
  for (Timer& timer : timers) timer.reset();
}

void timer_reset(int slot) {
  if (Timer* timer = timer_at(slot)) timer->reset();
}

void timer_start(int slot) {
  if (Timer* timer = timer_at(slot)) timer->start();
}

void timer_stop(int slot) {
  if (Timer* timer = timer_at(slot)) timer->stop();
}

double timer_total_ms(int slot) {
  const Timer* timer = timer_at(slot);
  return timer ? timer->total_ms() : 0;
}

String timer_report(int slot, std::string_view name) {
  const Timer* timer = timer_at(slot);
  return timer ? timer->report(slot, name) : String();
}

// Adds up slots 0, 100 and so on to 2900. The second figure sums the slots' own averages: 100 ms
// in 2 runs and 30 ms in 3 give 130 and 60.
String timer_summary_report() {
  double total_ms = 0;
  double average_ms = 0;
  for (int slot = 0; slot < kFirstHostTimerSlot; slot += kGroupSize) {
    const double slot_ms = timers[slot].total_ms();
    const int runs = timers[slot].runs();
    total_ms += slot_ms;
    if (runs > 0) average_ms += slot_ms / runs;
  }
  return String(81, '-') +
         format_text("\n%38sTime: %9.2f msecs Avg: %9.2f msecs\n", "", total_ms, average_ms);
}

}  // namespace eqpx
