// Decides which pixels belong to the lines that were found.
#pragma once

#include "engine/core/bits.h"
#include "engine/records/settings/text_settings.h"
#include "engine/text/graphic_lines/ruled_lines.h"

namespace eqpx::graphiclines {

// A 1-bit image of the page's size, white on line pixels, as the lines of one direction see it.
class LineMask {
 public:
  LineMask(MutableImageView image, Axis direction)
      : image_(image), transposed_(direction == Axis::kVertical) {}

  bool has(int x, int y) const {
    return transposed_ ? is_white(image_.row(x), y) : is_white(image_.row(y), x);
  }
  void set(int x, int y, bool on_line = true) const {
    transposed_ ? set_pixel(image_.row(x), y, on_line) : set_pixel(image_.row(y), x, on_line);
  }
  void fill(const Rect& box) const {
    bitonal_fill_rect(image_, transposed_ ? box.transposed() : box, true);
  }

 private:
  MutableImageView image_;
  bool transposed_;
};

void draw_kept_lines(const RuledLines& lines, LineMask mask);

// Adds the ragged ink along every line, kept or not, that ends less than `fringe` rows from it.
void add_line_fringe(const RuledLines& lines, int fringe, LineMask mask);

// Takes out the pixels over which a stroke runs from one side of a kept line to the other.
void stitch_crossings(const RuledLines& lines, LineMask mask);

}  // namespace eqpx::graphiclines
