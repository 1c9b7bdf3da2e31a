/*
 * Builds the complete record that page detection works from. Call-wide and per-side tables are
 * read first, then the keys that may be narrowed to a side or image kind; later steps reconcile
 * these values with each other, with the scanner's report and with an outline given by the host.
 * The order matters, since later steps test fields that earlier ones set. Loading also writes to
 * the store: it clears the pending polar rotation and may switch off MICR keys. Previews run the
 * same loader on an empty store and then adjust the result.
 */
#include "engine/records/settings/page_detect_settings.h"

#include <algorithm>
#include <utility>

#include "engine/records/settings/deskew_settings.h"
#include "engine/records/settings/enable_rules.h"
#include "engine/records/settings/given_page_keys.h"
#include "engine/records/settings/page_detect_keys.h"
#include "engine/records/settings/phone_cameras.h"
#include "engine/records/settings/stored_value.h"

namespace eqpx {
namespace {

using pagekeys::Settings;

// Paired by position with the left, right, top and bottom of a PerSide, as are the two arrays
// below.
constexpr Keys<4> kOffsetKeys = {"CSkewDetect.offsets.left", "CSkewDetect.offsets.right",
                                 "CSkewDetect.offsets.top", "CSkewDetect.offsets.bottom"};
constexpr Keys<4> kCropConfidenceKeys = {
    "CSkewDetect.min_ok_crop_confidence_left", "CSkewDetect.min_ok_crop_confidence_right",
    "CSkewDetect.min_ok_crop_confidence_top", "CSkewDetect.min_ok_crop_confidence_bottom"};
constexpr Keys<4> kShadowKeys = {
    "CSkewDetect.Remove_Shadows_Left.Int", "CSkewDetect.Remove_Shadows_Right.Int",
    "CSkewDetect.Remove_Shadows_Top.Int", "CSkewDetect.Remove_Shadows_Bottom.Int"};

// Both the smallest factor accepted and the one that means no reduction: load_size_and_scaling
// turns scaling off at it.
constexpr int kNoScaleDownFactor = 60;

constexpr Setting<Settings> kScaleDownKeys[] = {
    {"CSkewDetect.scale_image_down.Bool", &Settings::scale_image_down, false},
    {"CSkewDetect.scale_down_factor.Int",
     &Settings::scale_down_factor,
     120,
     {.min = kNoScaleDownFactor}},
    {"CSkewDetect.determine_scaling_factor.Bool", &Settings::determine_scaling_factor, false},
    {"CSkewDetect.minimum_dpi.Int", &Settings::minimum_dpi, 0},
};

constexpr Setting<Settings> kSnippetMarginKeys[] = {
    {"CSkewDetect.text_Snippet_Margin_Min.Int", &Settings::text_snippet_margin_min, 50},
    {"CSkewDetect.text_Snippet_Margin_Max.Int", &Settings::text_snippet_margin_max, 300},
};

// The keys of one end of the background's range.
struct BoundKeys {
  std::string_view gray;
  Keys<3> color;
};

struct ThresholdKeys {
  std::string_view white;
  BoundKeys dark;
  BoundKeys bright;
};

constexpr ThresholdKeys kImageThresholdKeys = {
    "CSkewDetect.white_bkg_threshold",
    {"CSkewDetect.org_dark_gray_bkg_threshold",
     {"CSkewDetect.org_dark_red_bkg_threshold", "CSkewDetect.org_dark_green_bkg_threshold",
      "CSkewDetect.org_dark_blue_bkg_threshold"}},
    {"CSkewDetect.org_bright_gray_bkg_threshold",
     {"CSkewDetect.org_bright_red_bkg_threshold", "CSkewDetect.org_bright_green_bkg_threshold",
      "CSkewDetect.org_bright_blue_bkg_threshold"}}};

constexpr ThresholdKeys kDifferenceThresholdKeys = {
    "CSkewDetect.white_bkg_threshold_diff_image",
    {"CSkewDetect.dark_gray_bkg_threshold",
     {"CSkewDetect.dark_red_bkg_threshold", "CSkewDetect.dark_green_bkg_threshold",
      "CSkewDetect.dark_blue_bkg_threshold"}},
    {"CSkewDetect.bright_gray_bkg_threshold",
     {"CSkewDetect.bright_red_bkg_threshold", "CSkewDetect.bright_green_bkg_threshold",
      "CSkewDetect.bright_blue_bkg_threshold"}}};

constexpr uint8_t kUndecidedBackground = 128;
// One above undecided, so it is the lowest level that normalize_bkg_thresholds takes for a white
// background.
constexpr uint8_t kDarkestWhiteBackground = 129;
constexpr size_t kMaxDeviceNameLength = 31;

// Reads keys in their narrowest form that the store has: for the side and the image kind, for the
// side, for the kind, or as given. An absent key leaves the value alone.
struct NarrowingReader {
  const SettingsStore& store;
  Bag bag;
  PageSide side;
  int bits;

