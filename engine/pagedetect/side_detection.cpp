/*
 * Prepares one side of a sheet, searches it for the page and falls back to the whole image when no
 * usable page turns up. detect_page_side has prepare_side trim the image and choose a Road, then
 * runs an Attempt, which writes straight into the image, contents, result and outline of the
 * DetectedSide. Because that state is shared, snapshots are taken after the preparation, and they
 * allow one second Attempt without parabolas. Within an Attempt the order matters: reset, search,
 * judgement, content skew, fallback, since later steps read what earlier ones left in page_ and
 * outline_.
 */
#include "engine/pagedetect/side_detection.h"

#include <cmath>

#include "engine/core/page_fit.h"
#include "engine/imaging/filter/edge_image.h"
#include "engine/imaging/measure/content_skew.h"
#include "engine/pagedetect/background/error_limit.h"
#include "engine/pagedetect/background/page_background.h"
#include "engine/pagedetect/bitonal/bitonal_page.h"
#include "engine/pagedetect/bitonal/search_image.h"
#include "engine/pagedetect/edges/crop_box.h"
#include "engine/pagedetect/edges/crop_confidence.h"
#include "engine/pagedetect/frame/document_readings.h"
#include "engine/pagedetect/frame/external_page.h"
#include "engine/pagedetect/frame/image_preparation.h"
#include "engine/pagedetect/frame/pixel_settings.h"
#include "engine/pagedetect/page/brightness_stretch.h"
#include "engine/pagedetect/page/detected_page.h"
#include "engine/pagedetect/page/page_contents.h"
#include "engine/pagedetect/scan/background_streaks.h"
#include "engine/pagedetect/search/page_search.h"

namespace eqpx::pagedetect {
namespace {

// A copy of the barcodes and text lines, for undoing what was done to them.
class SavedContents {
 public:
  // Either list may be absent. contents_ keeps the pointers themselves, so restore() writes back
  // into the caller's lists.
  explicit SavedContents(PageContents contents) : contents_(contents) {
    if (contents.barcodes) barcodes_ = *contents.barcodes;
    if (contents.text_lines) text_lines_ = *contents.text_lines;
  }

  void restore() const {
    if (contents_.barcodes) *contents_.barcodes = barcodes_;
    if (contents_.text_lines) *contents_.text_lines = text_lines_;
  }

 private:
  PageContents contents_;
  barcode_list_type barcodes_;
  text_line_list_type text_lines_;
};

// kImageTooSmall wins even when a search was asked for, and it also rules out measuring the skew
// of the content.
enum class Road {
  kSearch,
  kOtherSideDecides,
  kImageTooSmall,
};

// One try at finding the page. Its settings are its own, with their distances in pixels.
class Attempt {
 public:
  // page_.tetragon must already hold the starting region, which prepare_side puts there. start_
  // copies it because page_ is rewritten as the attempt goes on.
  Attempt(const orientation_settings_type* orientation, const page_detect_settings_type& settings,
          DetectedSide& side)
      : orientation_(orientation),
        settings_(settings),
        side_(side),
        image_(side.request.image),
        contents_(side.request.contents),
        result_(side.request.result),
        page_(result_.page_result),
        outline_(side.outline),
        start_(page_.tetragon) {}

  Status run(Road road) {
    start();
    if (road == Road::kSearch) {
      EQPX_TRY(is_searched_as_bitonal() ? take_bitonal_road() : take_multibit_road());
      judge_page();
    } else {
      // start() emptied the edges, so the corners of the starting region take the place of a
      // search's findings.
      add_extra_corners(start_, outline_.edges);
    }

    const bool angle_from_content = road != Road::kImageTooSmall && measure_content_skew();
    // A trusted content angle makes up for a page that was not found, but not for one that is tiny
    // or lacks sides.
    side_.not_found = (!page_.found && !angle_from_content) || is_tiny() || lacks_sides();
    if (side_.not_found) fall_back_to_whole_image();
    result_.document_estimated_aspect_diff = outline_.rect.aspect_diff;
    return Status::kOk;
  }

