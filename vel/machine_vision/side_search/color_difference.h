// Colour differences in CIE L*u*v*, and the edge image that they give for one side of a document.
#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "numeric/color_steps.h"
#include "numeric/luv.h"
#include "vel/machine_vision/side_search/corridor.h"

namespace tavex::vel::machine_vision {

using numeric::Luv;
using numeric::luv_color_diff_rgb;

struct RgbColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// Of the plain channels.
inline Luv CIELuv_Color_Space(RgbColor color) {
  return numeric::luv_from_rgb(color.red, color.green, color.blue);
}
inline double CieLuv_Color_Diff(const Luv& first, const Luv& second) {
  return luv_distance(first, second);
}

// The squared distance, leaving lightness aside.
double cieluv_hue_diff(const Luv& first, const Luv& second);
double cieluv_hue_diff_rgb(RgbColor first, RgbColor second);

// Of the squared channels, which come closer to light than the plain ones.
struct LightColor {
  Luv luv;
  int brightness = 0;  // 0 to 2540.
};

LightColor get_cieluv_values(RgbColor color);

// The conversion is cheap enough to need no table: this builds none, and the other converts.
inline void build_cieluv_lut() {}
inline LightColor get_cieluv_values_lut(RgbColor color) { return get_cieluv_values(color); }

// The Luv distance, grown by the difference in brightness.
double luv_color_diff(const LightColor& first, const LightColor& second);
double color_diff_rgb_luv(RgbColor color, const LightColor& reference);

// Whether a blue-green-red pixel is farther than `threshold` from `reference`, and farther from it
// than `factor` times its distance from `other`.
bool is_closer_color_cieluv(const uint8_t* pixel, const uint8_t* other, const LightColor& reference,
                            double factor, double threshold);

struct SideDifferences {
  std::vector<double> differences;  // Row by row: to each pixel's neighbour beyond the side.
  numeric::StepRange range;

  // White where the corridor is quiet: where the difference, scaled from 255 for the least to 0 for
  // the greatest, reaches the threshold. Black elsewhere, and everywhere if there is no contrast.
  cv::Mat edges;
};

// Empty unless `image` has blue, green and red bytes.
std::optional<SideDifferences> create_luv_diff_images(Side side, const CorridorRows& corridor,
                                                      const cv::Mat& image, int threshold);

}  // namespace tavex::vel::machine_vision
