/*
 * Completes a camera's focal length and sensor size in place from a constant table. The entry
 * point searches only when one of them is still 0 and a manufacturer is given, first by model name
 * and then by row number. The result decides whether pose estimation may stay on.
 */
#include "engine/records/settings/phone_cameras.h"

namespace eqpx {
namespace {

// In millimetres; 0 where not known.
struct PhoneCamera {
  std::string_view model;
  double focal_length;
  double sensor_width;
  double sensor_height;
};

// Order matters, because the first match wins: "iPhone 4" is also part of "iPhone 4S" and has to
// come before it.
constexpr PhoneCamera phone_camera_table[] = {
    {"iPhone 3GS", 3.85, 3.58, 2.69},    {"iPhone 4", 3.85, 4.54, 3.42},
    {"iPhone 4S", 4.28, 4.54, 3.42},     {"iPhone 5", 4.13, 4.54, 3.42},
    {"HTC One", 3.82, 4.8, 3.6},         {"HTC One X", 4.76, 4.54, 3.42},
    {"GT-N8000", 3.43, 3.93, 2.95},      {"Galaxy S II", 4.0, 4.54, 3.42},
    {"Galaxy S III", 3.7, 4.54, 3.42},   {"Galaxy S4 I9500", 4.2, 4.69, 3.53},
    {"Galaxy S4 Zoom", 0.0, 6.17, 4.55}, {"SCH-I510", 4.03, 0.0, 0.0},
    {"Lumia 920", 0.0, 4.8, 3.6},        {"Lumia 1020", 0.0, 8.8, 6.6},
    {"808 PureView", 0.0, 10.67, 8.0},   {"myTouch", 0.0, 4.54, 3.42},
};

// The first camera whose name contains `model`.
const PhoneCamera* find_camera(std::string_view model) {
  for (const PhoneCamera& camera : phone_camera_table) {
    // An empty string is found in every name, so without the test a missing model would get the
    // first row.
    if (!model.empty() && camera.model.find(model) != model.npos) return &camera;
  }
  return nullptr;
}

void look_up_optics(page_detect_settings_type& settings) {
  const int row = settings.sensor_defaults_index;
  if (const PhoneCamera* camera = find_camera(settings.device_model)) {
    // A 0 in the table leaves the value unknown: "Lumia 920" gains a sensor size but no focal
    // length.
    if (settings.focal_length == 0) settings.focal_length = camera->focal_length;
    if (settings.sensor_width == 0) settings.sensor_width = camera->sensor_width;
    if (settings.sensor_height == 0) settings.sensor_height = camera->sensor_height;
  } else if (settings.estimate_pitch_roll_focal_dist && row >= 0 &&
             row < count_of(phone_camera_table)) {
    settings.sensor_width = phone_camera_table[row].sensor_width;
    settings.sensor_height = phone_camera_table[row].sensor_height;
  }
}

}  // namespace

void complete_camera_optics(page_detect_settings_type& settings) {
  const auto sensor_known = [&] {
    return settings.sensor_width != 0 && settings.sensor_height != 0;
  };
  const bool complete = sensor_known() && settings.focal_length != 0;
  if (!complete && !settings.device_manufacturer.empty()) look_up_optics(settings);
  // Has to follow the lookup, which reads this switch and may supply the size. A missing focal
  // length alone does not clear it.
  if (!sensor_known()) settings.estimate_pitch_roll_focal_dist = false;
}

}  // namespace eqpx
