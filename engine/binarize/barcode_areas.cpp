#include "engine/binarize/barcode_areas.h"

#include "engine/binarize/page_area.h"
#include "engine/core/bits.h"
#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/measure/histograms.h"

namespace eqpx::binarization {
namespace {

constexpr int kMargin = 8;  // 200ths of an inch.
constexpr int kOutlierShare = 16;

// Calls `visit(x, y, gray)` inside the corners once they are moved inwards by `inset`.
template <class Visitor>
void for_each_pixel(ImageView input, const tetragon_type& corners, int inset, Visitor visit) {
  const PageArea area{set_inset_tetragon(corners, inset, input.x_dpi())};
  const Interval rows = area.rows(input.height() - 2);
  for (int y = rows.first; y <= rows.last; ++y) {
    const Interval columns = area.columns(y, input.width() - 1);
    for (int x = columns.first; x <= columns.last; ++x) {
      const uint8_t* pixel = input.pixel(x, y);
      visit(x, y, input.is_gray() ? pixel[0] : (2 * pixel[0] + 11 * pixel[1] + 3 * pixel[2]) / 16);
    }
  }
}

// The level, walking from `level` by `step`, at which `count` pixels have been passed.
int level_after(const Histogram& histogram, int count, int level, int step) {
  while ((count -= histogram[level]) > 0) level += step;
  return level;
}

}  // namespace

void binarize_barcode_area(ImageView input, const tetragon_type& corners, MutableImageView output) {
  Histogram histogram{};
  int count = 0;
  for_each_pixel(input, corners, kMargin, [&](int, int, int gray) { ++histogram[gray], ++count; });
  const int bars = level_after(histogram, count / kOutlierShare, 0, 1);
  const int spaces = level_after(histogram, count / kOutlierShare, kMaxLevel, -1);
  const int threshold = (bars + spaces) / 2;
  for_each_pixel(input, corners, -kMargin,
                 [&](int x, int y, int gray) { set_pixel(output.row(y), x, gray >= threshold); });
}

}  // namespace eqpx::binarization
