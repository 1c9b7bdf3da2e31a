/*
 * Writes the page detection result of one side into the store and reads it back. A single visitor
 * pairs each key with its member, and the save and the load both run through it, so the two
 * directions cannot drift apart. A save also derives values for other readers: a gray page color,
 * a fill value, the crop box in scanner units and the document size. A load first builds a
 * complete result that accepts the whole image or the precrop region as the page, and then lets
 * stored values replace parts of it.
 */
#include "engine/records/results/stored_page_result.h"

#include "engine/records/settings/enable_rules.h"
#include "engine/records/settings/precrop_roi.h"
#include "engine/records/settings/stored_value.h"

namespace eqpx {
namespace {

// The keys of a tetragon are matched to its corners by position: top left, top right, bottom left,
// bottom right, with x before y. Note that bottom left comes before bottom right, so this is not a
// walk around the outline. The tables below for the other tetragons keep the same order.
constexpr Keys<8> kLmsKeys = {"CSkewDetect.tetragon_lms_top_left_x.Double",
                              "CSkewDetect.tetragon_lms_top_left_y.Double",
                              "CSkewDetect.tetragon_lms_top_right_x.Double",
                              "CSkewDetect.tetragon_lms_top_right_y.Double",
                              "CSkewDetect.tetragon_lms_bottom_left_x.Double",
                              "CSkewDetect.tetragon_lms_bottom_left_y.Double",
                              "CSkewDetect.tetragon_lms_bottom_right_x.Double",
                              "CSkewDetect.tetragon_lms_bottom_right_y.Double"};
constexpr Keys<8> kCurrentLmsKeys = {"CSkewDetect.tetragon_lms_current_top_left_x.Double",
                                     "CSkewDetect.tetragon_lms_current_top_left_y.Double",
                                     "CSkewDetect.tetragon_lms_current_top_right_x.Double",
                                     "CSkewDetect.tetragon_lms_current_top_right_y.Double",
                                     "CSkewDetect.tetragon_lms_current_bottom_left_x.Double",
                                     "CSkewDetect.tetragon_lms_current_bottom_left_y.Double",
                                     "CSkewDetect.tetragon_lms_current_bottom_right_x.Double",
                                     "CSkewDetect.tetragon_lms_current_bottom_right_y.Double"};
constexpr Keys<8> kCropKeys = {"CSkewDetect.tetragon_crop_top_left_x.Double",
                               "CSkewDetect.tetragon_crop_top_left_y.Double",
                               "CSkewDetect.tetragon_crop_top_right_x.Double",
                               "CSkewDetect.tetragon_crop_top_right_y.Double",
                               "CSkewDetect.tetragon_crop_bottom_left_x.Double",
                               "CSkewDetect.tetragon_crop_bottom_left_y.Double",
                               "CSkewDetect.tetragon_crop_bottom_right_x.Double",
                               "CSkewDetect.tetragon_crop_bottom_right_y.Double"};
constexpr Keys<8> kPageKeys = {"CSkwDet.PageTLX.Double", "CSkwDet.PageTLY.Double",
                               "CSkwDet.PageTRX.Double", "CSkwDet.PageTRY.Double",
                               "CSkwDet.PageBLX.Double", "CSkwDet.PageBLY.Double",
                               "CSkwDet.PageBRX.Double", "CSkwDet.PageBRY.Double"};
constexpr Keys<8> kUsePageKeys = {"CSkwDet.UsePageTLX.Double", "CSkwDet.UsePageTLY.Double",
                                  "CSkwDet.UsePageTRX.Double", "CSkwDet.UsePageTRY.Double",
                                  "CSkwDet.UsePageBLX.Double", "CSkwDet.UsePageBLY.Double",
                                  "CSkwDet.UsePageBRX.Double", "CSkwDet.UsePageBRY.Double"};
// Four values for each side, a, b, c and the c for cropping, with the sides in the order left,
// right, top, bottom. A swapped row would compile and silently exchange two sides.
constexpr Keys<16> kSideKeys = {
    "CSkewDetect.tetragon_left_eq_a.Double",   "CSkewDetect.tetragon_left_eq_b.Double",
    "CSkewDetect.tetragon_left_eq_c.Double",   "CSkewDetect.tetragon_left_eq_c_crop.Double",
    "CSkewDetect.tetragon_right_eq_a.Double",  "CSkewDetect.tetragon_right_eq_b.Double",
    "CSkewDetect.tetragon_right_eq_c.Double",  "CSkewDetect.tetragon_right_eq_c_crop.Double",
    "CSkewDetect.tetragon_top_eq_a.Double",    "CSkewDetect.tetragon_top_eq_b.Double",
    "CSkewDetect.tetragon_top_eq_c.Double",    "CSkewDetect.tetragon_top_eq_c_crop.Double",
    "CSkewDetect.tetragon_bottom_eq_a.Double", "CSkewDetect.tetragon_bottom_eq_b.Double",
    "CSkewDetect.tetragon_bottom_eq_c.Double", "CSkewDetect.tetragon_bottom_eq_c_crop.Double"};
// The order left, right, top, bottom holds here and for the band widths below.
constexpr Keys<4> kCropConfidenceKeys = {
    "CSkwDet.CropConfidenceLeft.Int", "CSkwDet.CropConfidenceRight.Int",
    "CSkwDet.CropConfidenceTop.Int", "CSkwDet.CropConfidenceBottom.Int"};
constexpr Keys<4> kBandWidthKeys = {
    "CSkewDetect.Found_Band_Left.Int", "CSkewDetect.Found_Band_Right.Int",
    "CSkewDetect.Found_Band_Top.Int", "CSkewDetect.Found_Band_Bottom.Int"};
// Color tables are ordered red, green, blue.
constexpr Keys<3> kBandColorKeys = {"CSkewDetect.Band_Bkg_Red.Byte",
                                    "CSkewDetect.Band_Bkg_Green.Byte",
                                    "CSkewDetect.Band_Bkg_Blue.Byte"};
constexpr Keys<3> kPageColorKeys = {"CSkewDetect.Page_Red.Byte", "CSkewDetect.Page_Green.Byte",
                                    "CSkewDetect.Page_Blue.Byte"};
constexpr Keys<3> kBackgroundMinKeys = {"CSkewDetect.Red.Min.Byte", "CSkewDetect.Green.Min.Byte",
                                        "CSkewDetect.Blue.Min.Byte"};
constexpr Keys<3> kBackgroundMedianKeys = {
    "CSkewDetect.Red.Median.Byte", "CSkewDetect.Green.Median.Byte", "CSkewDetect.Blue.Median.Byte"};
constexpr Keys<3> kBackgroundMaxKeys = {"CSkewDetect.Red.Max.Byte", "CSkewDetect.Green.Max.Byte",
                                        "CSkewDetect.Blue.Max.Byte"};
// Used only for saving; the load takes its corners from the CSkwDet keys. The table must have two
// keys per corner, x and then y, in the order of kCorners.
constexpr Keys<8> kScannerCornerKeys = {"upper_left_x_detected",  "upper_left_y_detected",
                                        "upper_right_x_detected", "upper_right_y_detected",
                                        "lower_left_x_detected",  "lower_left_y_detected",
                                        "lower_right_x_detected", "lower_right_y_detected"};

// Named once because the visitor and load_snippet_roi must agree on it.
constexpr std::string_view kUseRoiKey = "CSkewDetect.use_snippet_roi";
constexpr std::string_view kAspectDiffKey = "CSkewDetect.document_estimated_aspect_diff.double";

// Calls `visit` with the key or keys, and the member, of all that is stored in the side's bag.
template <class Result, class Visit>
void visit_stored_members(const SettingsStore& store, Result& result, Visit visit) {
  visit("CSkewDetect.rect_dev_attempted.Bool", result.rect_dev_attempted);
  visit("CSkewDetect.rect_dev_detected.Bool", result.rect_dev_detected);
  visit("CSkewDetect.rect_dev_corrected.Bool", result.rect_dev_corrected);
  visit("CSkewDetect.rect_dev_90_error.Double", result.rect_dev_90_error);
  visit("CSkewDetect.image_blurry.Bool", result.image_blurry);
  visit("CSkewDetect.image_blur_score.Int", result.image_blur_score);
  visit("CSkewDetect.image_blur_spread.Int", result.image_blur_spread);
  visit("CSkewDetect.image_oversaturated.Bool", result.image_oversaturated);
  visit("CSkewDetect.image_undersaturated.Bool", result.image_undersaturated);
  visit("CSkewDetect.illumination_correction_failed.Bool", result.illumination_correction_failed);
  visit(kPageColorKeys, result.page_color);

  visit(kSideKeys, result.sides);
  visit(kLmsKeys, result.tetragon_lms);
  visit(kCurrentLmsKeys, result.tetragon_lms_current);
  visit(kCropKeys, result.tetragon_crop);
  visit(kPageKeys, result.page_corners);
  visit(kUsePageKeys, result.use_page_corners);

  // The flag has to be visited before it is tested: in a load it has just come from the store at
  // that point, and it decides whether the region is read. A save without the flag leaves the
  // region's keys alone.
  visit(kUseRoiKey, result.use_snippet_roi);
  if (result.use_snippet_roi) visit(kRoiKeys, result.roi);
  // The offsets depend on a setting in the defaults bag, not on the result. If that setting is off
  // during a save, the offsets are not written, even when they are nonzero.
  if (switch_is_on(store, Bag::kDefaults, "CSkewDetect.recognize_text_snippet.Bool")) {
    visit("CSkewDetect.snippet_offset_x.Int", result.snippet_offset_x);
    visit("CSkewDetect.snippet_offset_y.Int", result.snippet_offset_y);
  }

  visit("CSkewDetect.Preserve_Bands.Bool", result.bands.preserve_bands);
  visit("CSkewDetect.Found_Bands.Bool", result.bands.found_bands);
  visit(kBandColorKeys, result.bands.color);
  visit(kBandWidthKeys, result.bands.width);

  visit("CSkewDetect.Scanner_Bkg_Bitdepth.Int", result.background.bitdepth);
  visit("CSkewDetect.Scanner_Bkg_Num.Int", result.background.num_samples);
  visit("CSkewDetect.Scanner_Bkg_Is_Black.Bool", result.background.is_black);
  visit(kBackgroundMinKeys, result.background.min);
  visit(kBackgroundMedianKeys, result.background.median);
  visit(kBackgroundMaxKeys, result.background.max);

  // Neither `found`, the page and alternative confidences nor the tetragon is stored. After a load
  // they still hold what page_result_accept_tetragon gave them: found, 100 percent, and the
  // fallback box.
  auto& page = result.page_result;
  visit("CSkwDet.Angle.Double", page.angle);
  visit("CSkwDet.PageAngle.Double", page.page_angle);
  visit("CSkwDet.AltAngle.Double", page.alt_angle);
  visit("CSkwDet.ShiftX.Double", page.shift_x);
  visit("CSkwDet.ShiftY.Double", page.shift_y);
  visit("CSkwDet.RotWidth.Int", page.rot_width);
  visit("CSkwDet.RotHeight.Int", page.rot_height);
  visit("CSkwDet.Confidence.Int", page.confidence);
  visit("CSkwDet.CropConfidence.Int", page.crop_confidence);
  visit(kCropConfidenceKeys, page.side_crop_confidence);
  visit("CSkwDet.Support.Int", page.support);
  visit("CSkwDet.MaxIndex.Int", page.max_index);
  visit("CSkwDet.DeskewType.Int", page.deskew_type);
}

// Whole pixels in 1/1200 inch.
int in_scanner_units(double pixels, int dpi) {
  constexpr double kUnitsPerInch = 1200;
  return dpi == 0 ? 0 : truncate(truncate(pixels) * kUnitsPerInch / dpi);
}

// Reports the box that deskew cuts out, not the detected page corners. The resolution is that of
// the image passed in, with x_dpi for horizontal and y_dpi for vertical values, so the two axes
// may scale differently.
void CSkwDet_SaveScannerCropInfo(SettingsStore& store, Bag bag, const ImageFormat& image,
                                 const page_detect_result_type& result) {
  // The iterator advances twice for each corner and has no check of its own, so the table and
  // kCorners must match in length.
  auto key = kScannerCornerKeys.begin();
  for (auto corner : kCorners) {
    const double_point_type point = result.use_page_corners.*corner;
    store.set_int(bag, *key++, in_scanner_units(point.x, image.x_dpi));
    store.set_int(bag, *key++, in_scanner_units(point.y, image.y_dpi));
  }
  const page_result_type& page = result.page_result;
  store.set_int(bag, "document_width_detected", in_scanner_units(page.rot_width, image.x_dpi));
  store.set_int(bag, "document_height_detected", in_scanner_units(page.rot_height, image.y_dpi));
  // Hundredths of a degree: 1.239 is stored as 123.
  store.set_int(bag, "skew_angle_detected", truncate(page.angle * 100));
  // These flags are set on every save, whatever the detection found.
  store.set_int(bag, "PlusFeatures.Skew.Detection.Completed", 1);
  store.set_int(bag, "crop_info_available", 1);
  store.set_int(bag, "skew_detection_complete", 1);
}

// The size goes into the defaults bag and not into the side's, so a later save replaces it. A
// dimension of 0 means unknown and is skipped, which leaves an earlier value in place, but the
// aspect difference is written every time.
void save_document_size(SettingsStore& store, const page_detect_result_type& result) {
  const auto save_if_known = [&](std::string_view key, double inches) {
    if (inches > 0) store.set_double(Bag::kDefaults, key, inches);
  };
  save_if_known("CSkewDetect.document_smaller_dim.double", result.document_smaller_dim);
  save_if_known("CSkewDetect.document_larger_dim.double", result.document_larger_dim);
  store.set_double(Bag::kDefaults, kAspectDiffKey, result.document_estimated_aspect_diff);
}

}  // namespace

void CSkwDet_SavePageDetectResults(SettingsStore& store, Bag bag, const ImageFormat& image,
                                   const page_detect_result_type& result) {
  store.set_int(bag, "CSkewDetect.Results_Valid.Bool", 1);
  visit_stored_members(store, result, [&](const auto& key, const auto& member) {
    write_stored(store, bag, key, member);
  });
  const Rgb page = result.page_color;
  // Weights of 1, 7 and 2 tenths in whole numbers. Red 200, green 100 and blue 50 give (50 + 700 +
  // 400) / 10 = 115, and white stays 255 because the weights add up to 10.
  store.set_int(bag, "CSkewDetect.Page_Gray.Byte",
                (page.blue + 7 * page.green + 2 * page.red) / 10);
  // Areas to be filled take the shade of the background seen around the page, black or white.
  store.set_int(bag, "SkewCorrection.fill_value", result.background.is_black ? kBlack : kWhite);
  CSkwDet_SaveScannerCropInfo(store, bag, image, result);
  save_document_size(store, result);
}

// The order matters: the fallbacks are set first and the stored values are read over them.
// Reversed, accepting the tetragon would wipe out the stored page result.
page_detect_result_type CSkwDet_LoadResults(const SettingsStore& store, Bag bag,
                                            const ImageFormat& image) {
  page_detect_result_type result;
  result.page_color = Rgb::gray(kWhite);
  const auto precrop = CSkwDet_LoadPrecropInfo(store, bag, image.width, image.height);
  // Without a precrop region the page is the whole image. Corners are inclusive pixels, so an
  // image 1700 wide has its right corners at 1699, and page_result_accept_tetragon turns that back
  // into a rot_width of 1700.
  result.page_result.tetragon =
      precrop ? precrop->roi_bounds : upright_tetragon(0, 0, image.width - 1, image.height - 1);
  result.page_corners = page_result_accept_tetragon(result.page_result);
  // Until stored corners say otherwise, the box to cut out is the page itself.
  result.use_page_corners = result.page_corners;

  visit_stored_members(
      store, result, [&](const auto& key, auto& member) { read_stored(store, bag, key, member); });
  read_stored(store, bag, kAspectDiffKey, result.document_estimated_aspect_diff);
  return result;
}

// Reads the region alone, without loading the full result. An unset flag gives nullopt, which a
// caller can tell from a region whose corners are all zero.
std::optional<tetragon_type> load_snippet_roi(const SettingsStore& store, Bag bag) {
  if (!switch_is_on(store, bag, kUseRoiKey)) return std::nullopt;
  tetragon_type roi{};
  read_stored(store, bag, kRoiKeys, roi);
  return roi;
}

}  // namespace eqpx
