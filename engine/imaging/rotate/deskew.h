// Straightens a detected page and cuts it out of its image, in one pass.
#pragma once

#include "engine/core/image.h"
#include "engine/records/page_result.h"
#include "engine/records/settings/deskew_settings.h"

namespace eqpx {

// Where the page lies in the source image.
struct PagePlacement {
  deskew_params_type params;
  tetragon_type crop{};  // The turned box that becomes the result.
  tetragon_type page{};  // The page's own corners, outside which the result may be filled.
};

// Brings an image of any depth to the target resolution, straightens and crops it, and fills what
// lies outside the page if the settings say so. The fill is `background`, the colour of the
// scanner's `bands` or the configured colour; gray images take its blue, and 1-bit images white
// unless its green is 0. `result` may be the source itself, and is left alone on failure.
Status deskew_image(ImageView source, const deskew_settings_type& settings, PagePlacement placement,
                    Rgb background, const scanner_bands_type& bands, Image& result);

// The straightening alone, by the method of `params`, at any depth. The gamma table maps the
// source's values and `fill`, which is for the pixels that the source does not cover; the shears
// leave those beside `crop` black, or white in a 1-bit image.
Status rotate_crop_image(ImageView source, const deskew_settings_type& settings,
                         const deskew_params_type& params, const tetragon_type& crop, Rgb fill,
                         Image& result);

// The source pixel at which a plain crop starts. A 1-bit image is cut at a whole byte.
Point plain_crop_origin(const deskew_params_type& params, bool bitonal);

// Fills an image of any depth outside `page`, and two to four pixels into it.
void fill_outside_page(MutableImageView image, const tetragon_type& page, Rgb fill);

// Adapts the parameters to an image that is scaled by `factor`.
void scale_detection_state(deskew_params_type& params, double factor);

}  // namespace eqpx
