#include "engine/records/settings/page_detect_settings.h"

#include <gtest/gtest.h>

#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

class PageDetectSettingsTest : public testing::Test {
 protected:
  void set(std::string_view key, int value) { store.set_int(Bag::kDefaults, key, value); }

  Status try_load(int bits = 8, PageSide side = PageSide::kFront) {
    return CSkwDet_LoadSettings(store, side, {1000, 1400, bits}, &steps, settings);
  }
  const page_detect_settings_type& load(int bits = 8, PageSide side = PageSide::kFront) {
    EXPECT_OK(try_load(bits, side));
    return settings;
  }

  SettingsStore store;
  page_detect_settings_type settings;
  int steps = 0;
};

TEST_F(PageDetectSettingsTest, TheNarrowestKeyWins) {
  set("CSkewDetect.max_sigma_diff", 9);
  set("CSkewDetect.back.gray.max_sigma_diff", 7);
  set("CSkewDetect.color.offsets.left", 5);
  set("CSkewDetect.back.offsets.left", 6);
  EXPECT_EQ(load(8, PageSide::kBack).max_sigma_diff, 7);
  EXPECT_EQ(load(8, PageSide::kFront).max_sigma_diff, 9);
  EXPECT_EQ(load(24, PageSide::kBack).max_sigma_diff, 9);
  EXPECT_EQ(load(24, PageSide::kBack).offsets.left, 6);
  EXPECT_EQ(load(24, PageSide::kFront).offsets.left, 5);
}

TEST_F(PageDetectSettingsTest, GeneralKeysAreTheDefaultsOfParticularOnes) {
  set("CSkewDetect.min_ok_crop_confidence", 60);
  set("CSkewDetect.min_ok_crop_confidence_left", 30);
  set("CSkewDetect.thr_streak_color_edge", 21);
  set("CSkewDetect.Remove_Shadows_Top.Int", 1);
  load();
  EXPECT_EQ(settings.min_ok_crop_confidence, (PerSide<int>{30, 60, 60, 60}));
  EXPECT_EQ(settings.thr_streak_gray_edge, 21);
  EXPECT_TRUE(settings.remove_shadows);
  EXPECT_EQ(settings.remove_shadows_at, (PerSide<int>{.top = 1}));
}

TEST_F(PageDetectSettingsTest, BackgroundRangesAgreeWithTheWhiteThreshold) {
  set("CSkewDetect.org_dark_green_bkg_threshold", 220);
  set("CSkewDetect.org_bright_green_bkg_threshold", 140);
  EXPECT_EQ(load(24).bkg_thresholds.white, 140);
  EXPECT_EQ(settings.bkg_thresholds.dark, Rgb::gray(140));
  EXPECT_EQ(settings.bkg_thresholds.bright, (Rgb{255, 220, 255}));

  set("CSkewDetect.white_bkg_threshold", 200);
  set("CSkewDetect.org_bright_gray_bkg_threshold", 150);
  set("CSkewDetect.use_image", 1);
  EXPECT_EQ(load(8).bkg_thresholds.bright, Rgb::gray(200));
  EXPECT_EQ(settings.diff_bkg_thresholds.dark, Rgb::gray(129));
  EXPECT_EQ(load(1).use_image, 2);
  EXPECT_EQ(settings.bkg_thresholds.dark, Rgb::gray(200));
}

TEST_F(PageDetectSettingsTest, ContradictionsAreRefused) {
  const std::vector<std::vector<std::pair<const char*, int>>> cases = {
      {{"CSkewDetect.document_size.Int", 4}},
      {{"CSkewDetect.scale_down_factor.Int", 59}},
      {{"CSkewDetect.process_check_front.Bool", 1}, {"CSkewDetect.process_check_back.Bool", 1}},
      {{"CSkewDetect.rectangularize_projective.Bool", 0},
       {"CSkewDetect.rectangularize_curvature.Bool", 0}},
      {{"CSkewDetect.recognize_text_snippet.Bool", 1},
       {"CSkewDetect.text_snippet_x1.Int", 10},
       {"CSkewDetect.text_snippet_y2.Int", 10}},
  };
  for (const auto& values : cases) {
    store = {};
    for (const auto& [key, value] : values) set(key, value);
    EXPECT_EQ(try_load(), Status::kBadSetting) << values[0].first;
  }
}

