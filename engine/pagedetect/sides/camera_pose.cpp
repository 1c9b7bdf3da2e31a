/*
 * Searches for the camera tilt under which a photographed page becomes a rectangle, then derives
 * the page's true proportions from it. estimate_pitch_roll_focal_dist converts the page from
 * pixels to millimetres on the sensor, and find_pose runs a descent that scores each pose by the
 * corner angles reproject_tetragon gives. The page flattened with the best pose supplies the
 * aspect and the target tetragon.
 */
#include "engine/pagedetect/sides/camera_pose.h"

#include <cmath>

namespace eqpx::pagedetect {
namespace {

// Only sets the size of the flattened page. Corner angles and aspect do not depend on it, and
// perimeter_scale takes it out again.
constexpr double kPlaneDistanceMm = 300;
constexpr double kUsualFocalLengthMm = 4.1;

// How far one descent may move from its start. The focal length stays above zero.
constexpr CameraPose kReachAtFixedFocus = {.pitch = 45, .roll = 80, .focal_length = 0};
// From the usual 4.1 mm the focal length can thus go from about 0.1 to 8.1 mm.
constexpr CameraPose kReach = {.pitch = 45, .roll = 80, .focal_length = 3.9999999999999996};

constexpr std::array kParameters = {&CameraPose::pitch, &CameraPose::roll,
                                    &CameraPose::focal_length};

// In degrees; 0 for a rectangle.
double rectangularity_crit(const tetragon_type& t) {
  // Corners of 92, 88, 92 and 88 degrees give a sum of 16 and so a result of 4 / 4 = 1.
  double sum = 0;
  for (double angle : corner_angles(t)) sum += square(angle - 90);
  return std::sqrt(sum) / 4;
}

// Steepest descent with a step that shrinks whenever it overshoots.
CameraPose optimize_pitch_roll_focal(const tetragon_type& on_sensor, const CameraPose& start,
                                     const CameraPose& reach) {
  constexpr double kGoodEnoughDegrees = 0.01;
  constexpr double kProbe = 0.001;
  constexpr double kMinStep = 1e-5;
  constexpr int kMaxIterations = 10001;
  const auto error_at = [&](const CameraPose& pose) {
    return rectangularity_crit(reproject_tetragon(pose, on_sensor));
  };

  CameraPose best = start;
  double error = error_at(best);
  double step = 1;
  for (int i = 0; i < kMaxIterations && error > kGoodEnoughDegrees; ++i) {
    // Starts at zero, so a parameter without reach adds nothing to the steepness and stays where
    // it is.
    CameraPose rise;
    for (auto parameter : kParameters) {
      CameraPose probe = best;
      probe.*parameter += kProbe;
      if (reach.*parameter > 0) rise.*parameter = error_at(probe) - error;
    }
    const double steepness = std::hypot(rise.pitch, rise.roll, rise.focal_length);
    // Written as a negation so that a NaN ends the search too.
    if (!(steepness > 0)) break;

    CameraPose next;
    for (auto parameter : kParameters) {
      // Dividing by the steepness makes the whole move `step` long, however steep the error is.
      // The limits are counted from `start`, not from the best pose so far.
      next.*parameter =
          std::clamp(best.*parameter - step * rise.*parameter / steepness,
                     start.*parameter - reach.*parameter, start.*parameter + reach.*parameter);
    }
    // A pose is taken only if it is strictly better, so the error never rises. The step keeps its
    // size after a success.
    if (const double next_error = error_at(next); next_error < error) {
      best = next;
      error = next_error;
    } else if (step == kMinStep) {
      break;
    } else {
      // std::max lands on kMinStep exactly, which the comparison above relies on. From 1 it takes
      // 110 failures to get there, and the next one ends the search.
      step = std::max(step * 9 / 10, kMinStep);
    }
  }
  return best;
}

CameraPose find_pose(const tetragon_type& on_sensor, double focal_length) {
  if (focal_length == 0) {
    return optimize_pitch_roll_focal(on_sensor, {.focal_length = kUsualFocalLengthMm}, kReach);
  }
  const CameraPose rough =
      optimize_pitch_roll_focal(on_sensor, {.focal_length = focal_length}, kReachAtFixedFocus);
  // The second descent starts with the full step again and measures its reach from the rough pose,
  // so the pitch can end up to 90 degrees from zero.
  return optimize_pitch_roll_focal(on_sensor, rough, kReachAtFixedFocus);
}

}  // namespace

tetragon_type reproject_tetragon(const CameraPose& pose, const tetragon_type& on_sensor) {
  const RigidMotion roll = RigidMotion::from_degrees(pose.roll);
  const double pitch = radians(pose.pitch);
  const double height = kPlaneDistanceMm * std::cos(pitch);
  const double centre = kPlaneDistanceMm * std::sin(pitch);
  return map_corners(on_sensor, [&](double_point_type corner) {
    const double_point_type ray = transform_point(roll, corner);
    // Tilts the ray by the pitch and follows it to the plane. Without tilt and with a focal length
    // of 4, a y of 1.5 lands at 300 * 1.5 / 4 = 112.5, and x grows by the same factor of 75.
    // Subtracting `centre` keeps the sensor's centre at the origin.
    const double forward = height * std::tan(std::atan2(ray.y, pose.focal_length) + pitch);
    const double magnification = std::hypot(forward, height) / std::hypot(ray.y, pose.focal_length);
    return double_point_type{ray.x * magnification, forward - centre};
  });
}

void estimate_pitch_roll_focal_dist(int width, int height, const tetragon_type& page,
                                    const Camera& camera, rect_param_typeB& rect) {
  const bool portrait = width < height;
  tetragon_type on_sensor = page;
  tetragon_translate(on_sensor, -width / 2.0, -height / 2.0);
  // The camera's width is its longer side, so the two swap for a portrait image. On a sensor 6 mm
  // wide, the right edge of a 4000 pixel image lies at 2000 * 6 / 4000 = 3 mm.
  scale_tetragon(on_sensor, (portrait ? camera.sensor_height : camera.sensor_width) / width,
                 (portrait ? camera.sensor_width : camera.sensor_height) / height);

  const CameraPose pose = find_pose(on_sensor, camera.focal_length);
  const tetragon_type flat = reproject_tetragon(pose, on_sensor);
  const double flat_width = mean_width(flat);
  const double flat_height = mean_height(flat);
  rect.camera_pitch = pose.pitch;
  rect.camera_roll = pose.roll;
  rect.focal_length = pose.focal_length;
  rect.target_aspect = std::min(flat_width, flat_height) / std::max(flat_width, flat_height);
  // Brings the flat page back to its size in the image: mean sides of 1200 and 1600 pixels against
  // 200 and 150 give 2800 / 350 = 8.
  rect.perimeter_scale = (mean_width(page) + mean_height(page)) / (flat_width + flat_height);
  rect.top_side_angle =
      std::atan2(flat.top_right.y - flat.top_left.y, flat.top_right.x - flat.top_left.x);
  rect.target_tetragon = flat;
  scale_tetragon(rect.target_tetragon, rect.perimeter_scale, rect.perimeter_scale);

  // Without a sensor size nothing was learnt, which must not count against the page.
  rect.max_corner_deviation = flat_width > 0 ? determine_rect_90_error(flat) : 0;
}

}  // namespace eqpx::pagedetect
