// A process-wide table of processor-time counters. A slot serves one thread at a time: threads that
// share one get counts that mean little, though nothing worse.
#pragma once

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

// A slot outside the table is ignored.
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
