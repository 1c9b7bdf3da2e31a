// The calls that only find a page's corners: quickly in a camera frame, or robustly in a
// photograph.
#include <cstdio>

#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/api/host_image.h"
#include "engine/api/process/scaled_page.h"
#include "engine/core/text.h"
#include "engine/core/timers.h"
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

// The preview's three stages are timed, and each one's line is printed on standard output as it
// ends, for a host that tunes its frame rate by them. A stage that fails prints nothing. Each call
// times its stages with timers of its own, labelled with the engine's slots, so that previews on
// other threads neither reset nor restart them: each line is of the call that prints it.
class StageTimer {
 public:
  explicit StageTimer(int slot) : slot_(slot) { timer_.start(); }

  void end() {
    timer_.stop();
    std::fputs(timer_.report(slot_).c_str(), stdout);
  }

 private:
  int slot_;
  Timer timer_;
};

struct PreviewFrame {
  ImageView frame;
  DpiLimits limits;
  int factor = 1;  // 2, 3 or 4 reduces the frame; 1 leaves it as it is.
  Image work;      // What page detection sees, which it may change.
};

// The first stage. At factor 1 the frame is only copied, in the second stage: it is checked
// against the host's limits first, as the reduced frame is, and a copy would read rows that the
// check may refuse.
Status reduce_frame(PreviewFrame& preview) {
  EQPX_TRY(check_host_pixels(preview.frame.record()));
  if (preview.factor == 1) return Status::kOk;
  EQPX_TRY(check_host_image(preview.frame.record()));
  return reduce_image(preview.frame, preview.factor, preview.work);
}

// The second stage; the outline in `found` is in pixels of the work image.
Status find_page(PreviewFrame& preview, page_detect_result_type& found) {
  if (preview.factor == 1) {
    EQPX_TRY(image_check_params(preview.limits, preview.frame));
    EQPX_TRY(check_host_image(preview.frame.record()));
    EQPX_TRY(reduce_image(preview.frame, 1, preview.work));  // The host's pixels stay as they are.
  } else {
    EQPX_TRY(image_check_params(preview.limits, preview.work));
  }
  const page_detect_settings_type settings = fast_preview_settings(preview.frame.bits());
  const PageRequest sides[] = {{preview.work, settings, found}};
  return detect_page(sides);
}

// The third stage: the frame with the page that was found in the work image drawn on it.
Image draw_page(const PreviewFrame& preview, page_detect_result_type found) {
  scale_tetragon(found.tetragon_crop, preview.factor, preview.factor);
  scale_tetragon(found.tetragon_lms, preview.factor, preview.factor);
  scale_tetragon_sides(found.sides, preview.factor);
  Image drawn = image_create_copy(preview.frame);
  image_draw_page_result(drawn, found, {.curved = found.rect_dev_detected});
  return drawn;
}

}  // namespace

int EQPX_FastCameraPreview(eqpx_preview_params_type params, int reduction, eqpx_image_type* preview,
                           tetragon_type* corners, eqpx_image_type frame) {
  return guarded([&] {
    StageTimer reducing(kPreviewReduceTimerSlot);
    if (preview) image_init(*preview);
    EQPX_TRY(required(corners));
    PreviewFrame work = {
        .frame = ImageView(frame),
        .limits = {.min_valid_dpi = params.min_dpi,
                   .max_valid_dpi = params.max_dpi,
                   .stop_on_invalid_dpi = params.check_dpi == 1},
        .factor = reduction >= 2 && reduction <= 4 ? reduction : 1,
    };
    EQPX_TRY(reduce_frame(work));
    reducing.end();

    StageTimer finding(kPreviewDetectTimerSlot);
    page_detect_result_type found;
    EQPX_TRY(find_page(work, found));
    *corners = found.tetragon_crop;
    scale_tetragon(*corners, work.factor, work.factor);
    finding.end();

    if (preview) {
      StageTimer drawing(kPreviewDrawTimerSlot);
      *preview = draw_page(work, found).release();
      drawing.end();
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
