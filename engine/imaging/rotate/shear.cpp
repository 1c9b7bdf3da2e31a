/*
 * Levels a page by sliding rows sideways and then columns up or down, by whole pixels. The
 * sideways result goes into a taller intermediate image from which shear_columns reads the page,
 * so the order is fixed. The constructor derives the slope and the anchor corner once; row_shift
 * and first_column_lift turn them into distances, which the pixel copying and map share so that
 * points follow the image.
 */
#include "engine/imaging/rotate/shear.h"

#include <cmath>
#include <cstring>

#include "engine/core/bits.h"

namespace eqpx::imaging {
namespace {

// Columns 0 to 7 of source row 0 are not copied, which leaves the intermediate image's fill in
// their place.
constexpr int kSparedColumnsOfFirstRow = 8;

}  // namespace

TwoShears::TwoShears(const deskew_params_type& params, const tetragon_type& crop)
    : crop_(crop),
      width_(params.rot_width),
      top_(truncate(params.shift_y)),
      clockwise_(params.angle >= 0),
      slope_(params.motion().sine / params.motion().cosine),
      anchor_(clockwise_ ? crop.bottom_right : crop.top_right) {}

// How far to the left a source row moves.
double TwoShears::row_shift(double rows_from_anchor) const {
  // With the anchor at x = 1000, a width of 900 and a slope of 0.01, the anchor's row moves by 100
  // and the row 200 above it by 102.
  return anchor_.x - width_ - rows_from_anchor * slope_;
}

// How far up the first column moves. Each further one moves by the slope more.
double TwoShears::first_column_lift() const { return clockwise_ ? 0 : -truncate(width_ * slope_); }

double_point_type TwoShears::map(double_point_type point) const {
  const double x = point.x - row_shift(point.y - anchor_.y);
  // The second shear acts on rows already shifted, so it needs the new x, not point.x. Distances
  // along the slope stay fractional here, so the answer can differ slightly from where the pixel
  // was copied.
  return {x, point.y - top_ - (first_column_lift() + x * slope_)};
}

Status TwoShears::apply(ImageView source, MutableImageView page) const {
  // The lifts of the first and last columns differ by about slope times width, so the intermediate
  // image gets that many more rows, rounded up: 20.3 gives 21.
  const int extra_rows = truncate(std::abs(slope_) * width_ + 0.9999);
  Image between;
  EQPX_TRY(image_create(between, page.format().sized(width_, page.height() + extra_rows),
                        page.is_bitonal() ? kWhite : kBlack));
  shear_rows(source, between);
  shear_columns(between, page);
  return Status::kOk;
}

void TwoShears::shear_rows(ImageView source, MutableImageView between) const {
  const double top = clockwise_ ? crop_.top_left.y : crop_.top_right.y;
  const double bottom = clockwise_ ? crop_.bottom_right.y : crop_.bottom_left.y;
  const int last_row =
      std::min({truncate(bottom), source.height() - 1, top_ + between.height() - 1});
  // Starting at top_ or below keeps the target row y - top_ from going negative, as the limit on
  // last_row keeps it from passing the end.
  for (int y = std::max({truncate(top), 0, top_}); y <= last_row; ++y) {
    const int shift = truncate(row_shift(y - truncate(anchor_.y)));
    const Interval span = tetragon_span_at_row(y, crop_);
    // Including shift in the maximum keeps the target column first - shift from going negative.
    const int first = std::max({span.first, y == 0 ? kSparedColumnsOfFirstRow : 0, shift});
    int last = std::min(span.last, source.width() - 1);
    if (last - shift >= width_) last = shift + width_ - 2;
    if (last < first) continue;
    if (source.is_bitonal()) {
      copy_bit_span(source.row(y), first, between.row(y - top_), first - shift, last - first + 1);
    } else {
      std::memcpy(between.pixel(first - shift, y - top_), source.pixel(first, y),
                  (last - first + 1) * source.channels());
    }
  }
}

// Neighbouring columns that move alike are copied as one strip. A 1-bit image moves by whole bytes.
void TwoShears::shear_columns(ImageView between, MutableImageView page) const {
  struct Strip {
    int lift;
    int first_byte;
    int bytes;
  };
  const int unit_bytes = page.is_bitonal() ? 1 : page.channels();
  // A byte of a 1-bit row holds 8 pixels, so its lift grows eight times as fast. From lift 0 with
  // a slope of 1/64, a strip is 64 pixels wide either way: 8 bytes at 1 bit, 64 bytes in gray.
  const double lift_per_unit = page.is_bitonal() ? 8 * slope_ : slope_;
  Vector<Strip> strips;
  double lift = first_column_lift();
  for (int byte = 0; byte < page.row_bytes(); byte += unit_bytes, lift += lift_per_unit) {
    if (strips.empty() || strips.back().lift != truncate(lift)) {
      strips.push_back({truncate(lift), byte, 0});
    }
    strips.back().bytes += unit_bytes;
  }
  for (int y = 0; y < page.height(); ++y) {
    for (const Strip& strip : strips) {
      // A strip whose row lies outside the intermediate image is skipped, and the page keeps what
      // it had there.
      if (!between.bounds().rows().contains(y + strip.lift)) continue;
      std::memcpy(page.row(y) + strip.first_byte, between.row(y + strip.lift) + strip.first_byte,
                  strip.bytes);
    }
  }
}

}  // namespace eqpx::imaging
