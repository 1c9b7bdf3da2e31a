/*
 * Holds a bitonal sheet just large enough for a set of regions, on which chosen ones are drawn,
 * thinned, measured and sampled. Callers give boxes in page pixels, and local() converts them to
 * the sheet. show and show_all replace what was drawn before, and drawn_ remembers the area to
 * wipe. Measurements see whatever is on the sheet at the time, including the effect of thinning.
 */
#include "engine/text/recognition/chars/ink_canvas.h"

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/morphology.h"
#include "engine/text/lines/stroke_width.h"
#include "engine/text/network/char_sampler.h"

namespace eqpx::textread {

InkCanvas::InkCanvas(std::span<const region_type> regions) : regions_(regions) {
  Rect area = regions.empty() ? Rect{0, 0, 0, 0} : regions.front().box();
  for (const region_type& region : regions) area = area.united_with(region);

  // Thinning works on whole bytes and spares the border: keep the page's bytes, and a margin.
  area.left &= ~7;
  // A left edge of 45 goes down to 40 and then to 32, so it stays on a byte boundary of the page.
  area = area.widened(8, 2);
  origin_ = {area.left, area.top};
  sheet_ = make_image(ImageFormat{}.sized(area.width(), area.height()).as_bitonal(), kWhite);
}

void InkCanvas::wipe() {
  // Wiping only the drawn area spares the cost of clearing the whole sheet for each box.
  if (!drawn_.empty()) bitonal_fill_rect(sheet_, local(drawn_), true);
  drawn_ = {};
}

void InkCanvas::draw(const region_type& region) {
  // Ink is a cleared bit on this sheet and white a set one, which is why drawing clears and wiping
  // fills.
  bitonal_clear_runs(sheet_, region.runs, origin_);
  drawn_ = drawn_.empty() ? region.box() : drawn_.united_with(region);
}

void InkCanvas::show(std::span<const int> components) {
  // Without this, ink from the components shown before would count in the next measurements.
  wipe();
  for (int component : components) draw(regions_[component]);
}

void InkCanvas::show_all() {
  wipe();
  for (const region_type& region : regions_) draw(region);
}

void InkCanvas::thin(const Rect& box) { dilate_white_3x3_in_window(sheet_, local(box)); }

int InkCanvas::ink_in(const Rect& box) const {
  // Parts of the box beyond the sheet count as blank, so callers may ask about rows or columns
  // outside it.
  const Rect area = local(box).clipped_to(sheet_.bounds());
  if (area.empty()) return 0;
  int ink = 0;
  for (int y = area.top; y <= area.bottom; ++y) {
    ink += count_black(sheet_.row(y), area.left, area.right);
  }
  return ink;
}

bool InkCanvas::has_ink_in_row(const Rect& box, int y) const {
  return ink_in({box.left, y, box.right, y}) > 0;
}

int InkCanvas::inked_rows(const Rect& box) const {
  int rows = 0;
  for (int y = box.top; y <= box.bottom; ++y) rows += has_ink_in_row(box, y);
  return rows;
}

Rect InkCanvas::trim_rows(Rect box) const {
  int top = box.top;
  while (top <= box.bottom && !has_ink_in_row(box, top)) ++top;
  // A box without ink comes back unchanged. Past this point some row has ink, so the loop from the
  // bottom is sure to stop.
  if (top > box.bottom) return box;
  box.top = top;
  while (!has_ink_in_row(box, box.bottom)) --box.bottom;
  return box;
}

int InkCanvas::lightest_column(const Rect& box, int start, int reach) const {
  int lightest = start;
  int least_ink = ink_in_column(box, start);
  for (int distance = 1; distance <= reach; ++distance) {
    for (const int x : {start - distance, start + distance}) {
      // Columns are tried outwards, left before right, and only a strictly lighter one wins. If 9
      // and 11 are equally light and lighter than a start of 10, the answer is 9.
      if (const int ink = ink_in_column(box, x); ink < least_ink) least_ink = ink, lightest = x;
    }
  }
  return lightest;
}

int InkCanvas::stroke_width(const Rect& box) const {
  return estimate_stroke_width(sheet_, local(box));
}

PrincipalAxis InkCanvas::axis(const Rect& box) const {
  return estimate_area_angle(sheet_, local(box));
}

CharGrid InkCanvas::sample(const Rect& box) const { return sample_char_grid(sheet_, local(box)); }

}  // namespace eqpx::textread
