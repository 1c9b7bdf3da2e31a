/*
 * Finishes an image whose page outline is known: as the settings ask, it is made gray, scaled,
 * given a resolution, evenly lit and warped. The steps share one work image, which is the caller's
 * until a step first writes a replacement. The outline and the page's contents follow each
 * scaling, because later steps measure in the work image's pixels. The caller gets the replacement
 * only after the last step succeeds, but the result and the outline change on the way.
 */
#include "engine/pagedetect/page/detected_page.h"

#include "engine/imaging/geometry/side_transforms.h"
#include "engine/imaging/rotate/deskew.h"
#include "engine/imaging/scale/fixed_ratio.h"
#include "engine/imaging/scale/scale.h"
#include "engine/imaging/tone/convert.h"
#include "engine/pagedetect/edges/crop_box.h"
#include "engine/pagedetect/page/illumination.h"
#include "engine/pagedetect/page/page_contents.h"
#include "engine/pagedetect/page/page_dpi.h"
#include "engine/pagedetect/quality/blur_check.h"
#include "engine/pagedetect/quality/scanner_background.h"
#include "engine/rectify/page_warp.h"

namespace eqpx {
namespace {

using namespace pagedetect;

constexpr double kFullScaleFactor = 60;  // The "scale down factor" that changes nothing.
constexpr int kMaxReduction = 10;

bool is_too_small(ImageView image) {
  return std::min(image.width(), image.height()) < kMinPagePixels;
}

// Inches; 0 if the settings name neither a length nor a size class.
double configured_long_side(const page_detect_settings_type& settings) {
  // A named length of either side wins over the size class. With only the short side named, this
  // returns a long side that is not positive, and settle_resolution goes by the short one.
  if (settings.document_larger_dim > 0 || settings.document_smaller_dim > 0) {
    return settings.document_larger_dim;
  }
  if (settings.document_size <= 0) return 0;
  return settings.document_size == 1   ? settings.small_document_larger_dim
         : settings.document_size == 2 ? settings.medium_document_larger_dim
                                       : settings.large_document_larger_dim;
}

// The shift that brings [first, last] back inside an image `length` pixels long.
double shift_inside(double first, double last, int length) {
  // A span from 100 to 1050 in 1000 pixels gives -51. One longer than the image cannot fit by
  // shifting, so place_target shrinks such a box first.
  return first < 0 ? -first : std::min(0.0, length - 1 - last);
}

class PageProcessor {
 public:
  PageProcessor(Image& image, const page_detect_settings_type& settings, PageContents contents,
                PageOutline& outline, page_detect_result_type& result)
      : input_(image),
        settings_(settings),
        contents_(contents),
        outline_(outline),
        rect_(outline.rect),
        result_(result),
        lms_(outline.lms),
        sides_(result.sides) {}

  // A preview ends after the blur check, with no lighting or warp. Otherwise scaling comes first,
  // so that the later steps handle fewer pixels, and lighting precedes the warp, while
  // lms_.tetragon still tells where the page lies.
  Status run(const orientation_settings_type* orientation) {
    start();
    EQPX_TRY(convert_and_scale_down());
    if (orientation && !settings_.do_preview) EQPX_TRY(settle_resolution(*orientation));
    EQPX_TRY(advance());
    if (settings_.do_preview) {
      EQPX_TRY(check_blur_and_saturation(work(), settings_, lms_.tetragon, result_));
    } else {
      EQPX_TRY(scale_to_resolution());
      EQPX_TRY(even_lighting());
      // Three steps equal the one in rectangularize and the two in warp, so progress also advances
      // when a detected deviation is left unwarped.
      if (result_.rect_dev_detected) EQPX_TRY(will_warp() ? rectangularize() : advance(3));
      if (is_too_small(work())) return Status::kBadWidthHeight;
    }
    if (!replacement_.empty()) input_ = std::move(replacement_);
    return Status::kOk;
  }

 private:
  // Once replacement_ holds pixels, steps that read work() and write replacement_ have one image
  // as both source and output.
  Image& work() { return replacement_.empty() ? input_ : replacement_; }
  bool will_warp() const { return result_.rect_dev_detected && settings_.do_rectangularization; }
  int valid_dpi(int dpi) const { return std::max(dpi, settings_.min_valid_dpi); }

  Status advance(int steps = 1) const {
    for (int step = 0; step < steps; ++step) EQPX_TRY(settings_.progress.advance());
    return Status::kOk;
  }

