/*
 * Derives from the given settings a plan that fits one image, working on a copy so that the
 * caller's settings stay as they are. plan_search first bounds margin and offsets, then adapts the
 * error limits to the texture of the margins, samples the corners if the background is to be found
 * locally, and finally chooses the scan steps. The order matters: sampling relies on the bounded
 * margin, and the choice of steps may depend on the background colour that the corners give.
 */
#include "engine/pagedetect/search/search_plan.h"

#include <cstdlib>

#include "engine/pagedetect/background/error_limit.h"
#include "engine/pagedetect/edges/edge_points.h"
#include "engine/pagedetect/scan/band_variability.h"
#include "engine/pagedetect/side_frame.h"

namespace eqpx::pagedetect {
namespace {

using Settings = page_detect_settings_type;

// The image shows as much of the sensor as fits its shape.
void fit_sensor_to_image(ImageView image, Settings& settings) {
  // Short side over long side, so the image's orientation does not matter and sensor_width stands
  // for the long side. A 36 x 24 sensor with a 4000 x 3000 image has aspect 0.75; 24 is not above
  // 27, so the width shrinks to 32. With 1600 x 900 the height shrinks to 20.25 instead.
  const double aspect =
      1.0 * std::min(image.width(), image.height()) / std::max(image.width(), image.height());
  if (settings.sensor_height > settings.sensor_width * aspect) {
    settings.sensor_height = settings.sensor_width * aspect;
  } else {
    settings.sensor_width = settings.sensor_height / aspect;
  }
}

// Both measures start at 0 and only grow in roughest_margin, so neither is ever negative.
struct MarginTexture {
  int variability = 0;
  int median_difference = 0;
};

// The largest of each measure over the four sides and their channels.
MarginTexture roughest_margin(ImageView image, const Settings& settings) {
  const int margin = settings.phone_camera_margin;
  MarginTexture roughest;
  for (Side side : kAllSides) {
    const BandVariability band =
        settings.use_precrop_roi ? roi_band_variability(image, side, margin, settings.precrop_roi)
                                 : side_band_variability(image, side, margin);
    roughest.variability =
        std::max(roughest.variability,
                 band.largest([](const band_stats_type& stats) { return int{stats.variability}; }));
    roughest.median_difference = std::max(
        roughest.median_difference,
        band.largest([](const band_stats_type& stats) { return stats.median_difference(); }));
  }
  return roughest;
}

// Shifts both limits by how far the margin's median difference departs from the usual 5. A
// difference of 12 gives an excess of 7, hence +14 for black and +7 for white; from 21 on it stays
// at 16. A difference of 2 lowers white by 3 but leaves black unshifted.
void prorate_error_limits(int median_difference, Settings& settings) {
  constexpr int kUsualDifference = 5;
  constexpr int kMaxDifference = 21;
  // With the double check active nothing is shifted, yet both limits are still forced into the
  // configured range below.
  const int excess = settings.double_bkg_check != 0
                         ? 0
                         : std::min(median_difference, kMaxDifference) - kUsualDifference;
  // The upper bound is applied last, so it wins if the two bounds contradict each other.
  const auto raise = [&](int& limit, int by) {
    limit = std::min(
        std::max(truncate(1.0 * limit + by), settings.prorate_error_sum_thr_bkg_variability_min),
        settings.prorate_error_sum_thr_bkg_variability_max);
  };
  raise(settings.color_stats_error_sum_thr_black_bkg, 2 * std::max(excess, 0));
  raise(settings.color_stats_error_sum_thr_white_bkg, excess);
}

// A smooth background needs no double check, and a rough one without it needs wider limits.
void adapt_to_texture(ImageView image, Settings& settings) {
  const bool chooses_check = settings.double_bkg_check == 1 && settings.choose_bkg_check == 1;
  // Leaves before the margins are measured when neither decision needs them.
  if (!chooses_check && !settings.prorate_error_sum_thr_bkg_variability) return;
  const MarginTexture margin = roughest_margin(image, settings);
  // Must precede the prorating, which shifts the limits only if the double check is off. Switching
  // it off here thus lets the limits follow the texture in the same call.
  if (chooses_check && margin.variability < settings.double_bkg_check_variability_thr) {
    settings.double_bkg_check = 0;
  }
  if (settings.prorate_error_sum_thr_bkg_variability) {
    prorate_error_limits(margin.median_difference, settings);
  }
}

// Four distinct corners are covered: left and top both start at the top left one, and the bottom
// right one, where no sweep starts, serves only to judge the colour.
struct CornerModels {
  PerSide<BackgroundModel> sides;  // Each from the corner at which the side's sweep starts.
  BackgroundModel bottom_right;
};

CornerModels sample_corner_models(ImageView image, const Settings& settings) {
  const int margin = settings.phone_camera_margin;
  const auto& [tl, tr, bl, br] = settings.use_precrop_roi
                                     ? settings.precrop_roi.roi
                                     : corners_of(image.bounds().widened(-margin, -margin));
  // Rounds up for positions from 0 on: 12.3 becomes 13 and 12.0 stays 12. Near edges are rounded
  // up and far edges down, so that each sample lies on the inner side of the region's edge.
  const auto up = [](double position) { return truncate(position + 0.999999); };
  const auto sample = [&](int x, int y, Side side) {
    return sample_corner_background_stats(image, {x, y}, side);
  };
  return {{sample(up(tl.x), up(tl.y), Side::kLeft), sample(up(tr.x), truncate(tr.y), Side::kRight),
           sample(up(tl.x), up(tl.y), Side::kTop), sample(truncate(bl.x), up(bl.y), Side::kBottom)},
          sample(truncate(br.x), truncate(br.y), Side::kBottom)};
}

// Channels are in blue, green, red order, and differences to red get twice the tolerance. With a
// tolerance of 10, medians of 200, 195 and 185 differ by 5, 15 and 10 and count as light gray. A
// tolerance of 0 makes every corner count as coloured.
bool is_dark_or_colored(const BackgroundModel& model, int gray_tolerance) {
  constexpr int kDarkLevel = 64;
  const int blue = model[0].median;
  const int green = model[1].median;
  const int red = model[2].median;
  return std::abs(blue - green) >= gray_tolerance || std::abs(blue - red) >= 2 * gray_tolerance ||
         std::abs(green - red) >= 2 * gray_tolerance || std::max({blue, green, red}) < kDarkLevel;
}

Rgb color_of_corners(ImageView image, const CornerModels& models, int gray_tolerance) {
  int brightest = 0;
  bool all_dark = true;
  // The top model is left out because it comes from the same corner as the left one.
  for (const BackgroundModel& corner :
       {models.sides.left, models.sides.right, models.sides.bottom, models.bottom_right}) {
    brightest = std::max(brightest, corner[0].median);
    all_dark = all_dark && is_dark_or_colored(corner, gray_tolerance);
  }
  // A gray image takes the brightest corner's level. In colour, a single light and neutral corner
  // is enough for white; black needs all four to be dark or coloured.
  if (image.is_gray()) return Rgb::gray(clamp_to_byte(brightest));
  return Rgb::gray(all_dark ? kBlack : kWhite);
}

void choose_steps(Rgb background, SearchPlan& plan, edges_struct& edges) {
  constexpr int kMinCoarseStep = 32;
  constexpr int kCoarseningFactor = 4;
  const Settings& settings = plan.settings;
  const auto density = [&](bool white) {
    return choose_scan_density(white, plan.area.width(), plan.area.height(), settings);
  };
  // A decided white threshold settles the matter, and only an undecided one falls back on the
  // background's green channel. plan_search therefore sets the colour before it calls this.
  const int threshold = settings.thresholds_in_use().white;
  const bool white = threshold == kUndecidedBrightness ? background.green >= kUndecidedBrightness
                                                       : threshold > kUndecidedBrightness;
  const bool turns_further = settings.auto_deskew_content || settings.rotation_angle != 0;
  // Corners are worth keeping only if the page is turned again, and the setting is separate for
  // white and black backgrounds.
  plan.keeps_corners = turns_further && (white ? settings.preserve_page_corners_white
                                               : settings.preserve_page_corners_black);
  plan.min_neighbours = density(white).min_neighbours;
  plan.min_step = density(white).step;

  if (turns_further && !plan.keeps_corners) {
    // The edge points alone must then hold the corners, so the scan is dense from the start.
    plan.min_step = std::min(plan.min_step, density(!white).step);
  } else {
    // Starts coarse, at 32 or more, and leaves finer steps to later halving. The factor below
    // turns 32 into 128.
    edges.column_step = edges.row_step = std::max(settings.step_black_bkg, kMinCoarseStep);
  }
  plan.min_step = std::min(plan.min_step, kFarBeyondAnyImage);
  // Clamping comes before the multiplication, so a step of 0 or less ends as 4 and a huge one
  // stays bounded.
  for (int* step : {&edges.column_step, &edges.row_step}) {
    *step = std::clamp(*step, 1, kFarBeyondAnyImage) * kCoarseningFactor;
  }
}

}  // namespace

SearchPlan plan_search(ImageView image, const Settings& given, PageBackground& background,
                       edges_struct& edges) {
  const BackgroundModel& model = background.model;
  SearchPlan plan = {.settings = given,
                     .models = {model, model, model, model},
                     .area = given.use_precrop_roi ? given.precrop_roi.pixels : image.bounds()};
  Settings& settings = plan.settings;
  settings.phone_camera_margin = std::clamp(settings.phone_camera_margin, 0, kFarBeyondAnyImage);
  // In a local search the walks may not start nearer to the border than the margin, where the
  // corner models are sampled.
  const int least_offset = settings.local_bkg_search ? settings.phone_camera_margin : 0;
  for (Side side : kAllSides) {
    settings.offsets[side] = std::clamp(settings.offsets[side], least_offset, kFarBeyondAnyImage);
  }
  if (settings.estimate_pitch_roll_focal_dist) fit_sensor_to_image(image, settings);
  adapt_to_texture(image, settings);

  // Replaces the four copies of the global model; without a local search these and the given
  // colour stay in force.
  if (settings.local_bkg_search) {
    const CornerModels corners = sample_corner_models(image, settings);
    plan.models = corners.sides;
    background.color = color_of_corners(image, corners, settings.max_bkg_gray_diff);
  }
  choose_steps(background.color, plan, edges);
  return plan;
}

}  // namespace eqpx::pagedetect
