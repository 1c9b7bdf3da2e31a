/*
 * Runs binarization, line finding, text finding and orientation on a rendered page and checks what
 * each leaves for the next. The steps communicate through the store: the page, its alternate and
 * index images, thresholds and the list of text lines. Since the index image holds one mark value
 * per pixel, counting the pixels with a given value shows which step claimed them.
 */
#include "engine/modules/framework/index_image.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/settings/binarize_settings.h"
#include "tests/engine/modules/module_fixture.h"
#include "tests/support/documents.h"

namespace eqpx {
namespace {

using namespace test_support;

class TextModules : public ModuleTest {
 protected:
  // Besides two lines of text the page gets a black rule 600 pixels long and 3 high, well below
  // the text.
  TextModules() {
    cv::Mat mat =
        render_text_page({"First line of the page", "Second line of the page"}, {900, 500});
    mat(cv::Rect(100, 400, 600, 3)) = cv::Scalar::all(0);
    put_page(to_image(mat));
  }

  void enable_text_finding() {
    set("CFindText.Enable", 1);
    set("CFindText.FindMPLines", 1);
  }
  int count_marks(uint8_t mark) {
    return cv::countNonZero(to_mat(*module_get_image(front, kIndexImage)) == mark);
  }
  size_t text_line_count() { return CFindText_LoadResults(store, front.results()).lines.size(); }
};

TEST_F(TextModules, BitonalOutputReplacesThePageAndKeepsItsSource) {
  ASSERT_OK(run("CBinarize"));
  EXPECT_TRUE(page().is_bitonal());
  EXPECT_TRUE(module_get_image(front, kColorImage)->is_color());
  EXPECT_TRUE(store.get_int(front.results(), "global_threshold"));
  // The inverted page is nonzero exactly where the page is black, so the ink marks must match the
  // black pixels in number.
  EXPECT_EQ(count_marks(index_mark::kInk), cv::countNonZero(~to_mat(page())));
}

TEST_F(TextModules, ColorOutputIsBinarisedOnTheSideAndOnlyForAReader) {
  set("output_image_color_format", 1);
  ASSERT_OK(run("CBinarize"));
  // With text finding off, nothing needs a bitonal version and none is stored.
  EXPECT_EQ(module_get_image(front, kAltImage), nullptr);

  enable_text_finding();
  // The page is still in colour after the first run, so binarization can simply be repeated with
  // text finding on.
  for (const char* module : {"CBinarize", "CFindLines", "CFindText"}) ASSERT_OK(run(module));
  EXPECT_TRUE(page().is_color());
  EXPECT_FALSE(store.get_int(front.results(), "global_threshold"));
  EXPECT_EQ(text_line_count(), 2u);
  // The rule alone accounts for 600 * 3 = 1800 pixels.
  EXPECT_GE(count_marks(index_mark::kGraphicLine), 600 * 3);
  EXPECT_EQ(count_marks(index_mark::kInk), 0);
}

TEST_F(TextModules, ABarcodeIsMarkedAndKeptOutOfTextFinding) {
  enable_text_finding();
  // The barcode's rows 50 to 168 take in one of the two text lines, which leaves one to be found.
  CBarcode_SaveResults(
      store, front.results(),
      {{.present = true, .type_index = 12, .corners = upright_tetragon(50, 50, 850, 168)}});
  for (const char* module : {"CBinarize", "CFindText"}) ASSERT_OK(run(module));
  EXPECT_GT(count_marks(57), 1000);
  EXPECT_GT(count_marks(63), count_marks(57));
  EXPECT_EQ(text_line_count(), 1u);
}

TEST_F(TextModules, OrientationHandsItsLevelsOnToBinarization) {
  set("DetectOrientation.Enable", 1);
  ASSERT_OK(run("CAOrient"));
  EXPECT_EQ(store.get_int(Bag::kDefaults, "DetectOrientation.Found.Front"), 0);
  const auto stored = [&](std::string_view key) { return store.get_int(front.results(), key); };
  const std::pair<const char*, const char*> channels[] = {
      {"edge_threshold", "edge_threshold_enhanced"},
      {"edge_threshold_blue", "edge_threshold_enhanced_blue"},
      {"edge_threshold_green", "edge_threshold_enhanced_green"},
      {"edge_threshold_red", "edge_threshold_enhanced_red"}};
  for (const auto& [plain, enhanced] : channels) {
    // Two missing values would compare equal, so presence has to be established before the
    // comparison.
    ASSERT_TRUE(stored(plain).has_value()) << plain;
    EXPECT_EQ(stored(enhanced), stored(plain)) << plain;
  }
  EXPECT_EQ(stored("CBinarize.Manual_Contrast_Smoothing.Bool"), 1);
  EXPECT_EQ(store.get_int(Bag::kDefaults, "intelligent_contrast_enabled"), 0);

  binarize_settings_type settings;
  ASSERT_OK(CBinarize_LoadSettings(&store, front.results(), settings));
  EXPECT_GE(settings.gray.edge_threshold, 0);
  EXPECT_EQ(settings.gray.edge_threshold, stored("edge_threshold"));
  EXPECT_EQ(settings.gray.enhanced_edge_threshold, stored("edge_threshold"));
  // The loaded brightness is the complement of the stored threshold: a stored 100 would be read as
  // 155.
  EXPECT_EQ(settings.brightness_threshold, 255 - *stored("global_threshold"));
}

}  // namespace
}  // namespace eqpx
