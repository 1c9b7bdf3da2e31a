// A white 1-bit sheet the size of one line, on which a character is drawn to be looked at without
// its neighbours. All coordinates are those of the page.
#pragma once

#include <span>

#include "engine/core/runs.h"
#include "engine/imaging/measure/shape.h"
#include "engine/text/network/char_grid.h"

namespace eqpx::textread {

class InkCanvas {
 public:
  // It has room for the regions, which must outlive it.
  explicit InkCanvas(std::span<const region_type> regions);

  // Replaces the drawing by these regions, given by index, or by all of them.
  void show(std::span<const int> components);
  void show_all();

  // Takes a pixel off each side of the strokes in `box`.
  void thin(const Rect& box);

  // Outside the sheet there is no ink.
  int ink_in(const Rect& box) const;
  int ink_in_column(const Rect& box, int x) const { return ink_in({x, box.top, x, box.bottom}); }
  bool has_ink_in_row(const Rect& box, int y) const;
  int inked_rows(const Rect& box) const;

  // `box` without its blank rows at the top and bottom, unless all are blank.
  Rect trim_rows(Rect box) const;

  // The column of `box` with the least ink within `reach` of `start`; the nearest one, left first.
  int lightest_column(const Rect& box, int start, int reach) const;

  int stroke_width(const Rect& box) const;
  PrincipalAxis axis(const Rect& box) const;
  CharGrid sample(const Rect& box) const;

 private:
  Rect local(const Rect& box) const { return box.moved(-origin_.x, -origin_.y); }
  void wipe();
  void draw(const region_type& region);

  std::span<const region_type> regions_;
  Point origin_;
  Image sheet_;
  Rect drawn_;
};

}  // namespace eqpx::textread
