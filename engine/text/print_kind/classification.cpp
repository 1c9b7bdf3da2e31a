/*
 * Gives each component a print code from its own pixels. Tests of size, density and shape run
 * first and settle many components without the network; the rest are shown to it whole or as a row
 * of square windows, depending on how many strokes they cross and how long they are. Scores are
 * averaged over the windows, and a narrow lead ends as unsure.
 */
#include "engine/text/print_kind/classification.h"

#include <cstdlib>

#include "engine/text/network/char_region.h"
#include "engine/text/network/char_sampler.h"
#include "engine/text/network/network_registry.h"

namespace eqpx::printkind {
namespace {

constexpr int kMaxSparseDensityPercent = 29;
constexpr int kHandOutput = 0;
constexpr int kOutputCount = 2;

bool may_ask_network(const mphp_settings_type& settings) {
  return settings.network_flags & slot_bit(kPrintKindSlot);
}

// The verdict on the mean scores of some windows, given in page pixels, of the region alone.
PrintCode ask_network(const region_type& region, std::span<const Rect> windows,
                      const mphp_settings_type& settings) {
  const Image alone = isolate_region(region, 1);
  Scores mean(kOutputCount);
  for (const Rect& window : windows) {
    // The isolated image has a border of 1 pixel, so the region's top left corner lies at (1, 1)
    // there. The shift takes page pixels to that position.
    const CharGrid grid = sample_char_grid(alone, window.moved(1 - region.left, 1 - region.top));
    const Scores scores = run_char_network(grid, mphp_networks(), kPrintKindSlot,
                                           {Averaging::kShifted, settings.num_act_to_avg});
    for (int output = 0; output < kOutputCount; ++output) mean[output] += scores[output];
  }
  for (double& score : mean) score /= static_cast<double>(windows.size());
  const Ranking ranking = argmax_scores(mean);
  if (truncate(ranking.margin * 100) < settings.confidence_threshold) return PrintCode::kUnsure;
  return ranking.best == kHandOutput ? PrintCode::kHand : PrintCode::kMachine;
}

PrintCode classify_component_box(const region_type& region, const mphp_settings_type& settings) {
  if (!may_ask_network(settings)) return PrintCode::kUnclassified;
  return ask_network(region, {&region.box(), 1}, settings);
}

// Joined-up writing is cut into squares, along the direction in which it crosses more strokes.
PrintCode classify_component_windows(const region_type& region, const RunProfiles& profiles,
                                     const mphp_settings_type& settings) {
  if (!may_ask_network(settings)) return PrintCode::kUnsure;
  const int limit = settings.max_transitions_simple;
  // Compares the busy share of the rows with that of the columns, multiplied out to avoid
  // fractions. With 10 of 40 rows and 60 of 100 columns busy, 1000 < 2400 chooses downwards.
  const bool downwards = count_busy(profiles.rows, limit) * region.width() <
                         count_busy(profiles.columns, limit) * region.height();
  // Transposing lets one loop cut both ways; each window is turned back before it is stored.
  const Rect box = downwards ? region.transposed() : region.box();
  const int side = box.height();
  const int count = (box.width() + side - 1) / side;
  // Rounded up so that the windows reach the far end. A box of 250 by 100 gets 3 windows with step
  // 75, at 0, 75 and 150.
  const int step = count > 1 ? (box.width() - side + count - 2) / (count - 1) : 0;
  Vector<Rect> windows;
  for (int i = 0; i < count; ++i) {
    // Keeps the last window from passing the right edge. A box narrower than its height gets one
    // window, which starts left of the box.
    const int left = std::min(box.left + i * step, box.right - side);
    const Rect window{left, box.bottom - side, left + side, box.bottom};
    windows.push_back(downwards ? window.transposed() : window);
  }
  return ask_network(region, windows, settings);
}

PrintCode classify(ImageView page, const mphp_settings_type& settings,
                   print_component_type& component) {
  const region_type& region = *component.region;
  const int longer = std::max(region.width(), region.height());
  const int shorter = std::min(region.width(), region.height());
  if (region.pixel_count < settings.min_pixels || longer < settings.min_width_height) {
    return PrintCode::kUnclassified;
  }
  const int size_limit = std::max(page.width(), page.height()) / settings.max_comp_page_ratio;
  if (longer > size_limit) return PrintCode::kTooLarge;
  const int64_t density = int64_t{region.pixel_count} * 100 / region.area();
  if (density >= settings.max_blackness_perc || density <= settings.min_blackness_perc) {
    // Odd density in a component exactly at the size limit is put down to its size.
    return longer == size_limit ? PrintCode::kTooLarge : PrintCode::kOddDensity;
  }

  const PrincipalAxis axis = estimate_line_angle(region);
  if (axis.ratio < settings.aspect_ratio_kill || region_projections(region).is_frame) {
    return PrintCode::kGraphic;
  }
  // The distance from the nearest diagonal in degrees: 0 on it, 45 for upright or level. Adding
  // 360 keeps the remainder from going negative, so -40 and 50 both give 5.
  const int off_diagonal = std::abs((truncate(axis.angle) + 360) % 90 - 45);
  if (axis.ratio < settings.aspect_ratio_allow && off_diagonal < settings.thr_angle_dev_45) {
    return PrintCode::kUnclassified;
  }

  const RunProfiles profiles = region_run_profiles(region, page);
  // Stored for later steps; components that returned above keep the value they had.
  component.complex_rows = count_busy(profiles.rows, settings.max_transitions_complex);
  if (is_mostly_simple(profiles, settings.max_transitions_complex)) {
    const double aspect = static_cast<double>(longer) / shorter;
    if (aspect <= settings.max_wh_hw_ratio) return classify_component_box(region, settings);
    // Long but sparse components go on to the windows, together with those that cross many
    // strokes.
    if (density > kMaxSparseDensityPercent) return PrintCode::kElongated;
  }
  return classify_component_windows(region, profiles, settings);
}

}  // namespace

// The limit itself is not busy: counts of 1, 2 and 3 with a limit of 2 give 1.
int count_busy(const Vector<int>& stroke_counts, int limit) {
  return static_cast<int>(std::ranges::count_if(stroke_counts, [&](int n) { return n > limit; }));
}

void classify_print_components(ImageView page, const mphp_settings_type& settings,
                               PrintComponents& components) {
  for (print_component_type& component : components) {
    component.code = classify(page, settings, component);
  }
}

}  // namespace eqpx::printkind
