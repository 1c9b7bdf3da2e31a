/*
 * Measures uniform strips along an image's borders and takes them out of sight without moving
 * pixels to other memory. Detection views each chosen border through lines counted inward, so one
 * search serves every side. Removal turns the bands past the last row and column and shrinks the
 * recorded size; restoring undoes both in reverse order and needs the same widths.
 */
#include "engine/pagedetect/frame/scanner_bands.h"

#include <cstdlib>

#include "engine/pagedetect/side_frame.h"

namespace eqpx::pagedetect {
namespace {

constexpr int kRepeatedSearch = 1000;
constexpr int kUnexaminedLines = 16;  // At the far border.

// Added to a band for the blurred lines next to it.
constexpr PerSide<int> kBandMargin = {2, 2, 2, 8};

// An image's first channel, as seen from one border; the far borders see it turned half round.
struct BorderView {
  ImageView image;
  Side side;

  int length() const { return image.extent(axis_of(side)); }
  int depth() const { return image.extent(axis_across(side)); }

  int level(int position, int line) const {
    const Point p = point_at<Point>(side, position, line);
    return is_near(side) ? *image.pixel(p.x, p.y)
                         : *image.pixel(image.width() - 1 - p.x, image.height() - 1 - p.y);
  }

  bool deviates(int line, int reference, int tolerance) const {
    for (int position = 0; position < length(); ++position) {
      if (std::abs(level(position, line) - reference) > tolerance) return true;
    }
    return false;
  }
};

// Returns 0 if the first line already deviates, or if the first uniform run reaches the limit,
// since a blank image has no band to tell from its page. The margin is at most 8 and the limit
// lies 16 short of the depth, so the width stays inside the image.
int band_width(const BorderView& border, int reference_position, int tolerance, bool repeat) {
  const int limit = border.depth() - kUnexaminedLines;
  int width = 0;
  while (width < limit) {
    const int reference = border.level(reference_position, width);
    int line = width;
    while (line < limit && !border.deviates(line, reference, tolerance)) ++line;
    if (line == limit || line == (border.side == Side::kBottom ? width : 0)) break;
    width = line + kBandMargin[border.side];
    if (!repeat) break;
  }
  return width;
}

Rgb color_at(ImageView image, int x, int y) {
  const uint8_t* pixel = image.pixel(x, y);
  return image.is_color() ? Rgb{pixel[2], pixel[1], pixel[0]} : Rgb::gray(pixel[0]);
}

// Rotates the rows of the image up, and the bytes of each to the left.
void rotate_pixels(const eqpx_image_type& image, int rows, int bytes) {
  std::rotate(image.rows, image.rows + rows, image.rows + image.height);
  for (uint8_t* row : std::span(image.rows, image.height)) {
    std::rotate(row, row + bytes, row + image.stride);
  }
}

void grow(Image& image, int columns, int rows) {
  eqpx_image_type record = image.release();
  record.width += columns;
  record.height += rows;
  image = Image::adopt(record);
}

}  // namespace

scanner_bands_type detect_scanner_bands(ImageView image, const PerSide<bool>& search,
                                        int tolerance) {
  scanner_bands_type bands;
  PerSide<int>& width = bands.width;
  for (Side side : kAllSides) {
    if (!search[side]) continue;
    // Top and bottom take their reference level just beyond the side band found so far; seen from
    // the bottom, positions count from the right.
    const int beside_band = is_vertical(side) ? 0 : is_near(side) ? width.left : width.right;
    width[side] = band_width({image, side}, beside_band, tolerance % kRepeatedSearch,
                             tolerance >= kRepeatedSearch);
  }
  bands.found_bands = width != PerSide<int>{};
  if (width.left > 0 || width.top > 0) {
    bands.color = color_at(image, 0, 0);
  } else if (bands.found_bands) {
    bands.color = color_at(image, image.width() - 1, image.height() - 1);
  }
  return bands;
}

void remove_scanner_bands(const scanner_bands_type& bands, Image& image) {
  const PerSide<int>& width = bands.width;
  image.own_pixels();  // The rows and their bytes are turned where they lie.
  // With 100 rows, 10 of them on top and 5 at the bottom, the top band lands at rows 90 to 99 and
  // the height becomes 85. The turn needs the full height, so it comes before the shrinking.
  rotate_pixels(image.record(), width.top, width.left * image.channels());
  grow(image, -width.left - width.right, -width.top - width.bottom);
}

void restore_scanner_bands(const scanner_bands_type& bands, Image& image) {
  const PerSide<int>& width = bands.width;
  image.own_pixels();
  grow(image, width.left + width.right, width.top + width.bottom);
  // Turning 10 and then 90 of 100 rows completes the circle. A band of zero turns by the whole
  // length, which changes nothing.
  rotate_pixels(image.record(), image.height() - width.top,
                image.stride() - width.left * image.channels());
}

}  // namespace eqpx::pagedetect
