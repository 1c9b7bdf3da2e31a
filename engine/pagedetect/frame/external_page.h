// Takes a page whose corners or sides are given, in place of a search for it.
#pragma once

#include "engine/pagedetect/page_outline.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx {

inline bool has_external_page(const page_detect_settings_type& settings) {
  return settings.use_external_page_corners || settings.use_external_tetragon_sides;
}

// Writes what find_page_tetragon would. Corners win over sides. kBadExternalPage if there are
// neither, or they do not enclose a page.
Status fit_external_tetragon(int width, int height, const page_detect_settings_type& settings,
                             PageContents contents, PageOutline& outline,
                             page_detect_result_type& result);

// The mean skew, in degrees, of the sides' linear terms.
double mean_side_angle(const tetragon_sides_type& sides);

}  // namespace eqpx
