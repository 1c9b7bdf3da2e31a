#include "numeric/color_steps.h"

#include <array>

#include "numeric/luv.h"

namespace numeric {
namespace {

// Converts each pixel once while a pair of neighbouring rows moves down the image.
class LuvRows {
 public:
  explicit LuvRows(const PixelRows& image) : image_(image) {
    for (std::vector<Pixel>& row : rows_) row.resize(image.width);
  }

  const Luv& at(int x, int y) {
    Pixel& pixel = rows_[y % 2][x];
    if (pixel.row != y) {
      const uint8_t* bytes = image_.rows[y] + x * image_.channels;
      pixel = {luv_from_rgb(bytes[2], bytes[1], bytes[0]), y};
    }
    return pixel.color;
  }

 private:
  struct Pixel {
    Luv color;
    int row = -1;
  };

  const PixelRows& image_;
  std::array<std::vector<Pixel>, 2> rows_;
};

}  // namespace

StepRange measure_color_steps(const PixelRows& image, const CorridorRows& corridor, Side side,
                              std::span<double> steps) {
  const int dx = is_vertical(side) ? -inward(side) : 0;
  const int dy = is_vertical(side) ? 0 : -inward(side);
  LuvRows colors(image);
  StepRange range;
  for (int y = 1; y < image.height() - 1; ++y) {
    const Interval columns = corridor.columns(y, image.width);
    const std::span<double> row = steps.subspan(static_cast<size_t>(y) * image.width, image.width);
    for (int x = columns.first + 1; x < columns.last; ++x) {
      row[x] = luv_distance(colors.at(x, y), colors.at(x + dx, y + dy));
      range.include(row[x]);
    }
  }
  return range;
}

}  // namespace numeric
