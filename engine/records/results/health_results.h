// The results of a scanner's health analysis. They arrive with the call's settings, and the engine
// only reports them.

#pragma once

#include "engine/core/settings_store.h"

namespace eqpx {

struct health_results_type {
  bool found_health_target;
  int analysis_status;
  int data_valid_status;

  // Measured only with a target and both statuses 0.
  int uniformity;
  int clarity;
  int rollers;
  double rollers_max_line_dist;
  double rollers_angle_spread;
  double rollers_stretch_spread;
  double rollers_vert_stretch;
};

health_results_type CHealth_LoadResults(const SettingsStore& store, Bag bag);

}  // namespace eqpx
