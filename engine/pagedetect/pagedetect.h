// Finds the page in a scan or a photograph and, if asked, makes its image flat and rectangular.
#pragma once

#include "engine/pagedetect/page_outline.h"
#include "engine/records/settings/orientation_settings.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx {

// One side of a sheet. Distances in the settings are 200ths of an inch, as they are loaded.
struct PageRequest {
  Image& image;  // May lose its scanner bands, get another resolution or be replaced.
  const page_detect_settings_type& settings;
  page_detect_result_type& result;
  PageContents contents{};  // They follow the image, and gain the lines that are read on the way.
};

// Takes one side, or the front and the back of a sheet, which then correct each other. Finding no
// page is no failure: the result is the whole image. Without `orientation` no resolution is
// worked out.
Status detect_page(std::span<const PageRequest> sides,
                   const orientation_settings_type* orientation = nullptr);

}  // namespace eqpx