  // Only the keys of page detection have variants; any other counts as absent.
  template <class T>
  bool read(std::string_view key, T& value) const {
    constexpr std::string_view kPrefix = "CSkewDetect.";
    if (!key.starts_with(kPrefix)) return false;
    const size_t name_start = kPrefix.size();
    const String face = side == PageSide::kFront ? "front." : "back.";
    const String kind = bits == 1 ? "binary." : bits == 8 ? "gray." : "color.";
    // For the back of an 8-bit image, CSkewDetect.offsets.left is sought as
    // CSkewDetect.back.gray.offsets.left, CSkewDetect.back.offsets.left,
    // CSkewDetect.gray.offsets.left and at last as given. The first one found ends the search, so
    // a side's key wins over an image kind's.
    for (const String& qualifier : {face + kind, face, kind, String()}) {
      if (read_stored(store, bag, String(key).insert(name_start, qualifier), value)) return true;
    }
    return false;
  }

  template <size_t N, class Record>
  void read(const Keys<N>& keys, Record& record) const {
    // Each entry is narrowed on its own, so the left value may come from a side's key and the
    // right one from the general key.
    const auto numbers = numbers_of(record);
    for (size_t i = 0; i < N; ++i) read(keys[i], *numbers[i]);
  }

  template <class T>
  PerSide<T> read_sides(const Keys<4>& keys, T fallback) const {
    PerSide<T> values = {fallback, fallback, fallback, fallback};
    read(keys, values);
    return values;
  }

