// The bridge over the real Tesseract, in English.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "field_harvest/common/omra_image.h"
#include "field_harvest/tesseract/internal_tesseract_engine.h"
#include "field_harvest/tesseract/internal_tesseract_engine_factory.h"
#include "field_harvest/tesseract/pix_conversion.h"
#include "tests/field_harvest/fixtures.h"
#include "tests/support/documents.h"

namespace field_harvest_test {
namespace {

using tavex::field_harvest::image::OmraImage;
using tavex::field_harvest::ocr_engine::tvx_tesseract::InternalTesseractEngine;
using tavex::field_harvest::ocr_engine::tvx_tesseract::InternalTesseractEngineFactory;
using tavex::field_harvest::ocr_engine::tvx_tesseract::pixOfImage;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;

// Runs the internal Tesseract engine on a rendered line of text and compares its words, boxes and
// error messages with what was drawn. Tests initialise an engine with the tessdata path and then
// ask for a page or a region in a given language. Errors in the path, language or pixels surface
// at recognition, not at initialisation. Two tests at the end need no recognition: they check the
// filter for page-sized words and the conversion of pixel rows to Leptonica's layout.
std::vector<std::wstring> tokens(const std::vector<OcrElement>& elements) {
  std::vector<std::wstring> words;
  for (const OcrElement& element : elements) words.push_back(element.token);
  return words;
}

// One-sided on purpose: a box may cut up to 6 pixels into the ink on each side but may be larger
// without limit. For ink that starts at x = 100, a left edge of 106 passes and 107 fails.
bool surrounds(const OcrRectangle& box, const cv::Rect& ink) {
  constexpr int kSlackPixels = 6;
  return box.left <= ink.x + kSlackPixels && box.top <= ink.y + kSlackPixels &&
         box.right >= ink.br().x - kSlackPixels && box.bottom >= ink.br().y - kSlackPixels;
}

// The members depend on each other in this order: the image is made from the page's pixels, and
// the view points to the image. Reordering them would use a member before it is built.
class TesseractBridgeTest : public testing::Test {
 protected:
  void SetUp() override { startEngine(); }

  TextLinePage page = renderTextLine("INVOICE 12345");
  QpxImage image = engineImage(page.pixels);
  OmraImage view{&image};
};

TEST_F(TesseractBridgeTest, ReadsThePageWordByWordAndTheRegionAsOneBlock) {
  auto engine = InternalTesseractEngineFactory().create();
  engine->initialize(kTessdata);
  const std::vector<OcrElement> words = engine->recognizePage(view, L"eng");
  // Must stop the test on a mismatch, as the loop uses the index of each word read to look up the
  // drawn one.
  ASSERT_THAT(tokens(words), ElementsAre(L"INVOICE", L"12345"));
  for (size_t word = 0; word < words.size(); ++word) {
    EXPECT_TRUE(surrounds(words[word].rectangle, page.words[word])) << word;
    EXPECT_GT(words[word].confidence, 0.5f);
    EXPECT_LE(words[word].confidence, 1.0f);
  }

  const cv::Rect number = page.words[1];
  // A margin of 10 pixels on each side keeps the whole number inside and the word before it
  // outside.
  const OcrRectangle region{number.x - 10, number.y - 10, number.br().x + 10, number.br().y + 10};
  const std::vector<OcrElement> blocks = engine->recognizeRegion(view, L"eng", region);
  // A region gives one element for all of its text, with the trailing line break kept, where a
  // page gives bare words.
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].token, L"12345\n");
}

// A region is read only where it lies on the page; one that wraps round in int, is empty or lies
// wholly outside gives nothing and reads nothing outside the pixels.
TEST_F(TesseractBridgeTest, ReadsOnlyThePartOfARegionOnThePage) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const cv::Rect number = page.words[1];
  struct Case {
    OcrRectangle region;
    std::vector<std::wstring> read;
  };
  // Boxes are left, top, right, bottom. The sizes must not be computed in 32 bits: kMax - kMin is
  // 4294967295, which wraps to -1 and would refuse the first case. In the reversed box from 100 to
  // -2147483600 the width is -2147483700, which wraps to 2147483596 and would pass as a huge
  // region.
  const Case cases[] = {
      {{kMin, kMin, kMax, kMax}, {L"INVOICE 12345\n"}},
      {{-100, -100, 1300, 400}, {L"INVOICE 12345\n"}},
      {{number.x - 10, number.y - 10, kMax, kMax}, {L"12345\n"}},
      {{0, 0, 0, 0}, {}},
      {{500, 0, 100, 300}, {}},
      {{100, 0, -2147483600, 10}, {}},
      {{kMax, kMax, kMin, kMin}, {}},
      {{kMin, 0, 0, 300}, {}},
      {{1200, 0, 1300, 300}, {}},
      {{0, -50, 1200, 0}, {}},
      {{0, 300, 1200, kMax}, {}},
      {{1000000, 1000000, 1000100, 1000050}, {}},
  };
  // One engine serves the whole table, so a region that gives nothing must not disturb the
  // readings after it.
  InternalTesseractEngine engine;
  engine.initialize(kTessdata);
  for (const Case& test : cases) {
    const OcrRectangle& box = test.region;
    EXPECT_EQ(tokens(engine.recognizeRegion(view, L"eng", box)), test.read)
        << box.left << ", " << box.top << ", " << box.right << ", " << box.bottom;
  }
}