 private:
  void start() {
    page_result_accept_tetragon(page_);
    page_.found = settings_.page_already_deskewed_and_cropped;
    result_.tetragon_lms_current = side_.color_area = start_;
    // detect_page_side does not restore the outline before a second attempt, so whatever the first
    // one left has to go here.
    outline_ = {};
    outline_.fit = outline_.lms = {false, start_, start_};
    outline_.edges = allocate_edges(image_.width(), image_.height());
    outline_.edges.mirror_width = image_.width();
    forget_edge_points();
  }

  // `fitted` and mirror_width are left as they are, so the fallback does not lose them along with
  // the points.
  void forget_edge_points() {
    edges_struct& edges = outline_.edges;
    for (Side side : kAllSides) edges.points[side].clear();
    edges.extra_edges.clear();
    edges.support_label = -1;
    edges.column_step = edges.row_step = 1;
  }

  bool searches(SearchedImage kind) const {
    return settings_.use_image == kind && !settings_.page_already_deskewed_and_cropped;
  }

  bool is_searched_as_bitonal() const { return image_.is_bitonal() || searches(kBinarizedImage); }

  Status fit_given_page() {
    return fit_external_tetragon(image_.width(), image_.height(), settings_, contents_, outline_,
                                 result_);
  }

  // This road does not go through prepare_page_image, so the pixels keep their shape and a mapping
  // made by fit_given_page has to be taken back.
  Status take_bitonal_road() {
    if (has_external_page(settings_)) {
      const SavedContents unmapped(contents_);
      EQPX_TRY(fit_given_page());
      if (result_.rect_dev_detected) stay_in_photograph(unmapped);
    } else {
      Image binarized;
      if (!image_.is_bitonal()) EQPX_TRY(binarize_for_search(image_, settings_, binarized));
      // For a bitonal input this is the page's own image, not a copy, so a change made through it
      // changes the input.
      Image& searched = image_.is_bitonal() ? image_ : binarized;
      // A freshly binarized image counts as having a white background. A bitonal input is judged
      // by the background configured in prepare_side, and a median of exactly kUndecidedBrightness
      // counts as not white.
      const bool white_background =
          !image_.is_bitonal() || result_.background.median.blue > kUndecidedBrightness;
      if (settings_.look_for_streaks) {
        EQPX_TRY(
            mark_streak_columns(searched, image_, white_background, settings_, outline_.edges));
      }
      blacken_border_foreground(image_, settings_, searched);
      find_page_edges(searched, white_background, settings_, outline_, page_);
    }
    result_.tetragon_lms_current = outline_.lms.tetragon;
    return Status::kOk;
  }

  Status take_multibit_road() {
    if (settings_.use_external_page_corners && settings_.use_external_tetragon_sides) {
      return Status::kBadExternalPage;
    }
    Image difference;
    if (searches(kDifferenceImage)) {
      EQPX_TRY(build_luv_edge_image(image_, settings_.bkg_thresholds.dark,
                                    settings_.bkg_thresholds.bright, difference));
    }
    // This is only a view, so `difference` must stay alive until the search is over.
    const ImageView searched = difference.empty() ? ImageView(image_) : ImageView(difference);
    EQPX_TRY(read_document(searched, settings_, contents_.text_lines, result_));

    // Taken after the reading, so that a restore undoes the mapping but keeps what read_document
    // did to the text lines.
    const SavedContents unmapped(contents_);
    EQPX_TRY(has_external_page(settings_) ? fit_given_page() : search_page(searched));
    difference = {};

    // Only a page that will be accepted is worth changing the image for.
    const bool doomed = is_rejected() || lacks_sides();
    // In this case the mapping is taken back but rect_dev_detected stays set; a doomed page loses
    // the flag as well.
    const bool stays_unwarped = !settings_.do_rectangularization && !settings_.do_preview;
    if (result_.rect_dev_detected && (doomed || stays_unwarped)) stay_in_photograph(unmapped);
    if (doomed) result_.rect_dev_detected = false;
    return prepare_page_image();
  }

