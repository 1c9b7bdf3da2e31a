// The settings of page clean-up: the content sensitivity of blank-page detection and its change
// tracking, the aggressiveness of colour detection and bleach, and the bleach's snap colours.

#include <gtest/gtest.h>

#include "engine/records/settings/blank_page_settings.h"
#include "engine/records/settings/color_settings.h"
#include "engine/records/settings/punch_hole_settings.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

// Values are written to the defaults bag while the loaders are asked for the front results, so the
// tests rely on the fallback from one to the other. Each test has its own store, but within a test
// earlier values stay set and the order of calls matters.
class CleanupSettingsTest : public testing::Test {
 protected:
  void set(std::string_view key, int value) { store.set_int(Bag::kDefaults, key, value); }

  SettingsStore store;
  const Bag bag = Bag::kFrontResults;
};

TEST_F(CleanupSettingsTest, SensitivityMovesTheContentLimits) {
  struct Case {
    int sensitivity, min_count_edge, min_count_black, max_speck_size;
  };
  // The limits fall in two straight pieces that meet between 127 and 128, which is why both are
  // tested. min_count_edge drops by 125 over the lower half and by 45 over the upper one, while
  // max_speck_size drops by 12 in each.
  for (const Case& c : {Case{0, 200, 1558, 30}, Case{64, 137, 1004, 24}, Case{127, 75, 458, 18},
                        Case{128, 75, 450, 18}, Case{192, 53, 314, 12}, Case{255, 30, 180, 6}}) {
    set("QPX.Blank.Page.Content.Sensitivity", c.sensitivity);
    blank_page_settings_type settings;
    ASSERT_OK(CBlkPage_LoadSettings(store, bag, true, settings));
    EXPECT_EQ(settings.min_count_edge, c.min_count_edge) << c.sensitivity;
    EXPECT_EQ(settings.min_count_black, c.min_count_black) << c.sensitivity;
    EXPECT_EQ(settings.max_speck_size, c.max_speck_size) << c.sensitivity;
  }
  // A negative scaler ends as a colour edge of 0, not as a negative threshold.
  store.set_double(Bag::kDefaults, "CBlkPage.Color_Edge_Scaler.Double", -1);
  blank_page_settings_type settings;
  ASSERT_OK(CBlkPage_LoadSettings(store, bag, true, settings));
  EXPECT_EQ(settings.color_edge, 0);
}

TEST_F(CleanupSettingsTest, ScannerMaskingNeedsABlackBackgroundAndBlocksNeedASize) {
  set("CBlkPage.Scanner_Bkg_Detect.Bool", 1);
  blank_page_settings_type settings;
  // The third argument tells the loader whether the background is black. With the same stored
  // switch, false turns the masking off.
  ASSERT_OK(CBlkPage_LoadSettings(store, bag, false, settings));
  EXPECT_FALSE(settings.scanner_bkg_detect);
  ASSERT_OK(CBlkPage_LoadSettings(store, bag, true, settings));
  EXPECT_TRUE(settings.scanner_bkg_detect);
  set("CBlkPage.Match_Block_Height.Int", 0);
  // A block height of 0 is refused, not replaced by a default.
  EXPECT_EQ(CBlkPage_LoadSettings(store, bag, true, settings), Status::kBadSetting);
}

TEST_F(CleanupSettingsTest, BlankDetectionRunsAgainWhenItsInputsChange) {
  store.set_current_side(PageSide::kFront);
  set("QPX.Blank.Page.Deletion.Enable", 0);
  // Starting from the opposite value shows that the call really writes its answer.
  bool enabled = true;
  ASSERT_OK(CBlkPage_IsEnabled(store, bag, enabled));
  EXPECT_FALSE(enabled);
  // With deletion off the call also stores a verdict of not blank, in the settings of the current
  // side, so that side has to be set first.
  EXPECT_EQ(store.get_int(Bag::kFrontSettings, "QPX.Blank.Page.Is.Blank"), 0);

  set("QPX.Blank.Page.Deletion.Enable", 1);
  set("CBlkPage.Blank_Page_Detection_Done.Bool", 1);
  // The done flag alone would say no.
  ASSERT_OK(CBlkPage_IsEnabled(store, bag, enabled));
  EXPECT_TRUE(enabled);  // The first call after deletion was off sees a change.
  // Asking changes state: the call before this one recorded the inputs, so the same question now
  // finds nothing new and the done flag counts.
  ASSERT_OK(CBlkPage_IsEnabled(store, bag, enabled));
  EXPECT_FALSE(enabled);
  set("QPX.Blank.Page.Content.Sensitivity", 129);
  // The test leaves the done flag at 1, so the changed sensitivity alone brings detection back.
  // Hole filling does the same below.
  ASSERT_OK(CBlkPage_IsEnabled(store, bag, enabled));
  EXPECT_TRUE(enabled);
  set("QPX.Fill.Holes.Enable", 1);
  ASSERT_OK(CBlkPage_IsEnabled(store, bag, enabled));
  EXPECT_TRUE(enabled);
  set("SystemConfig.QPXHardwareAvailable", 1);
  ASSERT_OK(CBlkPage_IsEnabled(store, bag, enabled));
  EXPECT_TRUE(enabled);
}