TEST_F(TesseractBridgeTest, CloneOfAFreshEngineStartsAndReadsLikeIt) {
  auto engine = InternalTesseractEngineFactory().create();
  engine->initialize(kTessdata);
  // Cloned after initialize but before the first recognition. The copy is never initialised here,
  // so it must take the tessdata path from its source.
  const std::unique_ptr<tavex::field_harvest::ocr_engine::tvx_tesseract::IInternalTesseractEngine>
      copy(engine->clone());
  EXPECT_EQ(tokens(copy->recognizePage(view, L"eng")), tokens(engine->recognizePage(view, L"eng")));
  // A started engine's clone starts with its data.
  const std::unique_ptr<InternalTesseractEngine> second(
      static_cast<InternalTesseractEngine*>(engine->clone()));
  // Compared with the words themselves, since two empty readings would also be equal.
  EXPECT_THAT(tokens(second->recognizePage(view, L"eng")), ElementsAre(L"INVOICE", L"12345"));
}

TEST_F(TesseractBridgeTest, ARecognitionPastItsDeadlineFails) {
  // A dense page of 2480 by 3508 pixels holds far more work than the 1 ms allowed below.
  const cv::Mat prose = test_support::render_prose_page({2480, 3508});
  QpxImage full = engineImage(prose);
  InternalTesseractEngine engine;
  engine.initialize(kTessdata);
  engine.setTimeoutMs(1);
  try {
    engine.recognizePage(OmraImage(&full), L"eng");
    FAIL() << "no failure";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "Tesseract recognition failed");
  }
}

TEST_F(TesseractBridgeTest, MissingLanguagePathOrPixelsAreRefused) {
  InternalTesseractEngine engine;
  // Returns the message of the failure, or "none" if recognition succeeds. One engine is
  // initialised anew for each call, so a path from one case does not linger in the next.
  const auto failure = [&](const std::wstring& languages, const std::wstring& path,
                           const tavex::field_harvest::image::IImage& image) {
    // Outside the try block: an empty path must be accepted here and refused by recognizePage.
    engine.initialize(path);
    try {
      engine.recognizePage(image, languages);
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
    return std::string("none");
  };
  // Never filled, so it has no pixels to convert.
  QpxImage empty;
  // Each case spoils one argument and leaves the others sound, so the order in which the engine
  // checks them is not pinned here.
  EXPECT_EQ(failure(L"", kTessdata, view), "No tess language was set");
  EXPECT_EQ(failure(L"eng", L"", view), "No path to tessdata was set");
  EXPECT_EQ(failure(L"eng", kTessdata, OmraImage(&empty)),
            "Failed to convert to pix: image is null");
  EXPECT_EQ(failure(L"xyz", kTessdata, view), "Failed to initialize Tesseract");
}

TEST(TesseractBridgeWordsTest, DropsWordsAsLargeAsThePage) {
  using tavex::field_harvest::ocr_engine::tvx_tesseract::dropPageSizedWords;
  // A word is dropped when both its sides reach the limit, which lies above 94 and at most at 95
  // on a page of 100. "page" is 95 by 95 and "all" 98 by 99, so both go; "wide" and "tall" each
  // have one side of 94 and stay.
  std::vector<OcrElement> words = {{L"page", 1, {0, 0, 95, 95}},
                                   {L"wide", 1, {0, 0, 100, 94}},
                                   {L"tall", 1, {0, 0, 94, 100}},
                                   {L"all", 1, {2, 1, 100, 100}}};
  dropPageSizedWords(words, 100, 100);
  EXPECT_THAT(tokens(words), ElementsAre(L"wide", L"tall"));
}

TEST(PixConversionTest, KeepsTheBitsOfEachLayout) {
  // Two pixels of each: 1-bit rows are inverted, colour bytes go highest first.
  struct Case {
    int bits;
    int channels;
    std::vector<unsigned char> row;
    int depth;
    std::vector<l_uint32> words;
  };
  // Pixels fill each 32-bit word from its highest byte, so 0x12, 0x34 must become 0x12340000; a
  // plain byte copy on a little-endian machine would give 0x00003412. Three channels leave the
  // lowest byte zero, and a fourth channel is kept there.
  const Case cases[] = {
      {1, 1, {0b10000000, 0, 0, 0}, 1, {0x7FFFFFFF}},
      {8, 1, {0x12, 0x34, 0, 0}, 8, {0x12340000}},
      {24, 3, {1, 2, 3, 4, 5, 6, 0, 0}, 32, {0x01020300, 0x04050600}},
      {24, 4, {1, 2, 3, 4, 5, 6, 7, 8}, 32, {0x01020304, 0x05060708}},
  };
  for (const Case& test : cases) {
    std::vector<unsigned char> row = test.row;
    QpxImage image;
    // The 1-bit image is one pixel wide and the others are two.
    ASSERT_EQ(image.fromBuffer(row.data(), test.bits == 1 ? 1 : 2, 1, 8, test.bits, test.channels,
                               200, 300, false),
              0);
    const auto pix = pixOfImage(OmraImage(&image));
    // Checked first, as the depth decides how many words the row has and so whether the loop below
    // stays inside it.
    ASSERT_EQ(pixGetDepth(pix.get()), test.depth) << test.bits << " " << test.channels;
    const l_uint32* data = pixGetData(pix.get());
    for (size_t word = 0; word < test.words.size(); ++word) {
      // With one pixel in the 1-bit row, just the top bit carries meaning, and the mask leaves the
      // padding out of the comparison.
      EXPECT_EQ(data[word] & (test.bits == 1 ? 0x80000000u : ~0u),
                test.words[word] & (test.bits == 1 ? 0x80000000u : ~0u))
          << test.bits << " " << test.channels << " " << word;
    }
    // The two resolutions differ, so a swap of x and y would show.
    EXPECT_EQ(pixGetXRes(pix.get()), 200);
    EXPECT_EQ(pixGetYRes(pix.get()), 300);
  }
}

}  // namespace
}  // namespace field_harvest_test
