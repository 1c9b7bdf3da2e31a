/*
 * Turns each label byte into a pixel through a table of 256 colours built at compile time, written
 * in the order blue, green, red.
 */
#include "engine/api/services/label_image.h"

#include <array>

namespace eqpx {
namespace {

constexpr std::array<Rgb, 256> kLabelColors = [] {
  std::array<Rgb, 256> colors{};
  colors[2] = Rgb::gray(128);
  colors[3] = {0, 255, 255};
  colors[4] = {255, 0, 0};
  colors[8] = {0, 0, 255};
  colors[12] = {255, 0, 255};
  colors[16] = {0, 255, 0};
  colors[255] = Rgb::gray(kWhite);
  return colors;
}();

}  // namespace

Image render_label_image(ImageView labels) {
  Image image = make_image(labels.format().as_color(), kWhite);
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* row = labels.row(y);
    uint8_t* pixel = image.row(y);
    for (int x = 0; x < width; ++x, pixel += 3) {
      // The table has an entry for every value of a byte, so the index needs no check.
      const Rgb color = kLabelColors[row[x]];
      pixel[0] = color.blue, pixel[1] = color.green, pixel[2] = color.red;
    }
  }
  return image;
}

}  // namespace eqpx