  Status search_page(ImageView searched) {
    PageBackground background = {estimate_background(searched, settings_)};
    const auto median = [&](int c) { return clamp_to_byte(background.model[c].median); };
    // The model holds its channels in the opposite order to the colour, hence 2, 1, 0.
    background.color = {median(2), median(1), median(0)};
    if (settings_.look_for_streaks) {
      detect_background_streaks(searched, settings_, background.model, outline_.edges);
    }
    return find_page_tetragon(searched, settings_, background, contents_, outline_, result_);
  }

  // Takes back the mapping onto the target rectangle, which the pixels are not going to follow.
  void stay_in_photograph(const SavedContents& unmapped) {
    unmapped.restore();
    // The copy holds the points as they were before the mapping. They must be back before
    // fit_crop_box runs, because it works from outline_.edges.
    outline_.edges.points = outline_.edges_copy.points;
    outline_.edges.extra_edges = outline_.edges_copy.extra_edges;
    outline_.fit.tetragon = outline_.lms.tetragon;
    // The tetragon has just been replaced, so the angle is measured again from the sides of the
    // new one.
    if (settings_.auto_deskew) {
      page_.angle = mean_side_angle(set_linear_boundary_sides(outline_.lms.tetragon));
    }
    fit_crop_box();
  }

  void fit_crop_box() {
    outline_.fit.crop_tetragon =
        determine_use_page_corners(image_.width(), image_.height(), outline_.edges, nullptr,
                                   settings_.passthrough_angle_thr, page_);
  }

  Status prepare_page_image() {
    // Read before process_detected_page, which may change the resolution. The lower bound keeps a
    // nonsensically small value from inflating the quotient below.
    const int input_dpi = std::max(image_.x_dpi(), settings_.min_valid_dpi);
    EQPX_TRY(process_detected_page(image_, settings_, orientation_, contents_, outline_, result_));
    // The threshold is a distance in pixels, so it follows the resolution: 20 at 300 dpi becomes
    // 10 if the processed image has 150. judge_page uses it later.
    settings_.thr_crop_crop = truncate(1.0 * settings_.thr_crop_crop * image_.x_dpi() / input_dpi);

    if (result_.rect_dev_corrected) {
      const rect_param_typeB& rect = outline_.rect;
      move_page_contents({rect.target_scale, rect.target_offset_x, rect.target_offset_y}, contents_,
                         result_.roi);
      if (contents_.text_lines && settings_.find_micr_line && !settings_.do_recognition_micr) {
        clamp_text_line_list(page_.rot_width, page_.rot_height, *contents_.text_lines);
      }
      // The corrected image has already taken up the page's angle and offset, so neither is left
      // to be applied.
      if (settings_.auto_deskew) page_.angle = 0;
      if (settings_.auto_crop) page_.shift_x = page_.shift_y = 0;
    }
    if (settings_.stretch_brightness) stretch_page_brightness(image_, outline_.fit.crop_tetragon);
    return Status::kOk;
  }

  // A page that was given is neither of these two.
  bool is_tiny() const {
    return !has_external_page(settings_) &&
           std::min(page_.rot_width, page_.rot_height) < kMinPagePixels;
  }
  // Asked twice: before the image is prepared, to spare the work for a hopeless page, and again in
  // judge_page. A confidence of exactly the minimum passes.
  bool is_rejected() const {
    return !has_external_page(settings_) && (is_tiny() || !outline_.fit.found ||
                                             page_.confidence < settings_.min_ok_skew_confidence);
  }

