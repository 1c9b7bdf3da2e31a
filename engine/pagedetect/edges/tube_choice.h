// Chooses the turned rectangle that most edge points support, and reports its skew.
#pragma once

#include "engine/imaging/geometry/side_tubes.h"
#include "engine/pagedetect/page_outline.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx {

struct TubeChoice {
  bool found = false;  // Some tube was confident enough. Callers clear it to reject the rectangle.
  int label = -1;
  side_tube_stats_type stats;

  bool holds_page(const page_detect_settings_type& settings) const {
    return found && stats.total_support >= settings.min_num_lms_edges;
  }
};

// Fits the tubes in turn, each to the points that those before it refused. Without a confident
// one, `choice.stats` keeps all but its total support.
void choose_side_tube(const page_detect_settings_type& settings, edges_struct& edges,
                      TubeChoice& choice);

// Writes the angle, support, tube and confidence of `result`, and `fit.found`, which it returns.
// For a page it also labels the supporting points and sets `fit.tetragon`.
bool report_side_tube(const page_detect_settings_type& settings, TubeChoice& choice,
                      edges_struct& edges, page_tetragons_type& fit, page_result_type& result);

}  // namespace eqpx
