#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/records/results/health_results.h"
#include "engine/records/results/side_results.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/results/stored_page_result.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

using testing::FieldsAre;

constexpr ImageFormat kImage = {1000, 700, 8, 1, 300, 200};
constexpr Bag kBag = Bag::kFrontSettings;

TEST(StoredPageResultTest, StartsAsTheWholeImage) {
  const page_detect_result_type result = CSkwDet_LoadResults({}, kBag, kImage);
  EXPECT_THAT(result.use_page_corners.bottom_right, FieldsAre(999, 699));
  EXPECT_EQ(result.page_result.rot_width, 1000);
  EXPECT_EQ(result.page_result.side_crop_confidence.top, 100);
  EXPECT_EQ(result.page_color, Rgb::gray(255));
}

TEST(StoredPageResultTest, ComesBackAsSavedWithTheScannersUnitsBeside) {
  page_detect_result_type saved;
  saved.illumination_correction_failed = true;
  saved.use_page_corners.top_left = {300.9, 150.2};
  saved.page_result.angle = -1.237;
  saved.page_color = {30, 20, 10};
  saved.sides.top.c_crop = 4;
  saved.bands.width.bottom = 5;
  saved.roi.top_right.x = 6;
  SettingsStore store;
  store.set_double(Bag::kDefaults, "CSkewDetect.document_smaller_dim.double", 8.5);
  CSkwDet_SavePageDetectResults(store, kBag, kImage, saved);

  const std::pair<const char*, int> stored[] = {
      {"upper_left_x_detected", 1200},    {"upper_left_y_detected", 900},
      {"skew_angle_detected", -123},      {"CSkewDetect.Page_Gray.Byte", 21},
      {"CSkewDetect.Page_Blue.Byte", 10}, {"CSkewDetect.Found_Band_Bottom.Int", 5}};
  for (const auto& [key, value] : stored) EXPECT_EQ(store.get_int(kBag, key), value) << key;
  EXPECT_EQ(store.get_double(kBag, "CSkewDetect.tetragon_top_eq_c_crop.Double"), 4);
  EXPECT_EQ(store.get_double(kBag, "CSkewDetect.document_smaller_dim.double"), 8.5);

  const page_detect_result_type loaded = CSkwDet_LoadResults(store, Bag::kFrontResults, kImage);
  EXPECT_TRUE(loaded.illumination_correction_failed);
  EXPECT_THAT(loaded.use_page_corners.top_left, FieldsAre(300.9, 150.2));
  EXPECT_EQ(loaded.page_color, saved.page_color);
  EXPECT_EQ(loaded.roi.top_right.x, 0);

  CSkwDet_SavePageDetectResults(store, kBag, kImage.at_dpi(0, 0), saved);
  EXPECT_EQ(store.get_int(kBag, "upper_left_x_detected"), 0);
}

TEST(StoredListsTest, ACountNeverYieldsMoreThanWasStored) {
  SettingsStore store;
  store.set_int(Bag::kDefaults, "CFindLines.NumFound.Int", 5);
  EXPECT_TRUE(CFindLines_LoadResults(store, kBag).lines.empty());

  CBarcode_SaveResults(store, kBag, barcode_list_type(70));
  EXPECT_EQ(CBarcode_LoadResults(store, kBag).size(), 64u);
  CBarcode_SaveResults(store, kBag, {});
  EXPECT_TRUE(CBarcode_LoadResults(store, kBag).empty());
}

TEST(StoredListsTest, TextLinesGetTheRecognitionSettingsThatTheyLack) {
  text_line_list_type list;
  list.lines.resize(2);
  list.lines[0].net_index = 3;
  list.lines[0].field_template = "1:1[A]";
  SettingsStore store;
  CFindText_SaveResults(store, kBag, list);
  store.set_int(kBag, "CRecText.FontNetworkIndex.Int", 13);
  store.set_string(kBag, "CRecText.FieldTemplate.String", "1:1[B]");

  list = CFindText_LoadResults(store, kBag);
  EXPECT_EQ(list.lines.at(0).net_index, 3);
  EXPECT_EQ(list.lines.at(0).field_template, "1:1[A]");
  EXPECT_EQ(list.lines.at(1).net_index, 13);
  EXPECT_EQ(list.lines.at(1).field_template, "1:1[B]");
}