  // Two made-up sides are believed unless they give the page the wrong proportions.
  bool lacks_sides() const {
    if (!settings_.do_rectangularization_detection) return false;
    const auto missing =
        std::ranges::count_if(kAllSides, [&](Side side) { return !outline_.edges.fitted[side]; });
    // Taken from the request as configured, not from the attempt's converted settings. Unless both
    // dimensions are given, no shape is wrong.
    const page_detect_settings_type& configured = side_.request.settings;
    const bool misshapen = configured.document_smaller_dim > 0 &&
                           configured.document_larger_dim > 0 &&
                           outline_.rect.aspect_diff > configured.document_max_aspect_diff;
    // With a largest allowed difference of 0.1 and a measured one of 0.2, two missing sides fail
    // but one passes. Three fail whatever the shape.
    return missing > 2 || (missing == 2 && misshapen);
  }

  void judge_page() {
    // Set before a rejection refits the crop box below, so the colour area keeps the box that the
    // search arrived at.
    side_.color_area = outline_.fit.crop_tetragon;
    page_.found = !is_rejected();
    if (!page_.found) {
      page_.angle = 0;
      page_.support = 0;
      page_.max_index = -1;
      outline_.fit.found = false;
      // Comes after the angle was zeroed, because page_ is handed to the fitting.
      fit_crop_box();
    }
    if (!has_external_page(settings_)) {
      determine_crop_confidences(outline_.edges, nullptr, area_inside_offsets(image_, settings_),
                                 settings_.thr_crop_crop, outline_.fit.crop_tetragon, page_);
    }
  }

  // True if the content has a skew to be trusted, which may then replace the page's.
  bool measure_content_skew() {
    // The edges take precedence: if they may set the angle and a page was found, the content is
    // not measured at all.
    if (!settings_.auto_deskew_content || (settings_.auto_deskew_edges && page_.found)) {
      return false;
    }
    estimate_content_skew(image_, outline_.fit.crop_tetragon, settings_.thr_alt_edge, page_);
    if (page_.alt_confidence < settings_.min_ok_alt_angle_confidence) return false;
    // With a limit of 5 degrees and a page at 2, a content angle of 4 is used and one of 8 is not.
    // The function returns true for both, as the skew itself was trusted.
    page_.alt_angle_used = !page_.found || std::abs(page_.alt_angle - page_.angle) <
                                               settings_.max_alt_to_page_angle_diff;
    return true;
  }

  void fall_back_to_whole_image() {
    constexpr int kLetterLongTenths = 110;
    constexpr int kLetterShortTenths = 85;
    if (settings_.device_type == kPhoneCameraDevice &&
        (settings_.document_smaller_dim > 0 || settings_.document_larger_dim > 0)) {
      // Letter paper, 11 by 8.5 inches, stands in for the unknown size. The lower bound of 1 keeps
      // the resolution from becoming zero.
      const int dpi = std::max(image_fit_scale(kLetterLongTenths, kLetterShortTenths, image_), 1);
      result_.x_dpi = result_.y_dpi = dpi;
      image_.set_dpi(dpi, dpi);
    }

    // lacks_sides() can send a page here that was found. The flag is carried across the next call,
    // while side_.not_found tells that the whole image is used.
    const bool found = page_.found;
    const tetragon_type whole = page_result_accept_tetragon(page_);
    page_.found = found;
    page_.confidence = page_.page_confidence = page_.alt_confidence = page_.crop_confidence = 0;
    page_.side_crop_confidence = {};

    outline_.fit = {false, whole, whole};
    outline_.lms = {false, start_, start_};
    result_.tetragon_lms_current = side_.color_area = whole;
    result_.rect_dev_detected = result_.rect_dev_corrected = false;
    forget_edge_points();
    // Must follow forget_edge_points(), which empties extra_edges.
    add_extra_corners(whole, outline_.edges);
  }

