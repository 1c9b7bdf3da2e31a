// Readies the image of a page whose outline is known: scales it, settles its resolution, evens its
// lighting and resamples it into its target rectangle.
#pragma once

#include "engine/pagedetect/page_outline.h"
#include "engine/records/settings/orientation_settings.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx {

// The image is gray or colour. It is rectangularised if the result says that it needs to be and the
// settings allow it; `contents` and the result's `roi` follow its scaling only, and are still to be
// placed by `outline.rect`. A preview ends early, after the check for blur. Without `orientation`
// the resolution stays.
//
// After kNoIntersection the pixels are as they were, so that the page can be tried again.
Status process_detected_page(Image& image, const page_detect_settings_type& settings,
                             const orientation_settings_type* orientation, PageContents contents,
                             PageOutline& outline, page_detect_result_type& result);

// Multiplies all points, rounding them to whole pixels.
void scale_edges(edges_struct& edges, double factor);

}  // namespace eqpx
