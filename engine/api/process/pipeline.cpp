/*
 * Runs the modules in table order over the shared store, the front before the back, and turns the
 * finished steps into a percentage for the host. Page detection gets the current count and the
 * total through the store so that it can report in between; its steps are then added here in one
 * go. The first failure or a request to stop ends the run.
 */
#include "engine/api/process/pipeline.h"

#include "engine/modules/module_table.h"

namespace eqpx {
namespace {

// Page detection reports these steps itself.
int page_detection_steps(RunKind run) {
  // These counts make up part of the total and are added after the module has run, so they must
  // match what page detection reports.
  if (run.preview) return run.duplex ? 12 : 7;
  return run.duplex ? 16 : 9;
}

int total_steps(RunKind run) {
  constexpr int kBeforeDetection = 5;  // The parse and four modules.
  constexpr int kAfterDetection = 28;
  constexpr int kAfterPipeline = 2;
  // One side in full makes 5 + 9 + 28 + 2 = 44 steps, and its preview 5 + 7 + 2 = 14.
  return kBeforeDetection + page_detection_steps(run) + (run.preview ? 0 : kAfterDetection) +
         kAfterPipeline;
}

}  // namespace

Progress::Progress(const HostCallbacks& host, RunKind run)
    : host_(host), count_(total_steps(run)) {}

Status Progress::advance(int steps) {
  done_ += steps;
  // Whole percent, rounded down: 5 of 44 steps report 11.
  host_.report(done_ * 100 / count_);
  return host_.check_abort();
}

Status run_module_pipeline(SettingsStore& store, RunKind run, Progress& progress) {
  for (const Module& module : pipeline_modules()) {
    const bool detects_page = module.label == kPageDetectionLabel;
    if (detects_page) {
      // Must be stored before the module runs, since it reads its starting point from here.
      store.set_int(Bag::kDefaults, "CSkwDet.ProgressCount.Int", progress.steps_done());
      store.set_int(Bag::kDefaults, "CSkwDet.ProgressMaxCount.Int", progress.step_count());
    }
    EQPX_TRY(run_module(store, module, PageSide::kFront));
    if (run.duplex) EQPX_TRY(run_module(store, module, PageSide::kBack));

    if (detects_page) {
      EQPX_TRY(progress.advance(page_detection_steps(run)));
      if (run.preview) break;
    } else {
      // Counts one step at a time, so that the host is asked about stopping at each of them.
      for (int step = 0; step < module.progress_steps; ++step) EQPX_TRY(progress.advance());
    }
  }
  return Status::kOk;
}

}  // namespace eqpx