  void start() {
    result_.tetragon_lms_current = lms_.tetragon;
    result_.x_dpi = valid_dpi(input_.x_dpi());
    result_.y_dpi = valid_dpi(input_.y_dpi());
    // Without rect_dev_detected, or with either side zero, rot_width and rot_height stand in, so
    // that settle_resolution has lengths to divide by inches.
    if (rect_.target_width == 0 || rect_.target_height == 0 || !result_.rect_dev_detected) {
      rect_.target_width = result_.page_result.rot_width;
      rect_.target_height = result_.page_result.rot_height;
    }
  }

  // Makes all that is known of the page follow a scaling of its image.
  void follow_scaling(double factor) {
    result_.result_flag = true;
    scale_detection_state(result_.page_result, factor);
    scale_tetragon_sides(sides_, factor);
    scale_edges(outline_.edges, factor);
    // The target and fit tetragons belong to the caller's outline, which so ends in scaled pixels
    // too; lms_ is a copy, and the outline's own stays as it was.
    for (tetragon_type* t : {&rect_.target_tetragon, &lms_.tetragon, &lms_.crop_tetragon,
                             &outline_.fit.tetragon, &outline_.fit.crop_tetragon}) {
      scale_tetragon(*t, factor, factor);
    }
    for (int* length : {&rect_.target_width, &rect_.target_height, &ring_pixels_}) {
      scale_int_rounded(*length, factor);
    }
    result_.tetragon_lms_current = lms_.tetragon;
    move_page_contents({.scale = factor}, contents_, result_.roi);
  }

  Status convert_and_scale_down() {
    if (settings_.convert_to_gray && input_.is_color()) {
      replacement_ = make_image(input_.format().as_gray());
      EQPX_TRY(convert_to_gray_weighted(
          input_,
          {settings_.wei_blue_to_gray, settings_.wei_green_to_gray, settings_.wei_red_to_gray},
          replacement_));
    }
    if (!settings_.scale_image_down) return Status::kOk;
    // A setting of 60 keeps the size and 120 halves it; it must not be 0.
    const double factor = kFullScaleFactor / settings_.scale_down_factor;
    EQPX_TRY(scale_image(work(), factor, factor, replacement_));
    follow_scaling(factor);
    // follow_scaling leaves resolutions alone, so the reported ones are scaled here.
    scale_int_rounded(result_.x_dpi, factor);
    scale_int_rounded(result_.y_dpi, factor);
    return Status::kOk;
  }

  Status settle_resolution(const orientation_settings_type& orientation) {
    const double long_inches = configured_long_side(settings_);
    const double short_inches = settings_.document_smaller_dim;
    const int width = rect_.target_width;
    const int height = rect_.target_height;
    int dpi = 0;
    // Given lengths decide first: 2200 pixels for 11 inches make 200 dpi, and with both sides
    // given the higher figure counts. A size class gets to the character measurement only if its
    // length is not positive.
    if (long_inches > 0 || short_inches > 0) {
      if (long_inches > 0) dpi = truncate(std::max(width, height) / long_inches);
      if (short_inches > 0) dpi = std::max(dpi, truncate(std::min(width, height) / short_inches));
    } else if (settings_.estimate_dpi || settings_.document_size > 0) {
      CharSize characters;
      EQPX_TRY(measure_char_size(work(), lms_.tetragon, orientation, characters));
      const bool is_cheque = settings_.process_check_front || settings_.process_check_back;
      dpi = estimate_page_dpi({width, height, is_cheque}, characters, std::max(work().x_dpi(), 1));
    } else {
      return Status::kOk;
    }
    // The report takes the figure as computed, while the image takes at least min_valid_dpi, and
    // scale_to_resolution goes by the image.
    result_.x_dpi = result_.y_dpi = dpi;
    work().set_dpi(valid_dpi(dpi), valid_dpi(dpi));
    return Status::kOk;
  }

  Status scale_to_resolution() {
    if (settings_.determine_scaling_factor && settings_.minimum_dpi > 0) {
      return reduce_towards(settings_.minimum_dpi);
    }
    const int target_dpi = settings_.working_scaled_dpi;
    // This path only reduces: a target at or above the image's resolution changes nothing, nor
    // does one below min_valid_dpi. A target of 200 at 300 dpi scales by 2/3.
    if (settings_.use_org_dpi_for_barcodes || !settings_.do_scale_to_dpi ||
        target_dpi < std::max(settings_.min_valid_dpi, 1) || target_dpi >= work().x_dpi()) {
      return Status::kOk;
    }
    const double factor = 1.0 * target_dpi / work().x_dpi();
    EQPX_TRY(scale_image(work(), factor, factor, replacement_));
    if (is_too_small(replacement_)) return Status::kBadWidthHeight;
    replacement_.set_dpi(target_dpi, target_dpi);
    follow_scaling(factor);
    // The block keeps covering about the same part of the page, and is at least one pixel however
    // small the factor.
    illumination_block_ = std::max(1, true_int(illumination_block_ * factor));
    return Status::kOk;
  }

