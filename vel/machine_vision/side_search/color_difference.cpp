/*
 * Converts colours to Luv, from plain or squared channels, and measures how far apart they are,
 * with a distance that grows with the step in brightness. The edge image takes another path: the
 * colour steps inside a corridor are measured first, and their range then turns each one into a
 * level that is compared with the threshold.
 */
#include "vel/machine_vision/side_search/color_difference.h"

#include "vel/machine_vision/side_search/pixel_rows.h"

namespace tavex::vel::machine_vision {
namespace {

// The greatest brightness: 255 squared and shifted is 254, and the weights 2, 7 and 1 add up to
// 10. The scale lies 10 above it, so the divisor never reaches 0.
constexpr int kMostBrightness = 2540;
constexpr double kBrightnessScale = 2550;

RgbColor color_of(const uint8_t* pixel) { return {pixel[2], pixel[1], pixel[0]}; }

}  // namespace

double cieluv_hue_diff(const Luv& first, const Luv& second) {
  // Stays squared, so a limit must be squared too: steps of 3 and 4 give 25, not 5.
  return numeric::square(first.u - second.u) + numeric::square(first.v - second.v);
}

double cieluv_hue_diff_rgb(RgbColor first, RgbColor second) {
  return cieluv_hue_diff(CIELuv_Color_Space(first), CIELuv_Color_Space(second));
}

LightColor get_cieluv_values(RgbColor color) {
  // Computed as int, since the square does not fit a byte: 128 becomes 16384 >> 8 = 64.
  const auto light = [](int channel) { return channel * channel >> 8; };
  const int red = light(color.red);
  const int green = light(color.green);
  const int blue = light(color.blue);
  return {numeric::luv_from_rgb(red, green, blue), 2 * red + 7 * green + blue};
}

double luv_color_diff(const LightColor& first, const LightColor& second) {
  const double distance = CieLuv_Color_Diff(first.luv, second.luv);
  const int step = std::abs(first.brightness - second.brightness);
  // A step of 1275 doubles the distance, and the full 2540 multiplies it by 255.
  return step <= kMostBrightness ? distance * kBrightnessScale / (kBrightnessScale - step)
                                 : distance;
}

double color_diff_rgb_luv(RgbColor color, const LightColor& reference) {
  return luv_color_diff(get_cieluv_values(color), reference);
}

bool is_closer_color_cieluv(const uint8_t* pixel, const uint8_t* other, const LightColor& reference,
                            double factor, double threshold) {
  const LightColor own = get_cieluv_values(color_of(pixel));
  // With a factor of 2 and a distance of 30 from the reference, a neighbour 14 away passes (28 <
  // 30) and one 15 away does not. The neighbour is converted only once the threshold is exceeded.
  const double from_reference = luv_color_diff(own, reference);
  return from_reference > threshold &&
         color_diff_rgb_luv(color_of(other), own) * factor < from_reference;
}

std::optional<SideDifferences> create_luv_diff_images(Side side, const CorridorRows& corridor,
                                                      const cv::Mat& image, int threshold) {
  if (image.dims != 2 || image.depth() != CV_8U || image.channels() < 3) return std::nullopt;
  SideDifferences result = {.differences = std::vector<double>(image.total()),
                            .edges = cv::Mat::zeros(image.size(), CV_8UC1)};
  result.range = measure_color_steps(MatrixRows(image).view(), corridor, side, result.differences);
  // The measured differences are still returned, with an edge image that is black throughout.
  if (!result.range.has_contrast()) return result;

  for (int y = 0; y < image.rows; ++y) {
    const numeric::Interval columns = corridor.columns(y, image.cols);
    // Widened before the multiplication, so that the offset of a row in a very large image does
    // not overflow int.
    const double* differences = result.differences.data() + static_cast<size_t>(y) * image.cols;
    uint8_t* row = result.edges.ptr(y);
    // Both ends are included, and an inverted interval leaves the row black.
    for (int x = columns.first; x <= columns.last; ++x) {
      row[x] = result.range.level_of(differences[x]) >= threshold ? UINT8_MAX : 0;
    }
  }
  return result;
}

}  // namespace tavex::vel::machine_vision
