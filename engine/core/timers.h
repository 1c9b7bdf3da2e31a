// A process-wide table of processor-time counters. A slot serves one thread at a time: threads that
// share one get counts that mean little, though nothing worse. A call that must count its own runs
// whatever other threads do meanwhile keeps a timer of its own, and labels its line with a slot.
#pragma once

#include <atomic>
#include <ctime>
#include <string_view>

#include "engine/core/memory.h"

namespace eqpx {

inline constexpr int kTimerSlots = 3001;
inline constexpr int kModuleTimerSlot = 0;
// The fast camera preview's stages: reducing the frame, finding the page, drawing it.
inline constexpr int kPreviewReduceTimerSlot = 401;
inline constexpr int kPreviewDetectTimerSlot = 402;
inline constexpr int kPreviewDrawTimerSlot = 403;
inline constexpr int kFirstHostTimerSlot = 2901;
inline constexpr int kHostTimers = kTimerSlots - kFirstHostTimerSlot;

// The counts of one slot: how often it ran, and its total, longest and shortest run. All zero when
// reset, as a new one is.
class Timer {
 public:
  void reset();  // The clock of the last start stays.
  void start();
  void stop();  // Without a start, measures from the previous one.
  int runs() const { return runs_.get(); }
  double total_ms() const { return total_ms_.get(); }
  // One line on the timer, labelled with `name` or else with the number of `slot`; empty if it
  // never ran.
  String report(int slot, std::string_view name = {}) const;

 private:
  // Each field is an atomic of its own, read and written relaxed: threads that share a timer get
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

  Field<int> runs_;
  Field<std::clock_t> started_;
  Field<double> total_ms_;
  Extreme longest_;
  Extreme shortest_;
  Field<bool> stopped_once_;
};

// The table's slots. A slot outside the table is ignored.
void timer_init_all();
void timer_reset(int slot);
void timer_start(int slot);
void timer_stop(int slot);
double timer_total_ms(int slot);

// One line on a slot, labelled with `name` or else its number; empty if it never ran.
String timer_report(int slot, std::string_view name = {});

// The sum over the slots that head a group: every hundredth.
String timer_summary_report();

}  // namespace eqpx
