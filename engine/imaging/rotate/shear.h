// Straightens a page that is nearly level by two shears, which move pixels without mixing them.
#pragma once

#include "engine/core/image.h"
#include "engine/records/page_result.h"

namespace eqpx::imaging {

class TwoShears {
 public:
  // `crop` is the box of the source that becomes the page.
  TwoShears(const deskew_params_type& params, const tetragon_type& crop);

  // `page` has the source's depth and the parameters' size; what is not covered keeps its pixels.
  Status apply(ImageView source, MutableImageView page) const;

  // Where a point of the source lands.
  double_point_type map(double_point_type point) const;

 private:
  double row_shift(double rows_from_anchor) const;
  double first_column_lift() const;
  void shear_rows(ImageView source, MutableImageView between) const;
  void shear_columns(ImageView between, MutableImageView page) const;

  tetragon_type crop_;
  int width_;
  int top_;
  bool clockwise_;
  double slope_;
  double_point_type anchor_;  // The right corner that ends up in the page's last column.
};

}  // namespace eqpx::imaging