TEST_F(CleanupSettingsTest, HoleDetectionFollowsFillAndIgnore) {
  bool enabled = true;
  // Hole detection is off unless a setting asks for it.
  ASSERT_OK(CHoleDet_IsEnabled(store, bag, enabled));
  EXPECT_FALSE(enabled);
  set("QPX.Ignore.Holes.Enable", 1);  // Only while blank pages are detected.
  ASSERT_OK(CHoleDet_IsEnabled(store, bag, enabled));
  EXPECT_FALSE(enabled);
  set("QPX.Fill.Holes.Enable", 1);
  ASSERT_OK(CHoleDet_IsEnabled(store, bag, enabled));
  EXPECT_TRUE(enabled);
  set("CHoleDet.Hole_Detection_Done.Bool", 1);
  // Once marked as done, it stays off even though filling is still enabled.
  ASSERT_OK(CHoleDet_IsEnabled(store, bag, enabled));
  EXPECT_FALSE(enabled);

  fill_holes_settings_type fill;
  set("CHoleFil.Max_Num_Local_Bkg.Int", 20);
  // Too many local backgrounds are cut down to the limit, whereas a smoothing distance of 0 is
  // refused.
  ASSERT_OK(CHoleFil_LoadSettings(store, bag, fill));
  EXPECT_EQ(fill.max_num_local_bkg, kMaxLocalBackgrounds);
  set("CHoleFil.Smooth_Dist.Int", 0);
  EXPECT_EQ(CHoleFil_LoadSettings(store, bag, fill), Status::kBadSetting);
}

TEST_F(CleanupSettingsTest, AggressivenessMovesTheColourThresholds) {
  color_detect_settings_type settings;
  set("CColrDet.Max_Color_Clusters.Int", 300);
  set("ColorDetect.ContentAggressiveness", 255);
  set("ColorDetect.SmallObjAggressiveness", 255);
  ASSERT_OK(CColrDet_LoadSettings(store, bag, settings));
  // The stored 300 is cut to 255.
  EXPECT_EQ(settings.max_color_clusters, 255);
  // Aggressiveness works inversely: at 255 the thresholds are at their lowest, 10 and 1.1, and at
  // 0 they rise to about 70 and 20.
  EXPECT_NEAR(settings.large_color_threshold, 10.0, 1e-9);
  EXPECT_NEAR(settings.small_color_threshold, 1.1, 1e-9);
  set("ColorDetect.ContentAggressiveness", 0);
  set("ColorDetect.SmallObjAggressiveness", 0);
  ASSERT_OK(CColrDet_LoadSettings(store, bag, settings));
  EXPECT_NEAR(settings.large_color_threshold, 70.35, 0.01);
  EXPECT_NEAR(settings.small_color_threshold, 20.2, 0.01);
}

TEST_F(CleanupSettingsTest, BleachAggressivenessAndSnapColours) {
  struct Case {
    int aggressiveness, cluster, background, brightness, darkness, channel;
  };
  // More aggressiveness widens the permitted differences but lowers the background share that is
  // needed, from 25 down to 5.
  for (const Case& c : {Case{255, 4, 5, 80, 55, 45}, Case{0, 0, 25, 20, 5, 5}}) {
    set("Color.BackgroundBleach.Aggressiveness", c.aggressiveness);
    bleach_settings_type s;
    ASSERT_OK(CBleach_LoadSettings(store, bag, true, s));
    EXPECT_EQ(s.cluster_dist, c.cluster) << c.aggressiveness;
    EXPECT_EQ(s.min_background_perc, c.background) << c.aggressiveness;
    EXPECT_EQ(s.max_brightness_diff, c.brightness) << c.aggressiveness;
    EXPECT_EQ(s.max_darkness_diff, c.darkness) << c.aggressiveness;
    EXPECT_EQ(s.max_channel_diff, c.channel) << c.aggressiveness;
  }
  bleach_settings_type s;
  set(" Color.BackgroundBleach.Choice", 3);
  // The key with a leading blank is read as long as the one without it is not set. Its 3 means
  // that snapping always happens and that no fixed colour is given.
  ASSERT_OK(CBleach_LoadSettings(store, bag, true, s));
  EXPECT_TRUE(s.snap_always);
  EXPECT_EQ(s.snap_red + s.snap_green + s.snap_blue + s.snap_gray, 0);
  set("Color.BackgroundBleach.Choice", 1);
  set("Color.BackgroundBleach.Snap.To.White.Enable", 1);
  set("CBleach.Snap_White_Red.Byte", 250);
  // The 3 is still stored under the other key, but the plain key now wins. Red comes from its own
  // setting, and green, which has none, is full white.
  ASSERT_OK(CBleach_LoadSettings(store, bag, true, s));
  EXPECT_FALSE(s.snap_always);
  EXPECT_EQ(s.snap_red, 250);
  EXPECT_EQ(s.snap_green, 255);
}

}  // namespace
}  // namespace eqpx
