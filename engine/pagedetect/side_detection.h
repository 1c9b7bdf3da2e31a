// Page detection for one side of a sheet, by whichever road suits the image and the settings.
#pragma once

#include "engine/pagedetect/pagedetect.h"

namespace eqpx::pagedetect {

// What is known of a side between its detection and its finished result.
struct DetectedSide {
  const PageRequest& request;
  PageOutline outline{};
  tetragon_type color_area{};  // Where the page's colour is measured.
  bool not_found = false;      // The whole image stands in for the page.
  bool can_restore_bands = false;
};

// Without `search` the side is only prepared, to take over the outline of the other side.
Status detect_page_side(const orientation_settings_type* orientation, bool search,
                        DetectedSide& side);

}  // namespace eqpx::pagedetect
