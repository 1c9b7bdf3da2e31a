// Chooses the contrast from which a change of gray counts as an edge rather than as noise.
#pragma once

#include "engine/binarize/page_area.h"
#include "engine/imaging/measure/histograms.h"
#include "engine/records/settings/binarize_settings.h"

namespace eqpx::binarization {

// How readily edges are seen, 0 to 255, when they are to have a gray difference of `level`.
int edge_sensitivity(int level);

// The `contrast` of LocalContrast that has this sensitivity.
uint32_t edge_sum_threshold(int sensitivity);

// The differences, without sign, between sampled pixels and those up to three to the right and
// below.
Histogram page_contrast_histogram(ImageView gray, const PageArea& area, int step);

// Estimates the noise from the deciles of the differences; the level is within the channel's
// limits.
int auto_contrast_from_histogram(const Histogram& differences,
                                 const binarize_settings_type& settings,
                                 const binarize_channel_settings& channel);

}  // namespace eqpx::binarization
