/*
 * Rebuilds a scanner health report from the stored settings. The measurements start at the
 * defaults of the key table and are read only after four gates: analysis done, target found and
 * both statuses 0. The first gate that fails ends the load, so measurements left in the store do
 * not reach the result.
 */
#include "engine/records/results/health_results.h"

#include "engine/records/settings/enable_rules.h"
#include "engine/records/settings/stored_value.h"

namespace eqpx {
namespace {

using Results = health_results_type;

constexpr Setting<Results> kMeasurementKeys[] = {
    {"CHealth.Uniformity.Int", &Results::uniformity, 0},
    {"CHealth.Clarity.Int", &Results::clarity, 0},
    {"CHealth.Rollers.Int", &Results::rollers, 0},
    {"CHealth.RollersMaxLineDist.Double", &Results::rollers_max_line_dist, 99.0},
    {"CHealth.RollersAngleSpread.Double", &Results::rollers_angle_spread, 99.0},
    {"CHealth.RollersStretchSpread.Double", &Results::rollers_stretch_spread, 99.0},
    {"CHealth.RollersVertStretch.Double", &Results::rollers_vert_stretch, 0.0},
};

}  // namespace

health_results_type CHealth_LoadResults(const SettingsStore& store, Bag bag) {
  Results results = default_settings<Results>(kMeasurementKeys);
  if (!switch_is_on(store, bag, "CHealth.Analysis_Done.Bool")) return results;
  results.found_health_target = switch_is_on(store, bag, "CHealth.FoundHealthTarget.Bool");
  if (!results.found_health_target) return results;
  // The status is put into the result before it is tested, so a caller that gets default
  // measurements can still see which status stopped the load.
  read_stored(store, bag, "CHealth.AnalysisStatus.Int", results.analysis_status);
  if (results.analysis_status != 0) return results;
  read_stored(store, bag, "CHealth.DataValidStatus.Int", results.data_valid_status);
  if (results.data_valid_status != 0) return results;
  static_cast<void>(load_settings(&store, bag, kMeasurementKeys, results));  // No row has rules.
  return results;
}

}  // namespace eqpx