  // `level` is the caller's default and the result when no key applies. In colour it fills the
  // three channels first, so a missing channel key leaves that channel at it.
  Rgb read_bound(const BoundKeys& keys, uint8_t level) const {
    if (bits == 8) read(keys.gray, level);
    Rgb color = Rgb::gray(level);
    if (bits == 24) read(keys.color, color);
    return color;
  }
};

void load_background_thresholds(const NarrowingReader& reader, Settings& settings) {
  const bool has_levels = reader.bits == 8 || reader.bits == 24;
  bkg_thresholds_type& image = settings.bkg_thresholds;
  // An image without gray levels starts from 0, and both ends of its range start from its white
  // level, a range of one value.
  image.white = has_levels ? kUndecidedBackground : 0;
  reader.read(kImageThresholdKeys.white, image.white);
  image.dark = reader.read_bound(kImageThresholdKeys.dark, has_levels ? kBlack : image.white);
  image.bright = reader.read_bound(kImageThresholdKeys.bright, has_levels ? kWhite : image.white);
  normalize_bkg_thresholds(image);

  bool binarize = false;
  // use_binarized_image counts only when use_image is stored in none of its forms. A 1-bit image
  // overrides both.
  if (!reader.read("CSkewDetect.use_image", settings.use_image)) {
    reader.read("CSkewDetect.use_binarized_image", binarize);
  }
  if (binarize || reader.bits == 1) settings.use_image = kBinarizedImage;
  if (settings.use_image != kDifferenceImage) return;

  bkg_thresholds_type& difference = settings.diff_bkg_thresholds;
  reader.read(kDifferenceThresholdKeys.white, difference.white);
  // Forced above undecided: a stored 100 becomes 129, so normalising keeps the whole range at or
  // above white.
  difference.white = std::max(difference.white, kDarkestWhiteBackground);
  difference.dark = reader.read_bound(kDifferenceThresholdKeys.dark,
                                      has_levels ? kDarkestWhiteBackground : kWhite);
  difference.bright = reader.read_bound(kDifferenceThresholdKeys.bright, kWhite);
  normalize_bkg_thresholds(difference);
}

Status load_narrowable(const NarrowingReader& reader, Settings& settings) {
  constexpr int kDefaultOffset = 2;
  // The null store fills in plain defaults first, because the reader leaves a field alone when its
  // key is absent.
  EQPX_TRY(load_settings(nullptr, reader.bag, pagekeys::kNarrowableKeys, settings));
  for (const Setting<Settings>& row : pagekeys::kNarrowableKeys) {
    std::visit([&](auto member) { reader.read(row.key, settings.*member); }, row.member);
  }
  settings.offsets = reader.read_sides(kOffsetKeys, kDefaultOffset);

  // The colour edge must be final by now, since it is the default for the gray one.
  settings.thr_streak_gray_edge = settings.thr_streak_color_edge;
  reader.read("CSkewDetect.thr_streak_gray_edge", settings.thr_streak_gray_edge);

  int crop_confidence = -1;
  reader.read("CSkewDetect.min_ok_crop_confidence", crop_confidence);
  settings.min_ok_crop_confidence = reader.read_sides(kCropConfidenceKeys, crop_confidence);

  // The general switch is the fallback for the sides, so it is used here before the next line may
  // change it. One side with a nonzero key then turns the general switch on; sides set to 0 do not
  // turn it off.
  settings.remove_shadows_at = reader.read_sides<int>(kShadowKeys, settings.remove_shadows);
  for (Side side : kAllSides) settings.remove_shadows |= settings.remove_shadows_at[side] != 0;

  // These two speak of the sheet, so both sides go by the front's keys.
  const NarrowingReader front = {reader.store, reader.bag, PageSide::kFront, reader.bits};
  settings.trust_front_side = settings.trust_back_side = 1;
  front.read("CSkewDetect.trust_front_side", settings.trust_front_side);
  front.read("CSkewDetect.trust_back_side", settings.trust_back_side);

  load_background_thresholds(reader, settings);
  return Status::kOk;
}

Status load_size_and_scaling(const SettingsStore& store, Bag bag, Settings& settings) {
  constexpr int kDefaultWorkingDpi = 300;
  // Dimensions given the wrong way round are exchanged: 11 and 8.5 become 8.5 and 11. When the
  // larger one is 0, a smaller one stands alone and must not be moved.
  if (settings.document_larger_dim > 0 &&
      settings.document_smaller_dim > settings.document_larger_dim) {
    std::swap(settings.document_smaller_dim, settings.document_larger_dim);
  }
  if (output_color_format(store, bag) == ColorFormat::kColor) settings.convert_to_gray = false;
  settings.working_scaled_dpi = kDefaultWorkingDpi;
  if (settings.do_scale_to_dpi) return Status::kOk;

  EQPX_TRY(load_settings(&store, Bag::kDefaults, kScaleDownKeys, settings));
  if (settings.scale_down_factor == kNoScaleDownFactor) settings.scale_image_down = false;
  if (!settings.determine_scaling_factor) settings.minimum_dpi = 0;
  return Status::kOk;
}

Status load_band_readers(SettingsStore& store, Bag bag, Settings& settings) {
  if (settings.process_check_front) {
    // Written for later readers of the store; the fields already loaded into `settings` do not
    // change. The writes remain even if the next check fails.
    store.set_int(Bag::kDefaults, "CFindText.FindMICRLine", 0);
    store.set_int(Bag::kDefaults, "CRecText.DoRecognitionMICR.Bool", 0);
    if (settings.process_check_back) return Status::kBadSetting;
  }
  if (settings.process_check_front || settings.process_check_back || settings.find_micr_line ||
      settings.do_recognition_micr) {
    EQPX_TRY(load_check_settings(store, bag, settings.check));
    settings.check.check_max_aspect_diff = settings.document_max_aspect_diff;
    settings.check.check_max_rect_90_error = 0;  // A cheque is rectified however square it is.
  }
  if (settings.process_mrz_doc || settings.find_mrz_lines || settings.do_recognition_mrz) {
    EQPX_TRY(load_mrz_settings(store, bag, settings.mrz));
    settings.mrz.mrz_document_max_aspect_diff = settings.document_max_aspect_diff;
  }
  return Status::kOk;
}

Status load_rectification(const SettingsStore& store, Bag bag, Settings& settings) {
  // At least one method must be allowed, even when do_rectangularization is off.
  if (!settings.rectangularize_projective && !settings.rectangularize_curvature) {
    return Status::kBadSetting;
  }
  const bool is_check = settings.process_check_front || settings.process_check_back;
  if (settings.do_rectangularization && !is_check) {
    settings.fill_color_scanner_bkg =
        flag_is_set(store, bag, "CSkwCor.Fill_Color_Scanner_Bkg.Bool", true);
    settings.fill_color = load_fill_color(store, bag);
  }
  return Status::kOk;
}

// The angles are stored in hundredths of a degree.
void load_rotation(SettingsStore& store, Bag bag, Settings& settings) {
  // A page that the settings declare finished is not looked up in the scanner's report. The report
  // is read from the store's current results bag, not from `bag`.
  const ScannerState scanner = settings.page_already_deskewed_and_cropped
                                   ? ScannerState::kNothingDone
                                   : CSkwDet_ScannerState(store, store.current_results_bag());
  if (scanner == ScannerState::kSkipDetection) settings.page_already_deskewed_and_cropped = true;
  if (!settings.auto_deskew) settings.auto_deskew_content = false;
  // The scanner has straightened the sheet, so deskewing stays on only if the content is to be
  // straightened.
  if (scanner == ScannerState::kDeskewed && !settings.auto_deskew_content) {
    settings.auto_deskew = false;
  }

  double hundredths = store.get_int(Bag::kDefaults, "rotate_angle").value_or(0);
  // Added only if the scanner has not already turned the image by it.
  if (!flag_is_set(store, bag, "TvxScsi.PolarRotation.Complete")) {
    hundredths += store.get_int(Bag::kDefaults, "polar_rotate_angle").value_or(0);
  }
  // Cleared in either case, so that a later load from this store does not add the angle again.
  store.set_int(Bag::kDefaults, "polar_rotate_angle", 0);
  // The sign turns as well: 9000 plus a polar 150 gives -91.5 degrees.
  settings.rotation_angle = hundredths / -100;
  settings.passthrough_angle_thr =
      store.get_int(bag, "Deskew.ResampleMethod.AngleThreshold.Passthrough").value_or(1) / 100.0;
}

void load_given_outline(const SettingsStore& store, Bag bag, const ImageFormat& image,
                        Settings& settings) {
  if (settings.use_external_page_corners) {
    // Marked missing first, so that an absent key can be told from a corner at 0.
    for (double* value : numbers_of(settings.external_page_corners)) *value = kMissingCoordinate;
    read_stored(store, bag, kExternalCornerKeys, settings.external_page_corners);
  }
  if (settings.use_external_tetragon_sides) {
    read_stored(store, bag, kExternalSideKeys, settings.external_sides);
  }
  if (const auto region = CSkwDet_LoadPrecropInfo(store, bag, image.width, image.height)) {
    settings.use_precrop_roi = true;
    settings.precrop_roi = *region;
  }
}

Status load_text_snippet(const SettingsStore& store, Settings& settings) {
  // Set after load_given_outline has run, so a snippet by itself does not cause the corner keys to
  // be read.
  settings.use_external_page_corners = true;
  settings.auto_deskew_content = true;
  // Starts negative so that one absent key is enough to fail the check below: sorting puts its -1
  // into left or top.
  Rect given = {-1, -1, -1, -1};
  read_stored(store, Bag::kDefaults, kSnippetKeys, given);
  Rect& box = settings.text_snippet;
  box = {std::min(given.left, given.right), std::min(given.top, given.bottom),
         std::max(given.left, given.right), std::max(given.top, given.bottom)};
  if (box.left < 0 || box.top < 0) return Status::kBadSetting;
  return load_settings(&store, Bag::kDefaults, kSnippetMarginKeys, settings);
}

void tune_for_phone_camera(Settings& settings) {
  settings.do_rectangularization_detection = true;
  settings.try_parabolic_fit = true;
  settings.estimate_dpi = true;
  settings.correct_illumination = true;
  settings.preserve_page_corners_black = true;
  settings.offsets = {};
  settings.double_bkg_check = 1;
  settings.dist_bkg_check = 32;
  settings.choose_bkg_check = 1;
  settings.color_stats_error_sum_thr_white_bkg = 18;
  settings.color_stats_error_sum_thr_black_bkg = 36;
  settings.min_num_edge_neighbors_black_bkg = 2;
  settings.correct_height = 0;
  settings.remove_shadows = true;
  settings.shadow_step = 3;
  settings.shadow_dist = 100;
  settings.local_bkg_search = true;
}

}  // namespace

void normalize_bkg_thresholds(bkg_thresholds_type& thresholds) {
  constexpr std::array kChannels = {&Rgb::red, &Rgb::green, &Rgb::blue};
  auto& [white, dark, bright] = thresholds;
  for (auto channel : kChannels) {
    // Done per channel, which also meets the demand of std::clamp below that the low bound not
    // exceed the high one.
    if (dark.*channel > bright.*channel) std::swap(dark.*channel, bright.*channel);
  }
  // Undecided moves to the nearest end of the green range: 150 to 220 gives 150, 20 to 90 gives
  // 90, and 100 to 200 leaves 128.
  if (white == kUndecidedBackground) white = std::clamp(white, dark.green, bright.green);
  // The range spans the middle and cannot settle the background's side, so it is opened to the
  // full extent.
  if (white == kUndecidedBackground) {
    dark = Rgb::gray(kBlack);
    bright = Rgb::gray(kWhite);
    return;
  }
  // White 200 with a range of 100 to 240 gives 200 to 240; white 90 with 20 to 240 gives 20 to 90.
  const uint8_t lowest = white > kUndecidedBackground ? white : kBlack;
  const uint8_t highest = white > kUndecidedBackground ? kWhite : white;
  for (auto channel : kChannels) {
    dark.*channel = std::clamp(dark.*channel, lowest, highest);
    bright.*channel = std::clamp(bright.*channel, lowest, highest);
  }
}

Status detection_progress_type::advance() const {
  // The counter belongs to the caller and is reached through a pointer, which is why a const
  // method can advance it.
  const int steps = step_counter ? ++*step_counter : 0;
  // With count 2, 3 steps and a maximum of 10, 50 percent is reported. A maximum of 0 skips the
  // report and the division, yet the abort check still runs.
  if (max_count > 0) host.report(truncate((1.0 * count + steps) * 100 / max_count));
  return host.check_abort();
}

Status CSkwDet_LoadSettings(SettingsStore& store, PageSide side, const ImageFormat& image,
                            int* step_counter, Settings& settings) {
  const Bag bag = results_bag(side);
  // Wipes a reused record, so it must come before progress is set. The record then keeps the
  // step_counter pointer, and the counter has to outlive its use.
  settings = {};
  settings.progress = {
      store.host, store.get_int(Bag::kDefaults, "CSkwDet.ProgressCount.Int").value_or(0),
      store.get_int(Bag::kDefaults, "CSkwDet.ProgressMaxCount.Int").value_or(0), step_counter};
  EQPX_TRY(load_settings(&store, Bag::kDefaults, pagekeys::kCallKeys, settings));
  EQPX_TRY(load_settings(&store, bag, pagekeys::kSideKeys, settings));
  EQPX_TRY(load_narrowable({store, bag, side, image.bits}, settings));
  EQPX_TRY(load_size_and_scaling(store, bag, settings));
  EQPX_TRY(load_band_readers(store, bag, settings));
  EQPX_TRY(load_rectification(store, bag, settings));
  load_rotation(store, bag, settings);
  load_given_outline(store, bag, image, settings);
  if (settings.recognize_text_snippet) EQPX_TRY(load_text_snippet(store, settings));
  for (String* name : {&settings.device_manufacturer, &settings.device_model}) {
    *name = name->substr(0, kMaxDeviceNameLength);
  }
  complete_camera_optics(settings);
  return Status::kOk;
}

page_detect_settings_type init_preview_page_detect_settings(int device_type, int bits) {
  constexpr int kMinScannerDpi = 50;
  Settings settings;
  SettingsStore empty;  // With which the loader cannot fail.
  static_cast<void>(
      CSkwDet_LoadSettings(empty, PageSide::kFront, {.bits = bits}, nullptr, settings));

  // A preview knows neither the document nor the camera, and makes no gray image.
  settings.document_max_aspect_diff = 0;
  settings.small_document_larger_dim = 0;
  settings.medium_document_larger_dim = 0;
  settings.large_document_larger_dim = 0;
  settings.sensor_defaults_index = 0;
  settings.wei_blue_to_gray = settings.wei_green_to_gray = settings.wei_red_to_gray = 0;

  if (device_type == kPhoneCameraDevice) {
    tune_for_phone_camera(settings);
  } else {
    settings.min_valid_dpi = kMinScannerDpi;
    settings.stop_on_invalid_dpi = false;
  }
  return settings;
}

ScannerState CSkwDet_ScannerState(const SettingsStore& store, Bag bag) {
  const auto is_set = [&](std::string_view key) { return flag_is_set(store, bag, key); };
  if (!is_set("SystemConfig.QPXHardwareAvailable")) return ScannerState::kNothingDone;
  // Comes before the deskew test: a very long sheet skips detection even if nothing was deskewed.
  if (is_set("Tvxscsi.DocSetup.VeryLongDoc.Enable")) return ScannerState::kSkipDetection;
  // A step counts only if it was both asked for and reported complete.
  if (!is_set("auto_deskew") || !is_set("TvxScsi.Deskew.Complete")) {
    return ScannerState::kNothingDone;
  }
  // Cropping counts only on top of deskewing; a sheet that was cropped but not deskewed has
  // already left as kNothingDone.
  const bool cropped = is_set("auto_crop") && is_set("TvxScsi.AutoCrop.Complete");
  return cropped ? ScannerState::kSkipDetection : ScannerState::kDeskewed;
}

}  // namespace eqpx