  // By one of the ratios that are cheap, and never below `minimum_dpi`.
  Status reduce_towards(int minimum_dpi) {
    const int64_t dpi = work().x_dpi();
    // For a minimum of 200, 600 dpi is divided by 3, 390 goes to 260 by 2/3, and 300 goes to 225
    // by 3/4, since 2/3 would give no more than 200. At 260 dpi nothing changes, as 3/4 gives 195.
    const int reduction = work().x_dpi() / minimum_dpi;
    if (reduction > kMaxReduction) return Status::kOk;
    if (reduction >= 2) {
      EQPX_TRY(reduce_image(work(), reduction, replacement_));
      follow_scaling(1.0 / reduction);
    } else if (2 * dpi / 3 > minimum_dpi) {
      EQPX_TRY(scale_image_2_3(work(), replacement_));
      follow_scaling(2.0 / 3);
    } else if (3 * dpi / 4 > minimum_dpi) {
      EQPX_TRY(scale_image_3_4(work(), replacement_));
      follow_scaling(0.75);
    }
    return Status::kOk;
  }

  Status even_lighting() {
    if (!settings_.correct_illumination) return advance(2);
    Vector<PaperLevel> levels;
    EQPX_TRY(measure_illumination(work(), lms_.tetragon, illumination_block_, levels));
    EQPX_TRY(advance());
    if (levels.empty()) result_.illumination_correction_failed = true;
    if (is_uneven(levels)) {
      const int percent = settings_.percent_correct_illumination;
      // A warp may fail, and the next try must find the input unchanged: so the warp corrects
      // what it reads, or else works on a corrected copy.
      if (replacement_.empty() && will_warp() && warp_reads_only_once()) {
        corrections_ = illumination_cell_corrections(levels, percent, input_);
      } else {
        // The view is taken before replacement_ is made, because work() then turns from the input
        // to the new image. With no warp to come, an input not yet replaced is corrected in place.
        const ImageView source = work();
        if (replacement_.empty() && will_warp()) replacement_ = make_image(input_.format());
        correct_illumination(levels, percent, source, work());
      }
    }
    return advance();
  }

  // Whether a warp is sure to follow, after which nothing reads the image.
  bool warp_reads_only_once() const {
    // With neither setting, warp returns without resampling, so corrections left to it would never
    // reach the image.
    return settings_.rectangularize_projective || settings_.rectangularize_curvature;
  }

  // Scales and shifts the target so that the image holds it, and returns the part to resample.
  WarpFrame place_target() {
    const int width = work().width();
    const int height = work().height();
    Extent box = {1.0 * width, 1.0 * height, 0, 0};
    edges_bounding_box(outline_.edges, box);

    double scale = 1;
    const bool leaves_image =
        box.left < 0 || box.top < 0 || box.right > width - 1 || box.bottom > height - 1;
    // A box that leaves the image but would fit is only shifted. One 1100 wide in an image of 1000
    // is scaled by 998/1100, about 0.907, unless the height demands a smaller scale.
    if (leaves_image && (box.right - box.left > width - 1 || box.bottom - box.top >= height - 1)) {
      scale = std::min((width - 2) / (box.right - box.left), (height - 2) / (box.bottom - box.top));
      box = {box.left * scale, box.top * scale, box.right * scale, box.bottom * scale};
    }
    const bool crop = settings_.auto_crop;
    // The scale and shift go into rect_ before determine_target_size takes it; the crop box comes
    // next, ahead of the size that depends on the page.
    rect_.target_scale = scale;
    rect_.target_offset_x = crop ? -box.left : shift_inside(box.left, box.right, width);
    rect_.target_offset_y = crop ? -box.top : shift_inside(box.top, box.bottom, height);
    determine_target_size(rect_, outline_.edges);
    page_result_type& page = result_.page_result;
    outline_.fit.crop_tetragon = determine_crop_box(width, height, outline_.edges, nullptr,
                                                    settings_.passthrough_angle_thr, page);

    // A page that is straightened and cropped needs no more of the image than its box.
    const Point size = crop && settings_.auto_deskew ? Point{std::min(width, page.rot_width),
                                                             std::min(height, page.rot_height)}
                                                     : Point{width, height};
    WarpFrame frame = {size.x, size.y};
    if (crop) {
      frame.width = std::min(size.x, truncate(box.right - box.left));
      frame.height = std::min(size.y, truncate(box.bottom - box.top));
    }
    // Padding makes up the rest of the output: a box 900 wide in an output of 1000 leaves 100
    // columns.
    frame.padding = {size.x - frame.width, size.y - frame.height};
    return frame;
  }

