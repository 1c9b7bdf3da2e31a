#include "engine/records/settings/binarize_settings.h"

#include <algorithm>

#include "engine/core/text.h"
#include "engine/records/settings/stored_value.h"

namespace eqpx {
namespace {

using Settings = binarize_settings_type;
using Channel = binarize_channel_settings;
using DotMatrix = dot_matrix_settings;

constexpr Setting<Settings> kKeys[] = {
    {"CBinarize.Desharpen.Bool", &Settings::desharpen, false},
    {"CBinarize.Enhance_Binarization.Int", &Settings::enhancement_level, 0},
    {"CBinarize.Thicken_Original_Edges.Int", &Settings::thicken_original_edges, 0},
    {"CBinarize.Thicken_Enhanced_Edges.Int", &Settings::thicken_enhanced_edges, 0},
    {"CBinarize.Avoid_Scanner_Bkg.Bool", &Settings::avoid_scanner_bkg, false},
    {"QPX.Ignore.Pictures.Enable", &Settings::ignore_pictures, false},
    {"QPX.Analyze.Color.Enable", &Settings::analyze_color, false},
    {"QPX.Dither.Detection.Enable", &Settings::dither_detection, false},
    {"intelligent_brightness_enabled", &Settings::intelligent_brightness, true},
    {"intelligent_contrast_enabled", &Settings::intelligent_contrast, true},
    {"CBinarize.Use_Edge_Auto_Brightness_Always.Bool", &Settings::use_edge_auto_brightness_always,
     false},
    {"Threshold.alpha_strength", &Settings::alpha_strength, 128},
    {"CBinarize.Edge_Aggr.Int", &Settings::edge_aggressiveness, 168},
    {"CBinarize.Darken_Oversaturated.Bool", &Settings::darken_oversaturated, true},
    {"CBinarize.Oversaturation_Coe.Int", &Settings::oversaturation_coe, 250},
    {"CBinarize.Do_Adv_Clarity.Bool", &Settings::do_adv_clarity, true},
    {"CBinarize.Text_By_Auto_Orientation.Bool", &Settings::text_by_auto_orientation, true},
    {"CBinarize.Num_Text_Comp.Int", &Settings::num_text_comp, 400},
    {"CBinarize.Max_Speck_Count.Int", &Settings::max_speck_count, 20, kPositive},
    {"CBinarize.Min_Speck_Count.Int", &Settings::min_speck_count, 3},
    {"CBinarize.Speck_Line_Min.Int", &Settings::speck_line_min, 3},
    {"CBinarize.Speck_Spread.Int", &Settings::speck_spread, 3},
    {"CBinarize.Block_Step.Int", &Settings::block_step, 24, kPositive},
    {"CBinarize.Speck_Score_Coeff.Int", &Settings::speck_score_coeff, 100000},
    {"CBinarize.Thr_Aspect_Ratio_Allow.Double", &Settings::aspect_ratio_allow, 0.2},
    {"CBinarize.Thr_Aspect_Ratio_Kill.Double", &Settings::aspect_ratio_kill, 0.05},
    {"CBinarize.Angle_Dev_45.Int", &Settings::angle_dev_45, 25},
    {"CBinarize.Thr_100_Min_Comp_Dim.Int", &Settings::min_comp_dim_100, 10},
    {"CBinarize.Thr_200_Min_Comp_Dim.Int", &Settings::min_comp_dim_200, 12},
    {"CBinarize.Thr_300_Min_Comp_Dim.Int", &Settings::min_comp_dim_300, 14},
    {"CBinarize.Thr_400_Min_Comp_Dim.Int", &Settings::min_comp_dim_400, 16},
};

constexpr Setting<DotMatrix> kDotMatrixKeys[] = {
    {"Advanced_Threshold_Dot_Matrix_Image_Enable", &DotMatrix::enable, false},
    {"CBinarize.DM_Step.Int", &DotMatrix::step, 96},
    {"CBinarize.DM_Line_Height.Int", &DotMatrix::line_height, 20},
    {"CBinarize.DM_Line_Height_Delta.Int", &DotMatrix::line_height_delta, 4},
    {"CBinarize.DM_Line_Jump.Int", &DotMatrix::line_jump, 2},
    {"CBinarize.DM_Line_Increase.Int", &DotMatrix::line_increase, 3},
    {"CBinarize.DM_Blank_Lines.Int", &DotMatrix::blank_lines, 4},
    {"CBinarize.DM_Blank_Lines_Count.Int", &DotMatrix::blank_lines_count, 4},
    {"CBinarize.DM_Blank_Gap.Int", &DotMatrix::blank_gap, 1},
    {"CBinarize.DM_Min_Fill_Perc.Int", &DotMatrix::min_fill_perc, 5},
    {"CBinarize.DM_Max_Fill_Perc.Int", &DotMatrix::max_fill_perc, 25},
    {"CBinarize.DM_Vert_Fill_Thr.Int", &DotMatrix::vert_fill_thr, 7},
};

// What steers the loading without being kept.
struct Controls {
  int cleanup_slider;
  int contrast_slider;
  int global_threshold;
  int detected_brightness;
  bool manual_contrast_smoothing;
};

constexpr int kSliderPositions = 5;
constexpr SettingRules kSlider = {
    .min = 1, .max = kSliderPositions, .out_of_range = OutOfRange::kClamp};

constexpr Setting<Controls> kControlKeys[] = {
    {"CBinarize.Cleanup_Slider_Pos.Int", &Controls::cleanup_slider, 3, kSlider},
    {"CBinarize.Contrast_Slider_Pos.Int", &Controls::contrast_slider, 3, kSlider},
    {"global_threshold", &Controls::global_threshold, 128},
    {"Contrast.detected_brightness", &Controls::detected_brightness, 128},
    {"CBinarize.Manual_Contrast_Smoothing.Bool", &Controls::manual_contrast_smoothing, false},
};

// A setting with a key and a default for each position of a slider. The key is the stem and the
// position: "CBinarize.Step_3.Int".
template <class Record>
struct SliderSetting {
  Setting<Record> stem;
  std::array<int, kSliderPositions> defaults;
};

constexpr SliderSetting<Settings> kContrastKeys[] = {
    {{"CBinarize.Smooth_Image", &Settings::smooth_image}, {0, 0, 1, 1, 1}},
    {{"CBinarize.Protect_Small_Text", &Settings::protect_small_text}, {1, 1, 1, 0, 0}},
    {{"CBinarize.Sand1x1", &Settings::sand_1x1}, {1, 1, 1, 1, 1}},
    {{"CBinarize.Fill1x1nh", &Settings::fill_1x1}, {1, 1, 1, 1, 1}},
    {{"CBinarize.Kill_Small_Diagonals", &Settings::kill_small_diagonals}, {1, 1, 1, 1, 1}},
    {{"CBinarize.Step_In", &Settings::step_in}, {25, 25, 25, 25, 25}},
    {{"CBinarize.Step", &Settings::step, 0, kPositive}, {3, 3, 3, 3, 3}},
    {{"CBinarize.Bkg_Suppression_Coe", &Settings::bkg_suppression_coe}, {75, 100, 120, 180, 240}},
    {{"CBinarize.Min_Auto_Brightness", &Settings::min_auto_brightness}, {25, 25, 25, 25, 25}},
    {{"CBinarize.Max_Auto_Brightness", &Settings::max_auto_brightness}, {200, 200, 200, 200, 200}},
    {{"CBinarize.Enhanced_Run_Contrast_Delta", &Settings::enhanced_run_contrast_delta},
     {5, 10, 20, 30, 40}},
    {{"CBinarize.Penalty_Bright", &Settings::penalty_bright}, {4, 4, 4, 4, 4}},
    {{"CBinarize.Penalty_Dark", &Settings::penalty_dark}, {2, 2, 2, 2, 2}},
    {{"CBinarize.Penalty_Flat", &Settings::penalty_flat}, {7, 7, 7, 7, 7}},
    {{"CBinarize.Min_Comp_Size", &Settings::min_comp_size}, {0, 0, 0, 0, 0}},
    {{"CBinarize.Min_Slant_Length", &Settings::min_slant_length}, {0, 0, 0, 0, 0}},
    {{"CBinarize.Min_Aspect_Ratio", &Settings::min_aspect_ratio}, {0, 0, 0, 0, 0}},
    {{"CBinarize.Wei_Blue_To_Gray",
      &Settings::wei_blue_to_gray,
      0,
      {.alias = "CBinarize.Wei_Blue_To_Gray.Int"}},
     {4, 4, 4, 4, 4}},
    {{"CBinarize.Wei_Green_To_Gray",
      &Settings::wei_green_to_gray,
      0,
      {.alias = "CBinarize.Wei_Green_To_Gray.Int"}},
     {7, 7, 7, 7, 7}},
    {{"CBinarize.Wei_Red_To_Gray",
      &Settings::wei_red_to_gray,
      0,
      {.alias = "CBinarize.Wei_Red_To_Gray.Int"}},
     {5, 5, 5, 5, 5}},
};

constexpr SliderSetting<Settings> kCleanupKeys[] = {
    {{"CBinarize.Allowed_Text_Loss_Perc", &Settings::allowed_text_loss_perc}, {0, 5, 10, 15, 20}},
    {{"CBinarize.Small_Speck_Thr", &Settings::small_speck_thr}, {500, 300, 200, 100, 50}},
    {{"CBinarize.Large_Speck_Thr", &Settings::large_speck_thr}, {1000, 500, 250, 100, 50}},
};

constexpr SliderSetting<DotMatrix> kDotMatrixCleanupKeys[] = {
    {{"CBinarize.Image_Faint_DM_Thr", &DotMatrix::image_faint_thr}, {3, 5, 10, 15, 20}},
};

constexpr auto kMinContrast = &Channel::min_allowed_contrast;
constexpr auto kMaxContrast = &Channel::max_allowed_contrast;

constexpr SliderSetting<Channel> kGrayKeys[] = {
    {{"CBinarize.Min_Allowed_Contrast", kMinContrast}, {5, 10, 13, 18, 24}},
    {{"CBinarize.Max_Allowed_Contrast", kMaxContrast}, {40, 50, 100, 150, 180}},
};
constexpr SliderSetting<Channel> kRedKeys[] = {
    {{"CBinarize.Analyze_Red", &Channel::analyze}, {1, 1, 1, 1, 0}},
    {{"CBinarize.Min_Allowed_Contrast_Red", kMinContrast}, {15, 20, 30, 50, 70}},
    {{"CBinarize.Max_Allowed_Contrast_Red", kMaxContrast}, {90, 110, 120, 150, 180}},
};
constexpr SliderSetting<Channel> kGreenKeys[] = {
    {{"CBinarize.Analyze_Green", &Channel::analyze}, {1, 1, 1, 0, 0}},
    {{"CBinarize.Min_Allowed_Contrast_Green", kMinContrast}, {5, 10, 13, 18, 24}},
    {{"CBinarize.Max_Allowed_Contrast_Green", kMaxContrast}, {40, 50, 100, 150, 180}},
};
constexpr SliderSetting<Channel> kBlueKeys[] = {
    {{"CBinarize.Analyze_Blue", &Channel::analyze}, {1, 1, 0, 0, 0}},
    {{"CBinarize.Min_Allowed_Contrast_Blue", kMinContrast}, {25, 50, 70, 80, 100}},
    {{"CBinarize.Max_Allowed_Contrast_Blue", kMaxContrast}, {150, 170, 200, 210, 220}},
};

struct ChannelKeys {
  Channel Settings::*channel;
  std::string_view edge_threshold;
  std::string_view enhanced_edge_threshold;
  std::span<const SliderSetting<Channel>> by_contrast;
};

constexpr ChannelKeys kChannelKeys[] = {
    {&Settings::gray, "edge_threshold", "edge_threshold_enhanced", kGrayKeys},
    {&Settings::red, "edge_threshold_red", "edge_threshold_enhanced_red", kRedKeys},
    {&Settings::green, "edge_threshold_green", "edge_threshold_enhanced_green", kGreenKeys},
    {&Settings::blue, "edge_threshold_blue", "edge_threshold_enhanced_blue", kBlueKeys},
};

constexpr int kDefaultEdgeThreshold = 128;
constexpr std::string_view kDefaultCoefficients = "30.5109 -60.2465 44.5747 -8.9226 1.7945 19.2954";
constexpr size_t kMaxCoefficientText = 255;

String slider_key(std::string_view stem, int position) {
  return String(stem) + format_text("_%d", position);
}

template <class Record>
Status load_at_position(const SettingsStore* store, Bag bag,
                        std::span<const SliderSetting<std::type_identity_t<Record>>> table,
                        int position, Record& record) {
  for (const SliderSetting<Record>& entry : table) {
    Setting<Record> row = entry.stem;
    const String key = slider_key(row.key, position);
    row.key = key;
    row.default_number = entry.defaults[position - 1];
    EQPX_TRY(load_settings(store, bag, {&row, 1}, record));
  }
  return Status::kOk;
}

Status load_channel(const SettingsStore* store, Bag bag, const ChannelKeys& keys, int position,
                    Settings& settings) {
  Channel& channel = settings.*keys.channel;
  EQPX_TRY(load_at_position(store, bag, keys.by_contrast, position, channel));
  channel.analyze = channel.analyze && settings.analyze_color;
  if (settings.intelligent_contrast) {
    channel.edge_threshold = channel.enhanced_edge_threshold = kAutomaticThreshold;
    return Status::kOk;
  }
  const Setting<Channel> given[] = {
      {keys.edge_threshold, &Channel::edge_threshold, kDefaultEdgeThreshold},
      {keys.enhanced_edge_threshold, &Channel::enhanced_edge_threshold, kDefaultEdgeThreshold},
  };
  return load_settings(store, bag, given, channel);
}

int brightness_threshold(const Settings& settings, const Controls& controls) {
  if (!settings.intelligent_brightness) return truncate(255.0 - controls.global_threshold);
  if (settings.intelligent_contrast || settings.use_edge_auto_brightness_always) {
    return kAutomaticThreshold;
  }
  return truncate(255.0 - controls.detected_brightness);
}

// The number after the last blank is the last coefficient; the others fill up from the first.
std::array<double, 10> parse_coefficients(std::string_view text) {
  constexpr std::string_view kNumberChars = "0123456789-.";
  std::array<double, 10> coefficients{};
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  if (const size_t blank = text.rfind(' '); blank != text.npos) {
    coefficients.back() = parse_double(text.substr(blank));
    text = text.substr(0, blank);
  }
  for (size_t index = 0; index + 1 < coefficients.size(); ++index) {
    const size_t start = text.find_first_of(kNumberChars);
    if (start == text.npos) break;
    const size_t end = std::min(text.find_first_not_of(kNumberChars, start), text.size());
    coefficients[index] = parse_double(text.substr(start, end - start));
    text.remove_prefix(end);
  }
  return coefficients;
}

int slider_position(int fixed, int stored) {
  return fixed >= 1 && fixed <= kSliderPositions ? fixed : stored;
}

}  // namespace

Status CBinarize_LoadSettings(const SettingsStore* store, Bag bag, Settings& settings,
                              const BinarizeOverrides& overrides) {
  settings = {};
  Controls controls{};
  EQPX_TRY(load_settings(store, bag, kControlKeys, controls));
  EQPX_TRY(load_settings(store, bag, kKeys, settings));
  EQPX_TRY(load_settings(store, bag, kDotMatrixKeys, settings.dot_matrix));
  settings.ignore_pictures = overrides.ignore_pictures.value_or(settings.ignore_pictures);
  settings.analyze_color = overrides.analyze_color.value_or(settings.analyze_color);
  settings.dither_detection = overrides.dither_detection.value_or(settings.dither_detection);
  settings.brightness_threshold = brightness_threshold(settings, controls);

  const int contrast = slider_position(overrides.contrast_slider, controls.contrast_slider);
  EQPX_TRY(load_at_position(store, bag, kContrastKeys, contrast, settings));
  for (const ChannelKeys& keys : kChannelKeys) {
    EQPX_TRY(load_channel(store, bag, keys, contrast, settings));
  }
  if (!settings.intelligent_contrast && !controls.manual_contrast_smoothing) {
    settings.smooth_image = false;
  }
  String text(kDefaultCoefficients);
  if (store) read_stored(*store, bag, slider_key("CBinarize.Auto_Contrast_Coe", contrast), text);
  settings.auto_contrast_coe = parse_coefficients(text.substr(0, kMaxCoefficientText));

  const int cleanup = slider_position(overrides.cleanup_slider, controls.cleanup_slider);
  EQPX_TRY(load_at_position(store, bag, kCleanupKeys, cleanup, settings));
  EQPX_TRY(load_at_position(store, bag, kDotMatrixCleanupKeys, cleanup, settings.dot_matrix));

  const int64_t weight_sum =
      int64_t{settings.wei_blue_to_gray} + settings.wei_green_to_gray + settings.wei_red_to_gray;
  return weight_sum > 0 ? Status::kOk : Status::kBadSetting;
}

}  // namespace eqpx
