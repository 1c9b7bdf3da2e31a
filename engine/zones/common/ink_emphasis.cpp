/*
 * Turns a colour image into gray with channel weights, and in a second output also shifts each
 * pixel by how well its colour fits the chosen ink. The mode and the weights are chosen first,
 * from median colour differences, and then passed to the conversion for every pixel. A matching
 * pixel gets a negative shift, which darkens it, and a foreign colour a positive one. Pixels are
 * read as blue, green, red.
 */
#include "engine/zones/common/ink_emphasis.h"

#include <algorithm>
#include <cstdlib>

namespace eqpx {
namespace {

constexpr int kInkDifference = 21;  // A median difference from which the ink has that colour.
constexpr int kNeutralSpread = 20;
constexpr int kColouredSpread = 24;

int adjustment(int mode, int red, int green, int blue, int gray) {
  const int rg = std::abs(red - green), rb = std::abs(red - blue), gb = std::abs(green - blue);
  switch (mode) {
    case static_cast<int>(InkMode::kNeutral):
      // Differences of 5, 8 and 3 give -12, which is 20 less the largest. From 20 to 24 nothing
      // moves, and a largest difference of 30 gives +6.
      if (rg < kNeutralSpread && rb < kNeutralSpread && gb < kNeutralSpread) {
        return -std::min({kNeutralSpread - rg, kNeutralSpread - rb, kNeutralSpread - gb});
      }
      return std::max(
          {std::max(rg - kColouredSpread, 0), rb - kColouredSpread, gb - kColouredSpread});
    case static_cast<int>(InkMode::kBlue):
      // Blue 120, green 100 and red 90 give -16, the smaller lead of 20 less 4. The 4 makes the
      // shift start at 1 when the lead reaches 5.
      if (blue - green >= 5 && blue - red >= 5) return -(std::min(blue - green, blue - red) - 4);
      return (green - blue > 4 ? green - blue - 4 : 0) + (red - blue >= 5 ? red - blue - 4 : 0);
    case static_cast<int>(InkMode::kRed):
      if (red - green >= 5 && red - blue >= 5) {
        // Red ink is darkened by at most half its gray value before the percentage is applied.
        return -std::min({red - green - 4, red - blue - 4, gray / 2});
      }
      return (green - red > 4 ? green - red - 4 : 0) + (blue - red >= 5 ? blue - red - 4 : 0);
    default:
      return 0;
  }
}

}  // namespace

ink_emphasis_type choose_ink_emphasis(int rg, int rb, int gb, int percent) {
  ink_emphasis_type params{.delta_rg = rg, .delta_rb = rb, .delta_gb = gb, .percent = percent};
  const auto set_weights = [&](int red, int green, int blue) {
    // Inconsistent medians could give a weight below 1, and a sum of 0.
    params.weight_r = std::max(red, 1);
    params.weight_g = std::max(green, 1);
    params.weight_b = std::max(blue, 1);
  };
  // Medians of 40 for red - green and 50 for red - blue give red mode as long as green and blue
  // differ by at most 25; otherwise the mode is neutral with the same weights.
  if (rb >= kInkDifference && rg >= kInkDifference) {
    params.mode = std::abs(gb) <= std::max(rg, rb) / 2 ? static_cast<int>(InkMode::kRed)
                                                       : static_cast<int>(InkMode::kNeutral);
    // The strongest channel of the ink weighs least, which darkens the ink. With weights 1, 41 and
    // 51, red 200, green 160 and blue 150 become 154, where a plain mean would be 170.
    set_weights(1, rg + 1, rb + 1);
  } else if (rb <= -kInkDifference && gb <= -kInkDifference &&
             std::abs(rg) <= std::max(-rb, -gb) / 2) {
    params.mode = static_cast<int>(InkMode::kBlue);
    set_weights(1 - rb, 1 - gb, 1);
  } else {
    params.mode = static_cast<int>(InkMode::kNeutral);
    // Finds the channel with the highest median: blue if neither difference to it is positive,
    // else red or green. That channel gets weight 1, the others 1 more than their distance below
    // it.
    if (rb > 0 || gb > 0) {
      if (rg > 0 || gb < 0) {
        set_weights(1, rg + 1, rb + 1);
      } else {
        set_weights(1 - rg, 1, gb + 1);
      }
    } else {
      set_weights(1 - rb, 1 - gb, 1);
    }
  }
  return params;
}

Status convert_to_gray_with_ink_emphasis(Image* plain, Image* emphasised, ImageView image,
                                         const ink_emphasis_type& params) {
  if (!plain && !emphasised) return return_error(Status::kImageProcessing);
  const ImageFormat format = image.format().as_gray();
  if (plain) EQPX_TRY(image_create(*plain, format));
  if (emphasised) EQPX_TRY(image_create(*emphasised, format));
  // Used as a divisor below, so the weights must not add up to 0.
  const int sum = params.weight_r + params.weight_g + params.weight_b;
  const int step = image.channels();
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* pixel = image.row(y);
    uint8_t* plain_row = plain ? plain->row(y) : nullptr;
    uint8_t* emphasised_row = emphasised ? emphasised->row(y) : nullptr;
    for (int x = 0; x < image.width(); ++x, pixel += step) {
      const int blue = pixel[0], green = pixel[1], red = pixel[2];
      const int gray =
          (params.weight_r * red + params.weight_g * green + params.weight_b * blue) / sum;
      if (plain_row) plain_row[x] = static_cast<uint8_t>(gray);
      if (emphasised_row) {
        // The percentage scales the shift only: -16 at 50 percent moves the pixel by -8.
        const int moved =
            gray + adjustment(params.mode, red, green, blue, gray) * params.percent / 100;
        emphasised_row[x] = static_cast<uint8_t>(std::clamp(moved, 0, 255));
      }
    }
  }
  return Status::kOk;
}

}  // namespace eqpx
