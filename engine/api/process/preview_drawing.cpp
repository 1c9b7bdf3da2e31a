/*
 * Marks the detected page on the front image, together with the region that limited the search if
 * one is stored. The page's corners decide the size of the canvas first; everything drawn is then
 * moved by the canvas's offset, so the coordinates fit whichever image is the target. The region
 * goes on before the page, which therefore lies on top. The caller's image is changed in place
 * when it is large enough.
 */
#include "engine/api/process/preview_drawing.h"

#include <cstring>

#include "engine/core/bits.h"
#include "engine/core/drawing.h"
#include "engine/imaging/geometry/page_overlay.h"
#include "engine/imaging/geometry/side_transforms.h"
#include "engine/records/results/stored_page_result.h"
#include "engine/records/settings/precrop_roi.h"

namespace eqpx {
namespace {

// Adds just under one and cuts the fraction off: 3.2 becomes 4, while 3.0 stays 3.
int ceiling(double value) { return truncate(value + 0.9999999); }

// The pixels that hold both the image and the page.
Rect canvas_around(const ImageBase& image, const tetragon_type& page) {
  const auto& [tl, tr, bl, br] = page;
  // Rounds outward on all sides: a left edge at -3.2 becomes -4, a right edge at 103.2 becomes
  // 104.
  const Rect reach = {-ceiling(-std::min(tl.x, bl.x)), -ceiling(-std::min(tl.y, tr.y)),
                      ceiling(std::max(tr.x, br.x)), ceiling(std::max(bl.y, br.y))};

  // Corners given by the host may lie anywhere.
  const Rect limit = image.bounds().widened(image.width(), image.height());
  // The limit ties the canvas to the image's own size, so wild corners can't ask for a huge one.
  // The image itself is always covered, so left and top are never above 0.
  return image.bounds().united_with(reach).clipped_to(limit);
}

Image enlarged(ImageView image, const Rect& canvas_rect) {
  Image canvas =
      make_image(image.format().sized(canvas_rect.width(), canvas_rect.height()), kBlack);
  for (int y = 0; y < image.height(); ++y) {
    // With a canvas top of -4, image row 0 lands in canvas row 4.
    const int row = y - canvas_rect.top;
    // A bitonal row packs its pixels into bits, and the shift may not fall on a whole byte, so a
    // plain copy of bytes would misplace them.
    if (image.is_bitonal()) {
      copy_bit_span(image.row(y), 0, canvas.row(row), -canvas_rect.left, image.width());
    } else {
      std::memcpy(canvas.pixel(-canvas_rect.left, row), image.row(y), image.row_bytes());
    }
  }
  return canvas;
}

void draw_region(MutableImageView image, const tetragon_type& region, int thickness, int dot_size) {
  constexpr Rgb kRed = {255, 0, 0};
  image_draw_tetragon_sides(image, region, {kRed, thickness});
  for (auto corner : kCorners) {
    const double_point_type p = region.*corner;
    image_draw_dot(image, {truncate(p.x), truncate(p.y)}, dot_size, kRed);
  }
}

}  // namespace

Image draw_preview(const SettingsStore& store, Image& image) {
  page_detect_result_type result = CSkwDet_LoadResults(store, Bag::kFrontSettings, image.format());
  // For a curved page the crop's corners are drawn in place of the page's own. The name page
  // refers into result, so moving it below also moves what image_draw_page_result is given.
  const bool curved = result.rect_dev_detected;
  tetragon_type& page = curved ? result.tetragon_crop : result.use_page_corners;

  const Rect canvas_rect = canvas_around(image, page);
  // An empty canvas stands for drawing on the image itself. Both shifts below are then 0.
  Image canvas = canvas_rect == image.bounds() ? Image() : enlarged(image, canvas_rect);
  Image& target = canvas.empty() ? image : canvas;
  const int dx = -canvas_rect.left;
  const int dy = -canvas_rect.top;

  if (auto region =
          CSkwDet_LoadPrecropInfo(store, Bag::kFrontResults, image.width(), image.height())) {
    tetragon_translate(region->roi, dx, dy);
    draw_region(target, region->roi, canvas.empty() ? 5 : 3, canvas.empty() ? 7 : 4);
  }
  // The sides are stored apart from the corners and must be moved by the same amount, or the two
  // would be drawn out of step.
  tetragon_translate(page, dx, dy);
  offset_tetragon_sides(result.sides, dx, dy);
  image_draw_page_result(target, result, {.curved = curved});
  return canvas;
}

}  // namespace eqpx