TEST_F(PageDetectSettingsTest, SizesAndSnippetsArePutInOrder) {
  store.set_double(Bag::kDefaults, "CSkewDetect.document_smaller_dim.double", 11);
  store.set_double(Bag::kDefaults, "CSkewDetect.document_larger_dim.double", 8.5);
  set("CSkewDetect.recognize_text_snippet.Bool", 1);
  set("CSkewDetect.text_snippet_x1.Int", 300);
  set("CSkewDetect.text_snippet_y1.Int", 400);
  set("CSkewDetect.text_snippet_x2.Int", 100);
  set("CSkewDetect.text_snippet_y2.Int", 50);
  EXPECT_EQ(load().document_larger_dim, 11);
  EXPECT_EQ(settings.text_snippet, (Rect{100, 50, 300, 400}));
  EXPECT_TRUE(settings.use_external_page_corners && settings.auto_deskew_content);
}

TEST_F(PageDetectSettingsTest, ThePolarRotationIsUsedOnce) {
  set("rotate_angle", 9000);
  set("polar_rotate_angle", 50);
  EXPECT_EQ(load().rotation_angle, -90.5);
  EXPECT_EQ(load().rotation_angle, -90);
}

TEST_F(PageDetectSettingsTest, AScannerThatDeskewedOrCroppedSparesThatWork) {
  for (const char* key : {"SystemConfig.QPXHardwareAvailable", "auto_deskew", "auto_crop",
                          "TvxScsi.Deskew.Complete"}) {
    set(key, 1);
  }
  EXPECT_FALSE(load().auto_deskew || settings.page_already_deskewed_and_cropped);
  set("TvxScsi.AutoCrop.Complete", 1);
  EXPECT_TRUE(load().auto_deskew && settings.page_already_deskewed_and_cropped);
}

TEST_F(PageDetectSettingsTest, OpticsComeFromTheTableOfCameras) {
  struct Case {
    const char* model;
    int defaults_index;
    double focal_length, sensor_width;
  };
  store.set_string(Bag::kDefaults, "CSkewDetect.Device_Manufacturer.String", "x");
  set("CSkewDetect.estimate_pitch_roll_focal_dist.Bool", 1);
  for (const Case& c : {Case{"Galaxy S4", -1, 4.2, 4.69}, Case{"Unheard of", 15, 0, 4.54},
                        Case{"Unheard of", 16, 0, 0}, Case{"", -1, 0, 0}}) {
    store.set_string(Bag::kDefaults, "CSkewDetect.Device_Model.String", c.model);
    set("CSkewDetect.sensor_defaults_index.Int", c.defaults_index);
    EXPECT_EQ(load().focal_length, c.focal_length) << c.model;
    EXPECT_EQ(settings.sensor_width, c.sensor_width) << c.model;
    EXPECT_EQ(settings.estimate_pitch_roll_focal_dist, c.sensor_width > 0) << c.model;
  }
  store.set_double(Bag::kDefaults, "CSkewDetect.Focal_Length.Int", 3.5);
  EXPECT_EQ(load().focal_length, 3.5);
}

TEST_F(PageDetectSettingsTest, ThePrecropRegionIsWidenedByTheMargin) {
  set("CSkewDetect.use_precrop_roi", 1);
  set("CSkewDetect.Phone_Camera_Margin.Int", 20);
  write_stored(store, Bag::kDefaults, kRoiKeys,
               tetragon_type{{100, 200}, {900, 210}, {110, 1300}, {905, 1310}});
  EXPECT_EQ(load().precrop_roi.pixels, (Rect{51, 151, 954, 1359}));
  EXPECT_EQ(settings.precrop_roi.roi_bounds.top_right.x, 905);
}

TEST_F(PageDetectSettingsTest, ProgressGoesOnFromTheCallsCount) {
  int percent = 0;
  int abort = 0;
  store.host = {[](int value, void* data) { *static_cast<int*>(data) = value; }, &percent, &abort};
  set("CSkwDet.ProgressCount.Int", 20);
  set("CSkwDet.ProgressMaxCount.Int", 44);
  steps = 7;
  EXPECT_OK(load().progress.advance());
  EXPECT_EQ(percent, 63);
  abort = 1;
  EXPECT_EQ(settings.progress.advance(), Status::kUserAbort);
}

TEST_F(PageDetectSettingsTest, ThePreviewIsTunedOnlyForPhones) {
  const page_detect_settings_type phone = init_preview_page_detect_settings(kPhoneCameraDevice, 24);
  EXPECT_TRUE(phone.remove_shadows && !phone.remove_shadows_at.left);
  const page_detect_settings_type scanner = init_preview_page_detect_settings(0, 1);
  EXPECT_EQ(scanner.offsets, load().offsets);
  EXPECT_EQ(scanner.use_image, 2);
  EXPECT_FALSE(scanner.stop_on_invalid_dpi);
}

}  // namespace
}  // namespace eqpx
