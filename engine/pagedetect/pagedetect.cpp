/*
 * Finds the page on one side of a sheet or on both, then turns each outline into reported corners,
 * an angle, the box to cut out and the colours of page and background. Both sides are detected and
 * reconciled before any result is completed, because one side's box may draw on the other's edge
 * points. For each side the angle is chosen before the box, and the linear sides come last, from
 * an outline that restoring the scanner bands may have shifted.
 */
#include "engine/pagedetect/pagedetect.h"

#include <cmath>

#include "engine/imaging/measure/histograms.h"
#include "engine/pagedetect/edges/crop_box.h"
#include "engine/pagedetect/edges/crop_confidence.h"
#include "engine/pagedetect/frame/duplex.h"
#include "engine/pagedetect/frame/external_page.h"
#include "engine/pagedetect/frame/pixel_settings.h"
#include "engine/pagedetect/frame/scanner_bands.h"
#include "engine/pagedetect/quality/scanner_background.h"
#include "engine/pagedetect/side_detection.h"
#include "engine/pagedetect/sides/side_equations.h"

namespace eqpx {
namespace {

using namespace pagedetect;

// A side that is not trusted, while the other is, need not be searched.
bool is_searched(const page_detect_settings_type& settings, bool is_front) {
  const int own = is_front ? settings.trust_front_side : settings.trust_back_side;
  const int other = is_front ? settings.trust_back_side : settings.trust_front_side;
  // With own 0 and other 1 the search is skipped; with both 0 it goes ahead.
  return own != 0 || other != 1;
}

bool is_region(const tetragon_type& t) {
  // Requiring a positive last coordinate keeps an all-zero tetragon from passing as a region.
  const auto ascends = [](double first, double last) { return last >= first && last > 0; };
  return ascends(t.top_left.x, t.top_right.x) && ascends(t.top_left.y, t.bottom_left.y) &&
         ascends(t.bottom_left.x, t.bottom_right.x) && ascends(t.top_right.y, t.bottom_right.y);
}

void report_outline(const PageOutline& outline, page_detect_result_type& result) {
  result.tetragon_lms = outline.lms.tetragon;
  result.tetragon_crop = outline.lms.crop_tetragon;
  result.page_corners = outline.fit.crop_tetragon;
  if (is_region(result.roi)) result.use_snippet_roi = true;
}

void choose_angle(page_result_type& page) {
  // Saves the first angle before the alternative replaces it. A second call would overwrite it
  // with the alternative.
  page.page_angle = page.angle;
  page.page_confidence = page.confidence;
  if (page.alt_angle_used) {
    page.angle = page.alt_angle;
    page.confidence = page.alt_confidence;
  }
}

void put_bands_back(DetectedSide& side) {
  page_detect_result_type& result = side.request.result;
  const PerSide<int>& width = result.bands.width;
  result.bands.preserve_bands = true;
  restore_scanner_bands(result.bands, side.request.image);
  offset_page_detect_result(result, width.left, width.top);
  // The outline is not part of the result, so its tetragon needs a shift of its own; finish_result
  // derives the linear sides from it.
  tetragon_translate(side.outline.fit.tetragon, width.left, width.top);
}

// The box that deskewing cuts out: around the page, or around the whole image.
void choose_use_page_box(DetectedSide& side, const edges_struct* other_side) {
  const page_detect_settings_type& settings = side.request.settings;
  const Image& image = side.request.image;
  page_detect_result_type& result = side.request.result;
  page_result_type& page = result.page_result;
  edges_struct& edges = side.outline.edges;
  const auto fit_box = [&](const edges_struct* borrowed) {
    result.use_page_corners = determine_use_page_corners(
        image.width(), image.height(), edges, borrowed, settings.passthrough_angle_thr, page);
  };

  // Growth beyond this count shows that complete_low_confidence_sides added points, and the box
  // must be fitted again.
  const size_t extra_points = edges.extra_edges.size();
  bool crop = settings.auto_crop;
  if (has_external_page(settings)) {
    fit_box(other_side);
  } else {
    // A measured angle of 2 with a rotation of 90 gives 92, or 90 without deskewing. It is set
    // first because fit_box receives the page.
    page.angle = (settings.auto_deskew ? page.angle : 0) + settings.rotation_angle;
    fit_box(other_side);
    const Rect area = area_inside_offsets(image, in_pixels(settings, image));
    // If the page was not found, the weak sides are not completed and the box falls back to the
    // whole image.
    crop = crop && !side.not_found &&
           complete_low_confidence_sides(settings, area, result.use_page_corners, edges, page);
    if (!settings.auto_crop && settings.keep_filler_if_no_crop && side.can_restore_bands) {
      put_bands_back(side);
    }
  }
  if (!crop) {
    // Extra points at the image's corners stretch the box over all of it. This follows
    // put_bands_back, so that restored bands are inside the bounds.
    add_extra_corners(corners_of(image.bounds()), edges);
    fit_box(nullptr);
  } else if (edges.extra_edges.size() > extra_points) {
    fit_box(other_side);  // Weak sides were let out to the border.
  }
  if (page.angle == 0) page.deskew_type = DeskewType::kCropOnly;
}

Rgb measure_page_color(ImageView image, const tetragon_type& page) {
  constexpr int kInsetPixels = 24;
  constexpr int kSamples = 2000;
  const int64_t width = truncate(page.top_right.x - page.top_left.x) - 2 * kInsetPixels;
  const int64_t height = truncate(page.bottom_left.y - page.top_left.y) - 2 * kInsetPixels;
  // An inset area of 1000 by 800 gives 800000 / 2000 = 400, hence a step of 20. Areas under 2000
  // pixels give 0, which is raised to 1 below.
  const int step = width < 0 || height < 0 ? 1 : truncate(std::sqrt(width * height / kSamples));
  return build_quantized_color_histogram(image, page, {kInsetPixels, std::max(step, 1), 32});
}

void finish_result(DetectedSide& side) {
  const Image& image = side.request.image;
  page_detect_result_type& result = side.request.result;
  result.page_color = measure_page_color(image, side.color_area);
  record_scanner_background(image, side.color_area, kBackgroundRingPixels, result.background);
  if (result.rect_dev_detected) return;
  page_tetragons_type& fit = side.outline.fit;
  // Without a found page, the linear sides are taken from the crop tetragon.
  if (side.not_found) fit.tetragon = fit.crop_tetragon;
  set_linear_sides_from_corners(fit, result.sides);
}

}  // namespace

Status detect_page(std::span<const PageRequest> requests,
                   const orientation_settings_type* orientation) {
  const bool duplex = requests.size() == 2;
  Vector<DetectedSide> sides;
  for (const PageRequest& request : requests) {
    // The first request counts as the front. A side that is not searched still gets its entry, so
    // indices match those of the requests.
    const bool search = !duplex || is_searched(request.settings, sides.empty());
    sides.push_back({request});
    EQPX_TRY(detect_page_side(orientation, search, sides.back()));
  }
  if (duplex) reconcile_front_back(sides[0], sides[1]);

  for (int i = 0; i < count_of(sides); ++i) {
    report_outline(sides[i].outline, requests[i].result);
    choose_angle(requests[i].result.page_result);
    // Needs the other side's edges, hence a second loop after both detections.
    choose_use_page_box(sides[i], duplex ? &sides[1 - i].outline.edges : nullptr);
    finish_result(sides[i]);
  }
  return Status::kOk;
}

}  // namespace eqpx
