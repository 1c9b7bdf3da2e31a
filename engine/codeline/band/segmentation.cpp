/*
 * Picks the connected regions that look like single characters and fits one line through their
 * tops and one through their bottoms. Size limits decide most cases, and the network is asked
 * about wide boxes alone. Both lines must fit before the caller gets the components, sorted by
 * their right edges, which is the order that linking them into chains relies on.
 */
#include "engine/codeline/band/segmentation.h"

#include "engine/imaging/bitonal/regions.h"
#include "engine/text/network/char_classifier.h"
#include "numeric/line_fit.h"

namespace eqpx::codeline {
namespace {

constexpr double kMaxHeight = 1.2;  // In character heights.
constexpr double kMaxRowSlope = 0.2;

bool is_single_char(ImageView band, const SegmentationRequest& request, const Rect& box) {
  const BandFont& font = request.font;
  const double height = request.char_height;
  if (box.height() <= font.min_height * height || box.height() >= kMaxHeight * height ||
      box.width() <= font.min_width * height) {
    return false;
  }
  // A box of usual width passes on its size; a wider one must still be narrower than the character
  // height less a pixel, which is tested before the network runs.
  if (box.width() < font.usual_max_width * height) return true;
  return box.width() < height - 1 &&
         classify_char_with_net(font.slot, band, box, kBandSampling).margin > kSureMargin;
}

bool fit_row(std::span<const Rect> boxes, Side side, const SegmentationRequest& request,
             BandLine& row) {
  Vector<int> x;
  Vector<int> y;
  for (const Rect& box : boxes) {
    x.push_back(box.right);
    y.push_back(at(box, side));
  }
  const LineFit fit = fit_line_lms_int(x, y, request.min_chars, request.tolerance);
  // Written even when the fit is refused, so the row means something only if the function returns
  // true.
  row = {Axis::kHorizontal, fit.slope, fit.offset};
  return fit.valid() && std::abs(fit.slope) <= kMaxRowSlope;
}

}  // namespace

Status find_band_components(ImageView band, const SegmentationRequest& request,
                            std::optional<BandComponents>& found) {
  found.reset();
  region_list_type regions;
  EQPX_TRY(find_connected_regions(band, regions));
  BandComponents components;
  Vector<Rect>& boxes = components.boxes;
  for (const Rect& box : regions) {
    if (count_of(boxes) >= request.max_chars) break;
    if (is_single_char(band, request, box)) boxes.push_back(box);
  }
  std::ranges::sort(boxes, {}, [](const Rect& box) { return std::pair(box.right, box.top); });
  if (fit_row(boxes, Side::kTop, request, components.rows.top) &&
      fit_row(boxes, Side::kBottom, request, components.rows.bottom)) {
    components.median_height =
        size_at_rank(boxes, count_of(boxes) / 2, [](const Rect& box) { return box.height(); });
    found = std::move(components);
  }
  // Text that fits no rows is not an error, so callers must test `found` as well as the status.
  return Status::kOk;
}

}  // namespace eqpx::codeline
