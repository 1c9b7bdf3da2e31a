// The calls that only find a page's corners: quickly in a camera frame, or robustly in a
// photograph.
#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/api/host_image.h"
#include "engine/api/process/scaled_page.h"
#include "engine/core/text.h"
#include "engine/imaging/geometry/page_overlay.h"
#include "engine/imaging/geometry/side_transforms.h"
#include "engine/imaging/scale/fixed_ratio.h"
#include "engine/pagedetect/pagedetect.h"

using namespace eqpx;

namespace {

page_detect_settings_type fast_preview_settings(int bits) {
  page_detect_settings_type settings = init_preview_page_detect_settings(kPhoneCameraDevice, bits);
  settings.do_preview = true;
  settings.do_blur_check = settings.do_illumination_check = settings.correct_illumination = false;
  settings.remove_shadows = settings.estimate_dpi = false;
  return settings;
}

// The outline in `found` is in pixels of the frame.
Status find_page_in_frame(ImageView frame, const eqpx_preview_params_type& params, int reduction,
                          page_detect_result_type& found) {
  const DpiLimits limits = {.min_valid_dpi = params.min_dpi,
                            .max_valid_dpi = params.max_dpi,
                            .stop_on_invalid_dpi = params.check_dpi == 1};
  EQPX_TRY(check_host_pixels(frame.record()));
  const int factor = reduction >= 2 && reduction <= 4 ? reduction : 1;
  if (factor == 1) EQPX_TRY(image_check_params(limits, frame));
  EQPX_TRY(check_host_image(frame.record()));
  Image reduced;
  EQPX_TRY(reduce_image(frame, factor, reduced));
  EQPX_TRY(image_check_params(limits, reduced));

  const page_detect_settings_type settings = fast_preview_settings(frame.bits());
  const PageRequest sides[] = {{reduced, settings, found}};
  EQPX_TRY(detect_page(sides));
  scale_tetragon(found.tetragon_crop, factor, factor);
  scale_tetragon(found.tetragon_lms, factor, factor);
  scale_tetragon_sides(found.sides, factor);
  return Status::kOk;
}

}  // namespace

int EQPX_FastCameraPreview(eqpx_preview_params_type params, int reduction, eqpx_image_type* preview,
                           tetragon_type* corners, eqpx_image_type frame) {
  return guarded([&] {
    if (preview) image_init(*preview);
    EQPX_TRY(required(corners));
    page_detect_result_type found;
    EQPX_TRY(find_page_in_frame(ImageView(frame), params, reduction, found));
    *corners = found.tetragon_crop;
    if (preview) {
      Image drawn = image_create_copy(ImageView(frame));
      image_draw_page_result(drawn, found, {.curved = found.rect_dev_detected});
      *preview = drawn.release();
    }
    return Status::kOk;
  });
}

int EQPX_DetectScaledPage(eqpx_scaled_page_params_type params, char* token,
                          eqpx_page_aspect_type aspect, eqpx_image_type image) {
  return guarded_when_started([&] {
    EQPX_TRY(required(token));
    EQPX_TRY(check_host_image(image));
    tetragon_type corners;
    EQPX_TRY(detect_scaled_page(ImageView(image), params, aspect.ratio, corners));

    String text = "_ExternalCornersFront_";
    for (const auto corner : kCorners) {
      append_format(text, "%10.4f,%10.4f,", (corners.*corner).x, (corners.*corner).y);
    }
    text.pop_back();
    std::fill_n(token, EQPX_CORNERS_TOKEN_SIZE, '\0');
    copy_text({token, EQPX_CORNERS_TOKEN_SIZE}, text);
    return Status::kOk;
  });
}
