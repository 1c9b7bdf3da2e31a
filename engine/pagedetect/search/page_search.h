// Finds a page in a gray or colour image by walking in from the borders to the first change.
#pragma once

#include "engine/pagedetect/page_outline.h"
#include "engine/records/settings/page_detect_settings.h"
#include "engine/rectify/background_model.h"

namespace eqpx {

struct PageBackground {
  BackgroundModel model;
  Rgb color;  // The local background search replaces it by white, black or a gray level.
};

// The offsets in `settings` are pixels, and `outline.edges` is allocated for the image. Of `result`
// it writes `page_result`, `sides` and the deviation with its attempted and detected flags.
//
// Finding no page is no failure: `outline.fit.found` tells. Fails with kNoIntersection for curved
// sides that do not meet, kPageRejected if the settings ask for that, and kUserAbort.
Status find_page_tetragon(ImageView image, const page_detect_settings_type& settings,
                          PageBackground& background, PageContents contents, PageOutline& outline,
                          page_detect_result_type& result);

}  // namespace eqpx
