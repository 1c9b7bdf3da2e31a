// Runs the modules over the store, telling the host how far the call has come.
#pragma once

#include "engine/core/settings_store.h"

namespace eqpx {

struct RunKind {
  bool preview = false;  // Ends after page detection.
  bool duplex = false;
};

// Counts the steps of one processing call.
class Progress {
 public:
  Progress(const HostCallbacks& host, RunKind run);

  int steps_done() const { return done_; }
  int step_count() const { return count_; }

  // Reports the new percentage. kUserAbort if the host has asked to stop.
  Status advance(int steps = 1);
  // The last step: completes the count whatever the modules took, so a host's bar ends full.
  Status finish() { return advance(count_ - done_); }

 private:
  HostCallbacks host_;
  int count_;
  int done_ = 0;
};

// Each module does the front and then the back before the next one starts.
Status run_module_pipeline(SettingsStore& store, RunKind run, Progress& progress);

}  // namespace eqpx