  const orientation_settings_type* orientation_;
  // A copy, so the rescaled threshold does not carry over into a second attempt.
  page_detect_settings_type settings_;
  DetectedSide& side_;
  Image& image_;
  PageContents contents_;
  page_detect_result_type& result_;
  // Part of result_ and read by start_. Members are initialised in the order of declaration, so
  // these three must keep theirs.
  page_result_type& page_;
  PageOutline& outline_;
  tetragon_type start_;  // The whole input image, or its pre-crop region.
};

// Cuts the image to what is to be searched, and brings the settings and the result in line.
Status prepare_side(bool search, DetectedSide& side, page_detect_settings_type& settings,
                    Road& road) {
  Image& image = side.request.image;
  page_detect_result_type& result = side.request.result;
  result.document_larger_dim = result.document_smaller_dim = 0;
  result.page_result.tetragon =
      settings.use_precrop_roi ? settings.precrop_roi.roi_bounds : corners_of(image.bounds());
  result.background = configured_background(settings.bkg_thresholds, image.bits());
  result.bands = cut_scanner_bands(settings, image);

  int shortest_side = std::min(image.width(), image.height());
  if (settings.use_precrop_roi) {
    const Rect& region = settings.precrop_roi.pixels;
    shortest_side = std::min({shortest_side, region.width(), region.height()});
  }
  // Keeps the number between 1 and one less than the shortest side: 50 becomes 29 for a side of 30
  // pixels, and a side of 1 pixel still gives 1.
  settings.min_num_lms_edges = std::max(std::min(settings.min_num_lms_edges, shortest_side - 1), 1);

  const PerSide<int>& offsets = side.request.settings.offsets;
  // Compares what the offsets leave over with kMinPagePixels: a width of 500 with offsets of 200
  // and 250 leaves 50. The 64-bit sum cannot overflow, however large the offsets are.
  const bool too_small = image.width() - kMinPagePixels < int64_t{offsets.left} + offsets.right ||
                         image.height() - kMinPagePixels < int64_t{offsets.top} + offsets.bottom;
  road = too_small ? Road::kImageTooSmall : search ? Road::kSearch : Road::kOtherSideDecides;

  if (settings.use_image == kBinarizedImage) settings.remove_shadows = false;
  if (settings.recognize_text_snippet) EQPX_TRY(cut_text_snippet(settings, image, result));
  if (settings.page_already_deskewed_and_cropped) {
    // Done last, so that the corners are those of the image as the cuts above left it.
    use_external_corners(corners_of(image.bounds()), settings);
  }
  return Status::kOk;
}

}  // namespace

Status detect_page_side(const orientation_settings_type* orientation, bool search,
                        DetectedSide& side) {
  Image& image = side.request.image;
  page_detect_result_type& result = side.request.result;
  EQPX_TRY(check_page_image(image));
  page_detect_settings_type settings = in_pixels(side.request.settings, image);
  Road road;
  EQPX_TRY(prepare_side(search, side, settings, road));

  const ImageFormat format = image.format();
  // Taken after prepare_side, so a second attempt starts from the prepared state and the cutting
  // is not repeated.
  const page_detect_result_type prepared = result;
  const SavedContents contents(side.request.contents);
  Status status = Attempt(orientation, settings, side).run(road);
  // Only this failure is worth a retry, and switching the parabolas off ensures that there is at
  // most one. The settings, the road and the trimmed image are used again.
  if (status == Status::kNoIntersection && settings.try_parabolic_fit) {
    image.set_dpi(format.x_dpi, format.y_dpi);
    result = prepared;
    contents.restore();
    settings.try_parabolic_fit = false;
    status = Attempt(orientation, settings, side).run(road);
  }

  // Bands can go back only into an image of the same depth that was neither replaced by a result
  // nor cut to a snippet.
  const bool same_memory =
      !result.result_flag && image.bits() == format.bits && !settings.recognize_text_snippet;
  side.can_restore_bands = result.bands.found_bands && same_memory;
  return status;
}

}  // namespace eqpx::pagedetect
