#include <gtest/gtest.h>

#include "engine/core/settings_table.h"
#include "engine/core/text.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

TEST(SettingsStore, FallsBackOnItsOwnSideOnly) {
  SettingsStore store;
  store.set_int(Bag::kDefaults, "A.Level.Int", 1);
  store.set_int(Bag::kBackSettings, "a.level", 2);
  EXPECT_EQ(store.get_int(Bag::kFrontResults, "a.LEVEL.Bool"), 1);
  EXPECT_EQ(store.get_int(Bag::kBackResults, "A.Level.Int"), 2);
  EXPECT_EQ(store.get_double(Bag::kDefaults, "A.Level.Int"), std::nullopt);

  store.set_string(Bag::kFrontSettings, "Name.Str", "front");
  EXPECT_EQ(store.get_string(Bag::kFrontResults, "Name.String"), "front");
  EXPECT_EQ(store.get_string(Bag::kBackResults, "Name.String"), std::nullopt);
}

TEST(SettingsStore, KeepsEveryEntryWhereItIs) {
  SettingsStore store;
  const Image* image = &store.set_image(Bag::kFrontSettings, "Page.Image", make_image({4, 4}));
  for (int i = 0; i < 300; ++i) {
    store.set_double(Bag::kDefaults, format_text("Lens%d.Int", i), i);
    store.set_image(Bag::kFrontSettings, format_text("Other%d", i), make_image({1, 1}));
  }
  EXPECT_EQ(store.get_double(Bag::kDefaults, "Lens299.Int"), 299);
  EXPECT_EQ(store.find_image(Bag::kFrontResults, "page"), image);
  EXPECT_EQ(store.find_image_in_bag(Bag::kFrontResults, "page"), nullptr);
}

struct Sample {
  int step;
  double ratio;
  uint8_t level;
  bool enable;
  String name;
};

constexpr Setting<Sample> kSampleKeys[] = {
    {"S.Step.Int", &Sample::step, 4, {.min = 1}},
    {"S.Ratio.Int", &Sample::ratio, 0.5, {.max = 1, .out_of_range = OutOfRange::kClamp}},
    {"S.Level.Byte", &Sample::level, 7, {.scope = Scope::kDefaults}},
    {"S.Enable.Bool", &Sample::enable, false, {.alias = "enable"}},
    {"S.Name.String", &Sample::name, "none"},
};

TEST(SettingsTable, LoadsByTheMembersTypeAndTheRowsRules) {
  EXPECT_EQ(default_settings<Sample>(kSampleKeys).name, "none");

  SettingsStore store;
  store.set_double(Bag::kFrontSettings, "S.Ratio.Int", 2.5);
  store.set_int(Bag::kFrontSettings, "S.Level.Byte", 9);
  store.set_int(Bag::kDefaults, "enable", 1);
  Sample sample;
  ASSERT_OK(load_settings(&store, Bag::kFrontResults, kSampleKeys, sample));
  EXPECT_EQ(sample.step, 4);
  EXPECT_EQ(sample.ratio, 1);
  EXPECT_EQ(sample.level, 7);
  EXPECT_TRUE(sample.enable);

  store.set_int(Bag::kDefaults, "S.Step.Int", 0);
  EXPECT_EQ(load_settings(&store, Bag::kFrontResults, kSampleKeys, sample), Status::kBadSetting);
}

}  // namespace
}  // namespace eqpx
