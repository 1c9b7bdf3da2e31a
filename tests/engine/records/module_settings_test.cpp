/*
 * Checks how module settings are read from the store into records: defaults, values derived from
 * other settings, refused values and the rules that switch a module on. Tests write a few keys,
 * mostly to the defaults bag, then load for one results bag and compare single fields. Loaders
 * report a value they cannot work with as kBadSetting, and some also write a result back to the
 * store. The field template parser is tested by itself, and again through the recognition settings
 * that use it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/records/field_template.h"
#include "engine/records/settings/barcode_settings.h"
#include "engine/records/settings/binarize_settings.h"
#include "engine/records/settings/deskew_settings.h"
#include "engine/records/settings/enable_rules.h"
#include "engine/records/settings/find_text_settings.h"
#include "engine/records/settings/orientation_settings.h"
#include "engine/records/settings/text_settings.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

using testing::ElementsAre;

class ModuleSettingsTest : public testing::Test {
 protected:
  void set(std::string_view key, int value) { store.set_int(Bag::kDefaults, key, value); }

  // Loads afresh on each call, so a test can change the store in between. It uses EXPECT_OK
  // because the ASSERT macros cannot be used in a function that returns a value.
  binarize_settings_type binarize(const BinarizeOverrides& overrides = {}) {
    binarize_settings_type settings;
    EXPECT_OK(CBinarize_LoadSettings(&store, bag, settings, overrides));
    return settings;
  }

  SettingsStore store;
  const Bag bag = Bag::kFrontResults;
};

TEST_F(ModuleSettingsTest, OrientationLowersTheThresholdsOfEnabledScripts) {
  set("CAOrient.Greek_Enabled.Bool", 2);
  set("CAOrient.Greek_Confidence_Thr.Int", 50);
  orientation_settings_type settings;
  ASSERT_OK(CAOrient_LoadSettings(&store, bag, settings));
  // Latin and Arabic are enabled here and show lowered thresholds. Greek's switch of 2 does not
  // count as on, so its 50 comes back unchanged.
  EXPECT_EQ(settings.scripts[kLatin].confidence_thr, 57);
  EXPECT_EQ(settings.scripts[kArabic].confidence_thr, 72);
  EXPECT_FALSE(settings.scripts[kGreek].enabled);
  EXPECT_EQ(settings.scripts[kGreek].confidence_thr, 50);
}

TEST_F(ModuleSettingsTest, BinarizationThresholdsFollowTheAutomaticSwitches) {
  // With nothing stored, the automatic switches are on and the thresholds hold a marker value, not
  // a level.
  EXPECT_EQ(binarize().brightness_threshold, kAutomaticThreshold);
  EXPECT_EQ(binarize().red.edge_threshold, kAutomaticThreshold);
  EXPECT_TRUE(binarize().smooth_image);

  set("intelligent_contrast_enabled", 0);
  set("Contrast.detected_brightness", 100);
  set("edge_threshold_enhanced_red", 40);
  // Without automatic contrast the threshold is the detected brightness inverted: 255 - 100 = 155.
  EXPECT_EQ(binarize().brightness_threshold, 155);
  EXPECT_EQ(binarize().red.edge_threshold, 128);
  EXPECT_EQ(binarize().red.enhanced_edge_threshold, 40);
  EXPECT_FALSE(binarize().smooth_image);

  set("intelligent_brightness_enabled", 0);
  set("global_threshold", 200);
  set("CBinarize.Manual_Contrast_Smoothing.Bool", 1);
  // With automatic brightness off as well, the global threshold replaces the detected brightness:
  // 255 - 200 = 55.
  EXPECT_EQ(binarize().brightness_threshold, 55);
  // Under manual contrast, smoothing depends on its own switch.
  EXPECT_TRUE(binarize().smooth_image);
}

TEST_F(ModuleSettingsTest, SlidersChooseTheirBlocks) {
  set("CBinarize.Contrast_Slider_Pos.Int", 9);
  set("CBinarize.Cleanup_Slider_Pos.Int", 0);
  set("CBinarize.Step_5.Int", 55);
  set("CBinarize.Small_Speck_Thr_1.Int", 11);
  set("CBinarize.Wei_Red_To_Gray.Int", 20);
  set("CBinarize.Wei_Red_To_Gray_2.Int", 22);
  store.set_string(bag, "CBinarize.Auto_Contrast_Coe_2.String", "1 -2.5,4 3  ");
  // Positions outside the range are held at its ends: contrast 9 reads block 5 and cleanup 0 reads
  // block 1.
  EXPECT_EQ(binarize().step, 55);
  EXPECT_EQ(binarize().small_speck_thr, 11);
  EXPECT_EQ(binarize().wei_red_to_gray, 20);

  // The override takes the place of the stored position 9, so the keys ending in _2 are read.
  // Colour analysis comes from the overrides too.
  const binarize_settings_type second = binarize({.contrast_slider = 2, .analyze_color = true});
  EXPECT_EQ(second.wei_red_to_gray, 22);
  EXPECT_TRUE(second.blue.analyze);
  EXPECT_FALSE(binarize({.contrast_slider = 2}).blue.analyze);
  // Blanks and commas both separate numbers, and trailing blanks do not count. The last number
  // goes to the last of the ten places, and the gap before it is filled with zeros.
  EXPECT_THAT(second.auto_contrast_coe, ElementsAre(1, -2.5, 4, 0, 0, 0, 0, 0, 0, 3));
}

TEST_F(ModuleSettingsTest, ValuesThatWouldHangOrDivideByZeroAreRefused) {
  // Each entry is one fault, although some need several keys: the grey weights are refused here
  // because all three are zero together.
  const std::vector<std::vector<std::pair<const char*, int>>> cases = {
      {{"CBinarize.Step_3.Int", 0}},
      {{"CBinarize.Block_Step.Int", 0}},
      {{"CBinarize.Max_Speck_Count.Int", 0}},
      {{"CBinarize.Wei_Blue_To_Gray.Int", 0},
       {"CBinarize.Wei_Green_To_Gray.Int", 0},
       {"CBinarize.Wei_Red_To_Gray.Int", 0}},
      {{"CAOrient.Max_Comp_Page_Ratio.Int", 0}},
      {{"CFindText.EstStrokeThicknessDiv.Int", 0}},
      {{"CFindText.NumBlankOutZones.Int", 6}},
      {{"CFindText.NumBlankOutZones.Int", 1}},  // Its box is empty.
      {{"CFindLines.AspectThr.Int", 0}},
      {{"CDetectMpHp.RegionOfInterestPercX1.Int", 100}},
  };
  for (const auto& values : cases) {
    // A new store for each case keeps one bad value from hiding the next.
    SettingsStore bad;
    for (const auto& [key, value] : values) bad.set_int(Bag::kDefaults, key, value);
    binarize_settings_type binarization;
    orientation_settings_type orientation;
    find_text_settings_type text;
    find_lines_settings_type lines;
    mphp_settings_type print_kind;
    const std::vector<Status> statuses = {CBinarize_LoadSettings(&bad, bag, binarization),
                                          CAOrient_LoadSettings(&bad, bag, orientation),
                                          CFindText_LoadSettings(&bad, bag, text),
                                          CFindLines_LoadSettings(&bad, bag, 300, lines),
                                          CDetectMpHp_LoadSettings(&bad, bag, print_kind)};
    // All five loaders run on the same store and exactly one may refuse, so a bad value must not
    // disturb the other modules.
    EXPECT_EQ(std::ranges::count(statuses, Status::kBadSetting), 1) << values[0].first;
  }
}

TEST_F(ModuleSettingsTest, BlankOutZonesAreReadByNumber) {
  set("CFindText.NumBlankOutZones.Int", 1);
  set("CFindText.BlankOutZone.bbX2.00.Int", 30);
  set("CFindText.BlankOutZone.bbY1.00.Int", 5);
  set("CFindText.BlankOutZone.bbY2.00.Int", 40);
  find_text_settings_type settings;
  ASSERT_OK(CFindText_LoadSettings(&store, bag, settings));
  ASSERT_EQ(settings.blank_out_zones.size(), 1u);
  // Zone numbers in the keys have two digits and start at 00. The box is ordered left, right, top,
  // bottom, and the left edge that was not set is 0.
  EXPECT_EQ(settings.blank_out_zones[0].box, (PerSide<int>{0, 30, 5, 40}));
}

TEST_F(ModuleSettingsTest, LineLengthsFollowTheResolution) {
  // The segment length is 8 pixels for every 100 dpi. The second length is longer at 200 dpi, 23
  // against 16, and equal to it at 600.
  for (const auto [dpi, segment, piece] : {std::array{200, 16, 23}, std::array{600, 48, 48}}) {
    find_lines_settings_type settings;
    ASSERT_OK(CFindLines_LoadSettings(&store, bag, dpi, settings));
    EXPECT_EQ(settings.min_seg_length, segment);
    EXPECT_EQ(settings.min_seg_length2, piece);
  }
}

TEST_F(ModuleSettingsTest, RecognitionChecksItsTemplateAndNetwork) {
  rec_text_settings_type settings;
  set("CRecText.DoRecognitionMP.Bool", 1);
  store.set_string(bag, "CRecText.FontNetworkName.String", "OCRB_MRZ");
  ASSERT_OK(CRecText_LoadSettings(&store, bag, settings));
  // Loading has a side effect: the network's index is written to the results bag.
  EXPECT_EQ(store.get_int(bag, "CRecText.FontNetworkIndex.Int"), 13);

  store.set_string(bag, "CRecText.FieldTemplate.String", "2:5[A]");
  // The parser's own error reaches the caller as kBadSetting.
  EXPECT_EQ(CRecText_LoadSettings(&store, bag, settings), Status::kBadSetting);
  // The template is cleared first, so that the next refusal can only come from the network name,
  // which is matched with regard to case.
  store.set_string(bag, "CRecText.FieldTemplate.String", "");
  store.set_string(bag, "CRecText.FontNetworkName.String", "ocrb_mrz");
  EXPECT_EQ(CRecText_LoadSettings(&store, bag, settings), Status::kBadSetting);
}

TEST(FieldTemplateTest, AcceptsOnlyTheTwoItemForms) {
  // An item is 1:1 for a single character or 1:9999 for a run, and semicolons separate
  // alternatives. Inside brackets a semicolon is an ordinary character, and a backtick lets ] or
  // another backtick stand for itself.
  for (const char* text : {"", "1:1[A]1:1[0-9]", "1:1[A];1:9999[A-Z ]", "1:1[;`]]", "1:1[``]"}) {
    EXPECT_OK(parse_field_template(text)) << text;
  }
  // In the third text the backtick uses up the closing bracket. The fourth puts a run after
  // another item, and the last two have an empty alternative, although a wholly empty template is
  // accepted.
  for (const char* text : {"2:5[A]", "1:1[A", "1:1[A`]", "1:1[A]1:9999[B]", "1:1[A];", ";1:1[A]"}) {
    EXPECT_EQ(parse_field_template(text), Status::kBadFieldTemplate) << text;
  }
}

TEST(FieldTemplateTest, TheShortestAlternativeGivesTheMinimumLength) {
  // The alternatives have three, two and three characters, so the minimum is 2. A run counts as
  // one character, its shortest form.
  EXPECT_EQ(field_template_min_length("1:1[A]1:1[B]1:1[C];1:1[0]1:1[1];1:1[a]1:1[b]1:1[c]"), 2);
  EXPECT_EQ(field_template_min_length("1:9999[A-Z]"), 1);
  EXPECT_EQ(field_template_min_length(""), 0);
}

TEST_F(ModuleSettingsTest, TheAngleChoosesTheResampling) {
  set("SkewCorrection.Resample_Method", 3);
  // The angle is judged by its distance from 0 or 180 and without its sign: 179.995 is as good as
  // straight and only cropped, and -0.3 counts as a small turn.
  const std::pair<double, ResampleMethod> cases[] = {{0.005, ResampleMethod::kCropOnly},
                                                     {179.995, ResampleMethod::kCropOnly},
                                                     {-0.3, ResampleMethod::kNearestNeighbor},
                                                     {10, ResampleMethod::kBilinear},
                                                     {20, ResampleMethod::kCubic}};
  for (const auto& [angle, method] : cases) {
    deskew_settings_type settings;
    ASSERT_OK(CSkwCorr_LoadSettings(store, bag, angle, settings));
    EXPECT_EQ(settings.resample_method, method) << angle;
  }
}

TEST_F(ModuleSettingsTest, AShortGammaTableIsIgnored) {
  // Loading succeeds for all three sizes. With 255 entries the table is left out, while 256 or
  // more are accepted.
  for (const size_t size : {255, 256, 300}) {
    store.set_buffer(bag, "Gamma.lut", std::vector<uint8_t>(size, 7));
    scanner_bkg_settings_type settings;
    ASSERT_OK(CSBkgDet_LoadSettings(store, bag, settings));
    EXPECT_EQ(settings.gamma.has_value(), size >= 256);
  }
}

TEST_F(ModuleSettingsTest, SymbologiesMakeAMask) {
  set("CBarcode.BC_PatchCodeAll.Bool", 1);
  set("CBarcode.BC_128.Bool", 1);
  set("CBarcode.BC_EAN.Bool", 2);
  // 258048 is the six bits 12 to 17 for the patch codes, and 4 is bit 2 for Code 128. The EAN
  // switch of 2 does not count as on and adds nothing.
  EXPECT_EQ(CBarcode_LoadSettings(store, bag).symbology_mask, 258048u + 4);
}

TEST_F(ModuleSettingsTest, TextFindingBringsLineFindingWithIt) {
  set("CFindText.Enable", 1);
  // Enabling text finding alone starts neither module. The line option below then starts both.
  EXPECT_FALSE(CFindText_IsEnabled(store, bag) || CFindLines_IsEnabled(store, bag));
  set("CFindText.FindMPLines", 1);
  EXPECT_TRUE(CFindText_IsEnabled(store, bag) && CFindLines_IsEnabled(store, bag));
  // The done flag is kept per results bag, so the back side still has its text to find.
  store.set_int(bag, "CFindText.Done.Bool", 1);
  EXPECT_FALSE(CFindText_IsEnabled(store, bag));
  EXPECT_TRUE(CFindText_IsEnabled(store, Bag::kBackResults));

  set("CFindLines.Enable", 2);
  // The stored 2 comes back as it is, so the answer is a number and not just yes or no.
  EXPECT_EQ(CFindLines_IsEnabled(store, Bag::kBackResults), 2);
}

}  // namespace
}  // namespace eqpx
