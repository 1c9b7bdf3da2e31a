// Brings a finished page of any depth to its target size or resolution.
#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/final_image_settings.h"

namespace eqpx {

struct ScaleFactors {
  double x = 1;
  double y = 1;
};

// One target side alone keeps the proportions. The target resolution sets the factor only if no
// side does. Targets that make no sense, such as a negative side, give an empty `result` and kOk.
Status scale_to_final_dpi(ImageView source, const final_scale_params& target, Image& result,
                          ScaleFactors& applied);

// Resize by dropping or repeating whole rows and columns; the first and last are kept, and so are
// the resolutions. kBadWidthHeight for a new length of 24 or less.
Status resize_by_sampling(ImageView source, int width, int height, Image& result);
Status sample_rows(ImageView source, int height, Image& result);
Status sample_columns(ImageView source, int width, Image& result);

}  // namespace eqpx
