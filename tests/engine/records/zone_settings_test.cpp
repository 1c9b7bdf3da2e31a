#include "engine/records/settings/zone_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

using testing::ElementsAre;

// Two zones of one line each, NAME and NATION.
class ZoneSettingsTest : public testing::Test {
 protected:
  ZoneSettingsTest() { reset(); }

  void reset() {
    store = {};
    set("NumZones.Int", 2);
    set("LineLabels.00.00.String", "NAME");
    set("LineLabels.01.00.String", "NATION");
  }
  void set(const std::string& key, int value) {
    store.set_int(Bag::kDefaults, "CZoneExtract." + key, value);
  }
  void set(const std::string& key, std::string_view text) {
    store.set_string(Bag::kDefaults, "CZoneExtract." + key, text);
  }
  void set_groups(int count, std::string_view widths, std::string_view mask) {
    set("LineFixedWidth.00.00.Int", 100);
    set("LineNumGroups.00.00.Int", count);
    set("LineGroupWidths.00.00.String", widths);
    set("LineGroupMask.00.00.String", mask);
    set("LineLabelsFlags.00.00.String", mask);
  }
  Status load() { return CZoneExtract_LoadSettings(store, Bag::kFrontResults, settings); }

  SettingsStore store;
  zone_extract_settings_type settings;
};

TEST_F(ZoneSettingsTest, DefaultsFollowFromTheZone) {
  set("PerformRecognition", 1);
  set("PerformRecognition.00.00.Bool", 0);
  set("bbX1.01.Int", 50);
  set("bbX2.01.Int", 350);
  set("Color.01.Int", kZoneColorPerLine);
  set("LineColor.01.00.Int", kRedZoneColor);
  set("LineHeight.01.00.Int", 40);
  set("LineAllignedRight.01.00.Bool", 1);
  set("LineFieldTypes.01.00.String", "PHOTO");
  set("LineLabelsFontNetworkName.01.00.String", "OCRB_MRZ");
  ASSERT_OK(load());
  EXPECT_FALSE(settings.zones[0].lines[0].perform_recognition);
  const zone_settings_type& zone = settings.zones[1];
  const zone_line_settings_type& line = zone.lines.at(0);
  EXPECT_THAT((std::array{zone.proj_x2, line.width, line.gap, line.net_index}),
              ElementsAre(300, 300, 40, 13));
  EXPECT_THAT((std::array{zone.weights.red, zone.weights.green, line.weights.red}),
              ElementsAre(0, 7, 0));
  EXPECT_TRUE(line.aligned_right && line.perform_recognition);
  EXPECT_EQ(line.field_type, "PHOTO");
}

TEST_F(ZoneSettingsTest, GroupsMustMatchTheirCount) {
  set_groups(3, "4,1,5,2,6", "*x*");
  ASSERT_OK(load());
  const zone_line_settings_type& line = settings.zones[0].lines[0];
  EXPECT_THAT(line.group_widths, ElementsAre(4, 5, 6));
  EXPECT_THAT(line.group_gaps, ElementsAre(1, 2, 0));
  EXPECT_EQ(line.group_mask, "*.*");

  const std::tuple<int, const char*, const char*> bad[] = {
      {4, "4,1,4", "****"}, {2, "4,1,4,1", "**"}, {1, "4,1,4", "*"},
      {2, "4,1,4", "*"},    {1, "", "*"},         {0, "4", ""}};
  for (const auto& [count, widths, mask] : bad) {
    set_groups(count, widths, mask);
    EXPECT_EQ(load(), Status::kBadSetting) << widths;
  }
}

TEST_F(ZoneSettingsTest, BadDescriptionsAreRefused) {
  const std::pair<const char*, int> numbers[] = {
      {"NumZones.Int", -1},         {"NumZones.Int", 3},  {"ValidExpYearStop.Int", 2015},
      {"Bitdepth.Int", 4},          {"Invert.00.Int", 2}, {"NumLines.00.Int", 0},
      {"LineIgnore.00.00.Bool", 1},  // An ignored line has no labels.
      {"WeiRedToGray.00.Int", -1}};
  for (const auto& [key, value] : numbers) {
    reset();
    set(key, value);
    EXPECT_EQ(load(), Status::kBadSetting) << key;
  }
  const std::pair<const char*, std::string> texts[] = {
      {"LineLabels.00.00.String", "A,B"},
      {"LineLabels.00.00.String", std::string(64, 'A')},
      {"LineLabelsTemplate.00.00.String", "2:5[A]"},
      {"LineLabelsFontNetworkName.00.00.String", "none"}};
  for (const auto& [key, text] : texts) {
    reset();
    set(key, text);
    EXPECT_EQ(load(), Status::kBadSetting) << text;
  }
}

TEST_F(ZoneSettingsTest, FoundFieldsKeepTheirOwnBoxes) {
  set("NumZones.Int", 3);
  set("LineIgnore.02.00.Bool", 1);
  const char* labels[] = {"OTHER", "NA", "N", "NAM", "NAT", "NATI"};
  set("NumFoundFields.Int", std::ssize(labels));
  for (int i = 0; i < std::ssize(labels); ++i) {
    set("Field.Label.0" + std::to_string(i) + ".String", labels[i]);
    set("Field.bbX1.0" + std::to_string(i) + ".Int", i);
  }
  ASSERT_OK(load());
  std::vector<int> kept;
  for (const found_field_type& field : settings.found_fields) kept.push_back(field.box.left);
  EXPECT_THAT(kept, ElementsAre(1, 3, 4));
}

}  // namespace
}  // namespace eqpx
