// Groups the runs of a 1-bit image into connected regions.
#pragma once

#include <climits>

#include "engine/core/runs.h"

namespace eqpx {

// kEight also joins pixels that touch only at a corner.
enum class Connectivity { kFour, kEight };

// Regions come roughly from the bottom of the image up, and so do the runs of each: callers rely on
// this order. Those beyond `max_regions` are left out. Only `runs.runs` is read.
region_list_type build_region_list(const run_list_type& runs,
                                   Connectivity connectivity = Connectivity::kEight,
                                   int max_regions = INT_MAX, int first_index = 0);

// Finds the runs of one colour and groups them all. Fails as bitonal_find_regions does.
Status find_connected_regions(ImageView image, region_list_type& regions,
                              RunColor color = RunColor::kBlack,
                              Connectivity connectivity = Connectivity::kEight);

}  // namespace eqpx