  Status warp(const WarpFrame& frame) {
    if (settings_.rectangularize_projective) {
      const auto homography = determine_HT_transform(lms_.tetragon, rect_.target_tetragon);
      if (!homography) return Status::kImageProcessing;
      rect_.homography = *homography;
      EQPX_TRY(settings_.rectangularize_curvature
                   ? rectangularize_image_curvature(work(), frame, sides_, lms_.tetragon, rect_,
                                                    replacement_)
                   : rectangularize_image_projective(work(), frame, *homography, replacement_));
    } else if (settings_.rectangularize_curvature) {
      EQPX_TRY(
          rectangularize_image_sides(work(), frame, sides_, rect_.target_tetragon, replacement_));
    } else {
      return Status::kOk;
    }
    return advance(2);
  }

  // From the image as its lighting was corrected.
  void record_background() {
    const tetragon_type& page = lms_.crop_tetragon;
    // With no corrections pending, work() already has its final lighting. Otherwise only the rows
    // that the background reads are corrected, apart from the input, which the warp corrects as it
    // reads.
    if (corrections_.empty() || result_.background.bkg_done) {
      return record_scanner_background(work(), page, ring_pixels_, result_.background);
    }
    CorrectedRows corrected(work(), corrections_);
    corrected.correct_rows(
        [&](int y) { return scanner_background_reads_row(work(), page, ring_pixels_, y); });
    record_scanner_background(corrected.view(), page, ring_pixels_, result_.background);
  }

  Status rectangularize() {
    WarpFrame frame = place_target();
    frame.fill = settings_.fill_color;
    if (!corrections_.empty()) frame.corrections = &corrections_;
    // The background is measured before the warp, because afterwards work() is the warped image
    // and lms_.crop_tetragon no longer fits it.
    if (settings_.fill_color_scanner_bkg) {
      record_background();
      frame.fill = result_.background.median;
    }
    EQPX_TRY(advance());
    EQPX_TRY(warp(frame));
    // Reached only when the warp succeeds; from here the page is reported at the target's corners.
    result_.rect_dev_corrected = result_.result_flag = true;
    result_.tetragon_lms_current = rect_.target_tetragon;
    return Status::kOk;
  }

  Image& input_;
  Image replacement_;            // Takes the input's place once all has gone well.
  CellCorrections corrections_;  // Of the lighting, that the warp makes as it reads the input.
  const page_detect_settings_type& settings_;
  PageContents contents_;
  PageOutline& outline_;
  rect_param_typeB& rect_;
  page_detect_result_type& result_;

  // These follow the work image, while the report keeps the originals.
  page_tetragons_type lms_;
  tetragon_sides_type sides_;

  int ring_pixels_ = kBackgroundRingPixels;
  int illumination_block_ = kIlluminationBlockPixels;
};

}  // namespace

// A processor serves a single call, since its copies and lengths change with each scaling. A null
// orientation skips settling the resolution.
Status process_detected_page(Image& image, const page_detect_settings_type& settings,
                             const orientation_settings_type* orientation, PageContents contents,
                             PageOutline& outline, page_detect_result_type& result) {
  return PageProcessor(image, settings, contents, outline, result).run(orientation);
}

void scale_edges(edges_struct& edges, double factor) {
  for (int* length : {&edges.x_offset, &edges.y_offset, &edges.mirror_width}) {
    scale_int_rounded(*length, factor);
  }
  const auto scale = [factor](Vector<edge_point>& points) {
    for (edge_point& point : points) {
      // Points return to whole pixels after each scaling, so two scalings in a row add up their
      // rounding.
      point.x = true_int(point.x * factor);
      point.y = true_int(point.y * factor);
    }
  };
  for (Side side : kAllSides) scale(edges.points[side]);
  scale(edges.extra_edges);
}

}  // namespace eqpx
