/*
 * Pins down how named settings are stored, looked up and loaded into structs. The first tests
 * drive the store through its typed methods, the next ones go through the calls that take a bag
 * number and answer with a status, and the last loads a struct from a table of rows. Results bags
 * fall back to the settings bag of their own side and then to the defaults. Each test builds its
 * own store, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "engine/core/settings_calls.h"
#include "engine/core/settings_table.h"
#include "engine/core/text.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

// Names match without regard to case or to the type suffix, so "a.LEVEL.Bool" finds "A.Level.Int".
// The front lookup skips the back value 2 and ends at the default 1.
TEST(SettingsStore, FallsBackOnItsOwnSideOnly) {
  SettingsStore store;
  store.set_int(Bag::kDefaults, "A.Level.Int", 1);
  store.set_int(Bag::kBackSettings, "a.level", 2);
  EXPECT_EQ(store.get_int(Bag::kFrontResults, "a.LEVEL.Bool"), 1);
  EXPECT_EQ(store.get_int(Bag::kBackResults, "A.Level.Int"), 2);
  // The type of the stored value counts: an int is not converted for a caller that asks for a
  // double.
  EXPECT_EQ(store.get_double(Bag::kDefaults, "A.Level.Int"), std::nullopt);

  store.set_string(Bag::kFrontSettings, "Name.Str", "front");
  EXPECT_EQ(store.get_string(Bag::kFrontResults, "Name.String"), "front");
  EXPECT_EQ(store.get_string(Bag::kBackResults, "Name.String"), std::nullopt);
}

TEST(SettingsStore, KeepsEveryEntryWhereItIs) {
  SettingsStore store;
  // The address is kept across 600 later insertions, 300 of them into the same bag, so the store
  // must not move its entries as it grows.
  const Image* image = &store.set_image(Bag::kFrontSettings, "Page.Image", make_image({4, 4}));
  for (int i = 0; i < 300; ++i) {
    store.set_double(Bag::kDefaults, format_text("Lens%d.Int", i), i);
    store.set_image(Bag::kFrontSettings, format_text("Other%d", i), make_image({1, 1}));
  }
  EXPECT_EQ(store.get_double(Bag::kDefaults, "Lens299.Int"), 299);
  EXPECT_EQ(store.find_image(Bag::kFrontResults, "page"), image);
  // Unlike find_image, this lookup stays in the bag it is given and does not fall back to the
  // front settings.
  EXPECT_EQ(store.find_image_in_bag(Bag::kFrontResults, "page"), nullptr);
}

TEST(SettingsCalls, AnswerByBagNumberUnderTheValueAttribute) {
  constexpr const char* kValue = "Attribute.Value";
  SettingsStore store;
  EXPECT_EQ(settings_set_string(&store, 1, "Name.Str", kValue, "frontside"), 0);
  // An attribute in another case is accepted with 0 but nothing is stored, which is why the read
  // below still yields "frontside".
  EXPECT_EQ(settings_set_string(&store, 1, "Name.Str", "Attribute.value", "lost"), 0);
  EXPECT_EQ(settings_set_double(&store, 5, "Gain", kValue, 1), -16);
  EXPECT_EQ(settings_set_double(nullptr, 0, "Gain", kValue, 1), -16);

  char text[5] = "";
  // Five bytes hold four characters and the terminator, so "frontside" is cut to "fron" and the
  // call still returns 0.
  EXPECT_EQ(settings_get_string(&store, 3, "NAME.String", kValue, text, sizeof text), 0);
  EXPECT_STREQ(text, "fron");
  EXPECT_EQ(settings_get_string(&store, 4, "Name.Str", kValue, text, sizeof text), 2);
  EXPECT_EQ(settings_get_string(&store, 3, "Name.Str", "Attribute.value", text, sizeof text), 2);
  // A null store reads as not found, 2, while writing to one gives -16, the same answer as a bag
  // number out of range.
  EXPECT_EQ(settings_get_string(nullptr, 3, "Name.Str", kValue, text, sizeof text), 2);
  EXPECT_EQ(settings_get_string(&store, -1, "Name.Str", kValue, text, sizeof text), -16);

  const uint8_t bytes[10] = {1, 2, 3};
  uint8_t copied[100] = {};
  // Goes in as the capacity, 100, and comes back as the stored size, 10.
  int length = sizeof copied;
  EXPECT_EQ(settings_set_buffer(&store, 0, "Data.Buffer", kValue, bytes, sizeof bytes), 0);
  EXPECT_EQ(settings_get_buffer(&store, 4, "Data", kValue, copied, &length), 0);
  EXPECT_EQ(length, 10);
  EXPECT_EQ(copied[2], 3);

  double gain = 0;
  EXPECT_EQ(settings_set_double(&store, 2, "Gain.double", kValue, 1.5), 0);
  EXPECT_EQ(settings_set_double(&store, 2, "Gain.double", kValue, 2.5), 0);
  EXPECT_EQ(settings_get_double(&store, 4, "Gain.double", kValue, &gain), 0);
  EXPECT_EQ(gain, 2.5);
}

TEST(SettingsCalls, ChooseBagsBySide) {
  SettingsStore store;
  int bag = 0;
  int side = 7;
  // With no side stored the call reports 2, yet it still overwrites the 7 with side 0.
  EXPECT_EQ(settings_get_current_side(&store, 0, &side), 2);
  EXPECT_EQ(side, 0);
  EXPECT_EQ(settings_current_results_bag(&store, 0, 1, &bag), 0);
  EXPECT_EQ(bag, 4);
  ASSERT_EQ(settings_set_current_side(&store, 0, 1), 0);
  // Mode 1 picks the bags of the current side and mode 0 those of the other. With side 1 current,
  // mode 1 gives results bag 3 and settings bag 1, and mode 0 gives 4 and 2.
  for (const auto& [mode, results, settings] : {std::tuple(1, 3, 1), std::tuple(0, 4, 2)}) {
    EXPECT_EQ(settings_current_results_bag(&store, 0, mode, &bag), 0);
    EXPECT_EQ(bag, results);
    EXPECT_EQ(settings_current_settings_bag(&store, 0, mode, &bag), 0);
    EXPECT_EQ(bag, settings);
  }
  EXPECT_EQ(settings_current_results_bag(&store, 5, 1, &bag), -16);
  EXPECT_EQ(settings_bag_select(5, "ui.bag", "Attribute.Value", &bag), -16);
  EXPECT_EQ(settings_bag_select(2, nullptr, nullptr, &bag), 0);
  EXPECT_EQ(bag, 2);
}

TEST(SettingsCalls, HandOutAnEntryForAnImageNotYetThere) {
  SettingsStore store;
  Image* entry = nullptr;
  // The status says not found, but a usable entry is handed out and stays in the store: filling it
  // through the pointer makes the next lookup succeed with the same address.
  EXPECT_EQ(settings_find_image_entry(&store, 3, "Image", "", &entry), 2);
  ASSERT_NE(entry, nullptr);
  *entry = make_image({30, 20, 24, 3, 150, 200});
  Image* found = nullptr;
  EXPECT_EQ(settings_find_image_entry(&store, 3, "image.Image", "", &found), 0);
  EXPECT_EQ(found, entry);
  EXPECT_EQ(settings_find_image_in_bag(&store, 1, "Image", &found), 2);

  int status = 1;
  // The 92 is the row stride: 30 pixels of 3 bytes make 90, rounded up to a multiple of 4.
  const std::pair<int, int> properties[] = {{10, 30},  {11, 20}, {14, 92}, {15, 150},
                                            {16, 200}, {25, 3},  {26, 24}};
  for (const auto& [id, value] : properties) {
    EXPECT_EQ(image_info_get_dpi(*entry, id, &status), value) << id;
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(image_info_get_dpi(*entry, 143, &status), 0);
  EXPECT_EQ(status, -24);
  // 33 bits need 5 bytes, padded to 8; below, 5 pixels of 24 bits need 15 bytes, padded to 16.
  EXPECT_EQ(stored_image_row_stride(33, 1, 1), 8);
  EXPECT_EQ(stored_image_row_stride(5, 8, 3), 16);
}

struct Sample {
  int step;
  double ratio;
  uint8_t level;
  bool enable;
  String name;
};

// A row gives the name, the member, the default and optional rules. The member's type decides
// which kind of value is read, whatever the suffix says: ratio is a double under a name ending in
// Int.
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
  // Has no effect, because the row reads the defaults bag only; level keeps its 7.
  store.set_int(Bag::kFrontSettings, "S.Level.Byte", 9);
  store.set_int(Bag::kDefaults, "enable", 1);
  Sample sample;
  ASSERT_OK(load_settings(&store, Bag::kFrontResults, kSampleKeys, sample));
  EXPECT_EQ(sample.step, 4);
  EXPECT_EQ(sample.ratio, 1);
  EXPECT_EQ(sample.level, 7);
  EXPECT_TRUE(sample.enable);

  // 0 is below the minimum of 1 and this row does not ask for clamping, so the load fails, whereas
  // ratio was brought from 2.5 down to 1.
  store.set_int(Bag::kDefaults, "S.Step.Int", 0);
  EXPECT_EQ(load_settings(&store, Bag::kFrontResults, kSampleKeys, sample), Status::kBadSetting);
}

}  // namespace
}  // namespace eqpx
