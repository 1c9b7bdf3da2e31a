/*
 * Tries turned rectangles one label at a time and keeps the one with the most support.
 * choose_side_tube must run first, since report_side_tube turns its choice into angle, support,
 * confidence and corners, or into zeros and a label of -1 when the choice holds no page.
 */
#include "engine/pagedetect/edges/tube_choice.h"

#include <cmath>

#include "engine/pagedetect/edges/side_evaluation.h"

namespace eqpx {

void choose_side_tube(const page_detect_settings_type& settings, edges_struct& edges,
                      TubeChoice& choice) {
  constexpr int kLastTubeLabel = 19;
  choice.found = false;
  // Starting at -1 lets a tube with no support at all win. On a tie the lower label stays, as the
  // comparison below is strict.
  choice.stats.total_support = -1;
  for (int label = kFirstTubeLabel; label <= kLastTubeLabel; ++label) {
    side_tube_stats_type stats;
    if (estimate_side_tube_stats(settings.min_page_rect_support, label, edges, stats) <=
        settings.page_rect_conf) {
      continue;
    }
    if (stats.total_support > choice.stats.total_support) choice = {true, label, stats};
  }
}

bool report_side_tube(const page_detect_settings_type& settings, TubeChoice& choice,
                      edges_struct& edges, page_tetragons_type& fit, page_result_type& result) {
  fit.found = choice.holds_page(settings);
  edges.support_label = result.max_index = fit.found ? choice.label : -1;
  if (!fit.found) {
    result.angle = 0;
    result.support = result.confidence = 0;
    return false;
  }
  result.angle = degrees(std::atan(choice.stats.slope));
  result.support = choice.stats.total_support;
  label_tube_support(choice.stats, edges);
  result.confidence = side_support_confidence(edges, choice.stats);
  fit.tetragon = common_slope_rectangle_corners(choice.stats);
  return true;
}

}  // namespace eqpx
