// Fits a rectangle to edge points when its angle is known already.
#pragma once

#include "engine/pagedetect/edges/side_evaluation.h"

namespace eqpx {

// Places each side, at the angle of `result`, where most of its points lie, and rejects stray
// points. Writes `fit.found`, `fit.tetragon` and, for a page, the result's support.
void fit_sides_at_angle(const PointCleanup& cleanup, const page_detect_settings_type& settings,
                        edges_struct& edges, page_tetragons_type& fit, page_result_type& result);

}  // namespace eqpx
