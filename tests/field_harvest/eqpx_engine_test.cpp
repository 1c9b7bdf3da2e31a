// The image-engine OCR engine: its operations strings, and whole runs of the engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "field_harvest/common/log_settings.h"
#include "field_harvest/common/omra_image.h"
#include "field_harvest/engines/eqpx_engine.h"
#include "field_harvest/engines/eqpx_operations.h"
#include "tests/field_harvest/fixtures.h"
#include "tests/support/temp_folder.h"

namespace field_harvest_test {
namespace {

using namespace tavex::field_harvest;
using ocr_engine::eqpx::EqpxEngine;
using ocr_engine::eqpx::InternalEqpxEngine;
using ocr_engine::eqpx::withLineSkipFlags;
using testing::ElementsAre;
using testing::Field;

constexpr wchar_t kFindOperations[] =
    L"_DeviceType_0_DoNoPageDetection__DoEnhancedBinarization__DoRecognizeTextMP_";

std::wstring label(const std::wstring& id, const std::wstring& text) {
  return L"_LoadSetting_<Property Name=\"CZoneExtract.LineLabels." + id + L".String\" Value=\"" +
         text + L"\"/>";
}

std::wstring skip(const std::wstring& id, wchar_t value) {
  return L"_LoadSetting_<Property Name=\"CZoneExtract.LineSkipOCR." + id + L".Int\" Value=\"" +
         value + L"\"/>";
}

std::vector<FieldRegion> regions(std::initializer_list<const wchar_t*> names) {
  std::vector<FieldRegion> list;
  for (const wchar_t* name : names) list.push_back({name, L"EQPX_Recognize", L"T", {}});
  return list;
}

TEST(EqpxOperationsTest, SwitchesOnTheLinesOfRequestedFieldsOnly) {
  struct Case {
    std::wstring operations;
    std::vector<FieldRegion> requested;
    std::wstring expected;
  };
  const std::wstring l00 = label(L"00.00", L"Name::Surname");
  const Case cases[] = {
      {l00 + skip(L"00.00", L'1'), regions({L"Name"}), l00 + skip(L"00.00", L'0')},
      {l00 + skip(L"00.00", L'0'), regions({L"name"}), l00 + skip(L"00.00", L'1')},
      // Each label takes the first switch after it, of its own identifier only.
      {label(L"01", L"A") + label(L"02", L"B") + skip(L"01", L'1') + skip(L"02", L'1'),
       regions({L"A", L"B"}),
       label(L"01", L"A") + label(L"02", L"B") + skip(L"01", L'0') + skip(L"02", L'1')},
      {label(L"01", L"A") + skip(L"02", L'1') + skip(L"01", L'1'), regions({L"A"}),
       label(L"01", L"A") + skip(L"02", L'1') + skip(L"01", L'1')},
      {L"_DoDespeck_10", regions({L"A"}), L"_DoDespeck_10"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(withLineSkipFlags(test.operations, test.requested), test.expected)
        << testing::PrintToString(test.operations);
  }
}

TEST(EqpxOperationsTest, RefusesLabelsThatWouldSteerTheEngine) {
  using ocr_engine::eqpx::phase2Operations;
  const std::vector<OcrField> fields = {{L"Name", L"", {10, 20, 210, 60}, 1},
                                        {L"First_Name", L"", {5, 80, 120, 100}, 1}};
  EXPECT_EQ(phase2Operations(L"_X_", fields, {}),
            L"_LoadSetting_<Property Name=\"CZoneExtract.PerformRecognition\" Value=\"1\"/>_X_"
            L"_ExtractedFields_2,Name,10,20,210,60,First_Name,5,80,120,100_");
  EXPECT_THAT(phase2Operations(L"_X_", {}, {}), testing::EndsWith(L"_ExtractedFields_0_"));
  for (const wchar_t* bad : {L"A_LoadSettingsFromFile_<s.ini>", L"x_LoadSetting_<P>", L"A,B",
                             L"a_DoCropCorrection_b", L"_ExtractedFields_"}) {
    try {
      phase2Operations(L"_X_", {{bad, L"", {}, 1}}, {});
      ADD_FAILURE() << testing::PrintToString(std::wstring(bad));
    } catch (const std::runtime_error& failure) {
      EXPECT_THAT(failure.what(), testing::StartsWith("Invalid field label: "));
    }
  }
}

class EqpxEngineTest : public testing::Test {
 protected:
  void SetUp() override { startEngine(); }
  void TearDown() override {
    eqpxDumpEnabled = false;
    dumpDirectory.clear();
  }

  EqpxEngine engine{std::make_unique<InternalEqpxEngine>()};
};

TEST_F(EqpxEngineTest, FindsTheWordsOfAPage) {
  const TextLinePage page = renderTextLine("INVOICE 12345");
  QpxImage image = engineImage(page.pixels);
  engine.initialize(
      {.eqpxFindTextOpStringFile = L"/missing/file", .eqpxFindTextOpStringValue = kFindOperations});
  const auto found = engine.fullPageOcr(image::OmraImage(&image), L"EQPX_Find");
  ASSERT_EQ(found->getPageSizes().size(), 1u);
  EXPECT_EQ(found->getPageSizes()[0], (PageSize{1200, 300}));
  EXPECT_THAT(found->getElements(0), ElementsAre(Field(&OcrElement::token, L"INVOICE"),
                                                 Field(&OcrElement::token, L"12345")));
}

TEST_F(EqpxEngineTest, ReadsItsStringFromAFileAndNeedsOne) {
  const test_support::TempFolder folder;
  const std::string file = folder.write("ops.txt", "_DeviceType_0_DoNoPageDetection_");
  QpxImage image = engineImage(cv::Mat(100, 100, CV_8UC1, cv::Scalar(255)));
  const image::OmraImage view(&image);
  engine.initialize({.eqpxFindTextOpStringFile = L"/missing/file"});
  try {
    engine.fullPageOcr(view, L"EQPX_Find");
    FAIL() << "ran";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "QPX findText op string is empty");
  }
  engine.initialize({.eqpxFindTextOpStringFile = std::wstring(file.begin(), file.end())});
  EXPECT_EQ(engine.fullPageOcr(view, L"EQPX_Find")->getPageSizes().size(), 1u);
}

TEST_F(EqpxEngineTest, DumpsALargePageWhole) {
  // Noise keeps the colour page from packing small.
  cv::Mat page(2000, 3000, CV_8UC3);
  cv::randu(page, cv::Scalar::all(0), cv::Scalar::all(256));
  QpxImage image = engineImage(page);
  const test_support::TempFolder folder;
  dumpDirectory = std::wstring(folder.path().begin(), folder.path().end());
  eqpxDumpEnabled = true;
  engine.initialize({.eqpxFindTextOpStringValue = L"_DeviceType_0_DoNoPageDetection_"});
  engine.fullPageOcr(image::OmraImage(&image), L"EQPX_Find");
  EXPECT_GT(std::filesystem::file_size(folder.file("eqpx_image_phase1.png")), 1048576u);
  std::ifstream operations(folder.file("eqpx_ops_phase1.txt"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(operations), {}),
            "_DeviceType_0_DoNoPageDetection_");
  EXPECT_TRUE(std::filesystem::exists(folder.file("eqpx_results_phase1.txt")));
}

}  // namespace
}  // namespace field_harvest_test
