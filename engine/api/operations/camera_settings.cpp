#include "engine/api/operations/camera_settings.h"

#include <utility>

namespace eqpx {
namespace {

constexpr std::pair<std::string_view, int> kCameraDefaults[] = {
    {"CHealth.Enable", 0},
    {"CSkewDetect.do_rectangularization_detection.Bool", 1},
    {"CSkewDetect.do_rectangularization.Bool", 1},
    {"CSkewDetect.try_parabolic_fit.Bool", 1},
    {"CSkewDetect.Local_Bkg_Search.Bool", 1},
    {"CSkewDetect.double_bkg_check", 1},
    {"CSkewDetect.choose_bkg_check", 1},
    {"CSkewDetect.dist_bkg_check", 32},
    {"CSkewDetect.keep_filler_if_no_crop.Bool", 0},
    {"CSkewDetect.color_stats_error_sum_thr_black_bkg", 36},
    {"CSkewDetect.color_stats_error_sum_thr_white_bkg", 18},
    {"CSkewDetect.step_white_bkg", 8},
    {"CSkewDetect.step_black_bkg", 16},
    {"CSkewDetect.min_num_edge_neighbors_black_bkg", 2},
    {"CSkewDetect.preserve_page_corners_black.Bool", 1},
    {"CSkewDetect.correct_top", 0},
    {"CSkewDetect.correct_left", 0},
    {"CSkewDetect.correct_width", 0},
    {"CSkewDetect.correct_height", 0},
    {"CSkewDetect.look_for_streaks", 0},
    {"CSkewDetect.offsets.left", 0},
    {"CSkewDetect.offsets.right", 0},
    {"CSkewDetect.offsets.top", 0},
    {"CSkewDetect.offsets.bottom", 0},
    {"CSkewDetect.min_ok_skew_confidence", -1},
    {"CSkewDetect.min_ok_crop_confidence", -1},
    {"CSkewDetect.min_ok_crop_confidence_top", -1},
    {"CSkewDetect.min_ok_crop_confidence_bottom", -1},
    {"CSkewDetect.min_ok_crop_confidence_left", -1},
    {"CSkewDetect.min_ok_crop_confidence_right", -1},
    {"CSkewDetect.correct_illumination.Bool", 1},
    {"CSkewDetect.Remove_Shadows", 1},
    {"CSkewDetect.Shadow_Dist", 100},
    {"CSkewDetect.Shadow_Step", 3},
    {"CSkewDetect.Shadow_Dark_Jump_Thr", 24},
    {"EdgeCleanup.enable", 1},
    {"intelligent_contrast_enabled", 1},
    {"intelligent_brightness_enabled", 1},
    {"CBinarize.Do_Adv_Clarity.Bool", 1},
    {"CBinarize.Contrast_Slider_Pos.Int", 2},
    {"CBinarize.Cleanup_Slider_Pos.Int", 2},
    {"CSkewDetect.estimate_dpi.Bool", 1},
    {"CSkewDetect.thr_crop_crop", 3},
};

using TokenAndKey = std::pair<std::string_view, std::string_view>;

constexpr TokenAndKey kWordTokens[] = {
    {"_DeviceMake_", "CSkewDetect.Device_Manufacturer.String"},
    {"_DeviceModel_", "CSkewDetect.Device_Model.String"},
};

// These hold doubles, whatever their suffix says.
constexpr TokenAndKey kNumberTokens[] = {
    {"_CameraFocalLength_", "CSkewDetect.Focal_Length.Int"},
    {"_CameraPitch_", "CSkewDetect.Camera_Pitch.Int"},
    {"_CameraRoll_", "CSkewDetect.Camera_Roll.Int"},
    {"_CameraSensorWidth_", "CSkewDetect.Sensor_Width.Int"},
    {"_CameraSensorHeight_", "CSkewDetect.Sensor_Height.Int"},
};

}  // namespace

void apply_camera_settings(TokenContext& context) {
  for (const auto& [key, value] : kCameraDefaults) context.set(key, value);
  for (const auto& [token, key] : kWordTokens) {
    const std::string_view word = cut_at_pattern(context.value_of(token).value_or(""), "_");
    if (!word.empty())
      context.store.set_string(Bag::kDefaults, key, word.substr(0, kMaxWordLength));
  }
  for (const auto& [token, key] : kNumberTokens) {
    std::string_view value = context.value_of(token).value_or("");
    double number = 0;
    if (scan_finite(value, number) && number > 0) {
      context.store.set_double(Bag::kDefaults, key, number);
    }
  }
}

}  // namespace eqpx