TEST(HealthResultsTest, AFailedAnalysisHasNoMeasurements) {
  SettingsStore store;
  store.set_int(kBag, "CHealth.Analysis_Done.Bool", 1);
  store.set_int(kBag, "CHealth.FoundHealthTarget.Bool", 1);
  store.set_int(kBag, "CHealth.Clarity.Int", 80);
  EXPECT_EQ(CHealth_LoadResults(store, kBag).clarity, 80);
  store.set_int(kBag, "CHealth.AnalysisStatus.Int", 3);
  EXPECT_EQ(CHealth_LoadResults(store, kBag).clarity, 0);
  EXPECT_EQ(CHealth_LoadResults(store, kBag).analysis_status, 3);
}

// One of everything, in the same box, and a barcode without a position.
SideResults results_in_one_box() {
  const Rect box = {10, 40, 200, 60};
  SideResults results;
  results.page.page_corners = results.page.tetragon_lms_current = corners_of(box);
  barcode_type barcode;
  barcode.corners = corners_of(box);
  barcode.start = {10, 50};
  barcode.end = {200, 50};
  results.barcodes = {barcode, barcode};
  results.barcodes[0].corners_valid = true;
  text_line_type& line = results.text_lines.lines.emplace_back();
  line.direction = LineDirection::kHorizontal;
  line.words.push_back({corners_of(box)});
  results.graphic_lines.lines.push_back({corners_of(box)});
  results.color_objects.objects.push_back({.box = box});
  punch_hole_type& hole = results.holes.holes.emplace_back();
  hole.box = box;
  hole.diameter = 21;
  hole.half_width = 9;
  return results;
}

void expect_all_in(const SideResults& results, const Rect& box) {
  for (const tetragon_type& t :
       {results.page.page_corners, results.barcodes[0].corners,
        results.text_lines.lines[0].words[0].corners, results.graphic_lines.lines[0].corners}) {
    EXPECT_EQ((Rect{true_int(t.top_left.x), true_int(t.top_left.y), true_int(t.bottom_right.x),
                    true_int(t.bottom_right.y)}),
              box);
  }
  EXPECT_EQ(results.color_objects.objects[0].box, box);
  EXPECT_EQ(results.holes.holes[0].box, box);
  EXPECT_THAT(results.barcodes[1].start, FieldsAre(10, 50));
}

TEST(SideResultsTest, AQuarterTurnAlsoTurnsDirections) {
  SideResults results = results_in_one_box();
  rotate_all_results(results, 1, 300, 400);
  expect_all_in(results, {40, 99, 60, 289});
  EXPECT_THAT(results.barcodes[0].start, FieldsAre(50, 289));
  EXPECT_EQ(results.barcodes[0].direction, BarcodeDirection::kBottomToTop);
  EXPECT_EQ(results.text_lines.lines[0].direction, LineDirection::kVertical);
  EXPECT_EQ(results.holes.holes[0].half_height, 9);
  EXPECT_THAT(results.page.tetragon_lms_current.top_left, FieldsAre(40, 289));
}

TEST(SideResultsTest, OffsetScaleAndDeskewMoveEverythingAlike) {
  SideResults results = results_in_one_box();
  offset_all_results(results, -10, 20);
  expect_all_in(results, {0, 60, 190, 80});
  scale_all_results(results, 0.5, 0.25);
  expect_all_in(results, {0, 15, 95, 20});
  EXPECT_EQ(results.holes.holes[0].diameter, 11);

  deskew_params_type params;
  params.angle = 90;
  params.shift_y = 100;
  params.deskew_type = DeskewType::kInterpolated;
  deskew_all_results(results, params);
  expect_all_in(results, {15, 5, 20, 100});
}

}  // namespace
}  // namespace eqpx
