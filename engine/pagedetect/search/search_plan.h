// Adapts the page search to one image: its thresholds, background models and scan steps.
#pragma once

#include "engine/pagedetect/search/page_search.h"

namespace eqpx::pagedetect {

struct SearchPlan {
  page_detect_settings_type settings;  // With the offsets and limits to use for this image.
  PerSide<BackgroundModel> models;     // With which the walks from each border start.
  Rect area;                           // The image, or the box of the widened pre-crop region.

  int min_step = 1;  // Pixels between scan lines.
  int min_neighbours = 0;
  bool keeps_corners = false;  // The page's corners must survive a further turn.

  bool can_halve(int step) const { return step / 2 >= min_step; }
};

// Sets the steps of `edges` to twice those of the first pass and, for the local background search,
// the colour of `background`.
SearchPlan plan_search(ImageView image, const page_detect_settings_type& settings,
                       PageBackground& background, edges_struct& edges);

}  // namespace eqpx::pagedetect
