// The exported calls that read a cheque's code line and a machine-readable zone.
#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/api/host_image.h"
#include "engine/codeline/cheque/find_check_info.h"
#include "engine/codeline/mrz/find_mrz_info.h"

using namespace eqpx;

int EQPX_GetCheckInfo(check_info_type* info, eqpx_image_type image) {
  return guarded_when_started([&] {
    EQPX_TRY(required(info));
    EQPX_TRY(check_host_image(image));
    check_settings_typeQPX settings = init_check_settings();
    settings.check_micr_transit_validation_type = info->transit_validation_type;
    tetragon_sides_type sides;
    return find_check_info(ImageView(image), settings, *info, sides);
  });
}

int EQPX_GetMRZInfo(mrz_info_type* info, eqpx_image_type image) {
  return guarded_when_started([&] {
    EQPX_TRY(required(info));
    EQPX_TRY(check_host_image(image));
    tetragon_sides_type sides;
    return find_mrz_info(ImageView(image), init_mrz_settings(), *info, sides);
  });
}
