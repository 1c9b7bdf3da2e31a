// All stored results of one side, and the changes of geometry that keep them pointing at the same
// page content when its image is turned, cut, scaled or straightened.

#pragma once

#include "engine/core/settings_store.h"
#include "engine/records/barcode.h"
#include "engine/records/graphic_line.h"
#include "engine/records/page_objects.h"
#include "engine/records/page_result.h"
#include "engine/records/text_line.h"

namespace eqpx {

struct SideResults {
  page_detect_result_type page;
  barcode_list_type barcodes;
  text_line_list_type text_lines;
  graphic_line_list_type graphic_lines;
  color_object_list_type color_objects;
  punch_hole_list_type holes;
};

// `image` is the one that the coordinates refer to.
SideResults load_all_results(const SettingsStore& store, PageSide side, const ImageFormat& image);
void save_all_results(SettingsStore& store, PageSide side, const ImageFormat& image,
                      SideResults results);

// By 1 to 3 quarter turns counter-clockwise; the size is that of the image before the turn.
void rotate_all_results(SideResults& results, int quarter_turns, int width, int height);
void offset_all_results(SideResults& results, double dx, double dy);
void scale_all_results(SideResults& results, double x_factor, double y_factor);

// The box that was cut out stays where it was.
void deskew_all_results(SideResults& results, const deskew_params_type& params);

}  // namespace eqpx
