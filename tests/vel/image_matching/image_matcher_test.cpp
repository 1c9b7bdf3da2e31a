/*
 * Checks the image matcher, which stores example pages as feature vectors under a key and a class,
 * and ranks them by similarity to a new page. Examples live in a model in memory and, once
 * createModel has opened a database, in that file too. Tests therefore often write with one
 * matcher and read with another. The lower layers, the database store and the similarity measure,
 * are also called directly, because damaged rows and exact number formats cannot be reached
 * through images.
 */
#include "vel/image_matching/image_matcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/utilities/io.h"
#include "tests/support/temp_folder.h"

namespace tavex::jnx::image_matching::native {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;
using utilities::Io;

// Initialised at namespace scope, so the engine is started before the first test creates an image.
const bool kEngineStarted = qpxwrapper::native::Qpx::initialize() >= 0;

QpxImage imageOf(const cv::Mat& pixels) {
  QpxImage image;
  image.fromMat(pixels, true, false, 100);
  return image;
}

// A page of coloured blocks that no quarter turn maps onto itself.
cv::Mat colourPage(int seed) {
  // The seed moves the first block right, the second up and makes the third taller, so pages with
  // different seeds give different features.
  cv::Mat page(100, 100, CV_8UC3, cv::Scalar(250, 250, 250));
  cv::rectangle(page, cv::Rect(5 + seed, 5, 40, 20), cv::Scalar(200, 30, 30), cv::FILLED);
  cv::rectangle(page, cv::Rect(60, 50 - seed, 30, 45), cv::Scalar(20, 160, 40), cv::FILLED);
  cv::rectangle(page, cv::Rect(10, 70, 25, 10 + seed), cv::Scalar(10, 10, 180), cv::FILLED);
  return page;
}

std::wstring settings(int orientations, int width, int height, float threshold) {
  return L"<C><Section name=\"ImageMatcher\">"
         L"<Parm name=\"OrientationDetection\" type=\"int\" value=\"" +
         std::to_wstring(orientations) + L"\"/><Parm name=\"ReducedWidth\" type=\"int\" value=\"" +
         std::to_wstring(width) + L"\"/><Parm name=\"ReducedHeight\" type=\"int\" value=\"" +
         std::to_wstring(height) + L"\"/><Parm name=\"ConfidenceThreshold\" value=\"" +
         std::to_wstring(threshold) + L"\"/></Section></C>";
}

// The confidence is left out, because rounding would make an exact comparison of near-equal
// similarities brittle.
struct Found {
  std::wstring name;
  std::size_t orientation;
  bool operator==(const Found&) const = default;
};

std::vector<Found> resultsOf(const ImageMatcher& matcher) {
  std::vector<Found> found;
  for (std::size_t i = 0; i < matcher.getNumberOfMatchingResults(); ++i) {
    const MatchingResult result = matcher.getMatchingResult(i);
    found.push_back({result.className, result.orientation});
  }
  return found;
}

// The folder belongs to the fixture and outlives the matchers that a test body creates, so open
// databases do not lose it.
class ImageMatcherTest : public ::testing::Test {
 protected:
  std::wstring file(const char* name) const { return Io::fromUTF8(folder.file(name)); }
  test_support::TempFolder folder;
};

TEST_F(ImageMatcherTest, AStoredPageIsFoundTurned) {
  {
    // This matcher is gone before the next one loads, so the page can only come from the file.
    ImageMatcher matcher;
    matcher.configureFromString(settings(4, 25, 25, 0.5f));
    ASSERT_EQ(matcher.createModel(file("pages.db")), SQLITE_OK);
    matcher.addImage(imageOf(colourPage(0)), L"first", L"Invoice");
  }
  ImageMatcher matcher;
  matcher.configureFromString(settings(4, 25, 25, 0.5f));
  matcher.loadModel(file("pages.db"));
  cv::Mat turned;
  // With 100 pixels on 25 cells a cell is 4 pixels wide. A quarter turn therefore moves whole
  // cells, and the similarity stays almost exactly 1.
  cv::rotate(colourPage(0), turned, cv::ROTATE_90_CLOCKWISE);
  matcher.matchFromImage(imageOf(turned), 10, 0.0f);
  ASSERT_GE(matcher.getNumberOfMatchingResults(), 1u);
  const MatchingResult best = matcher.getMatchingResult(0);
  EXPECT_EQ(best.className, L"Invoice");
  // A page turned clockwise by 90 degrees is reported as orientation 1, not 3.
  EXPECT_EQ(best.orientation, 1u);
  EXPECT_GT(best.confidence, 0.999f);
  EXPECT_THAT([&] { matcher.getMatchingResult(matcher.getNumberOfMatchingResults()); },
              ThrowsMessage<std::runtime_error>("Illegal result index"));
}

TEST_F(ImageMatcherTest, RanksBySimilarityThenClassNameThenTurn) {
  ImageMatcher matcher;
  matcher.configureFromString(settings(2, 5, 5, 0.0f));
  const QpxImage page = imageOf(colourPage(3));
  matcher.addImage(page, L"a", L"Alpha");
  matcher.addImage(page, L"b", L"Beta");
  matcher.addImage(imageOf(colourPage(9)), L"b", L"Gamma");  // the first example stays
  matcher.matchFromImage(page, -1, 0.0f);
  // Two examples times the two turns 0 and 2 make four results. The third addImage used a key
  // already taken and added nothing.
  ASSERT_EQ(matcher.getNumberOfMatchingResults(), 4u);
  // Both examples are equally similar to the page, and of equal results the later class name comes
  // first.
  EXPECT_EQ(resultsOf(matcher)[0], (Found{L"Beta", 0}));
  EXPECT_EQ(resultsOf(matcher)[1], (Found{L"Alpha", 0}));
  matcher.matchFromImage(page, 1, 0.0f);
  EXPECT_THAT(resultsOf(matcher), ElementsAre(Found{L"Beta", 0}));

  // Other settings match nothing and keep no earlier results.
  matcher.configureFromString(settings(3, 5, 5, 0.0f));
  matcher.matchFromImage(page, 1, 0.0f);
  EXPECT_EQ(matcher.getNumberOfMatchingResults(), 0u);
  // The null pixels are never reached, because the limit of 0 is refused first.
  EXPECT_THAT([&] { matcher.match(nullptr, 1, 1, 24, 4, 0, 0.5f); },
              ThrowsMessage<std::runtime_error>("Illegal maximum number of results"));
}

TEST_F(ImageMatcherTest, TheStoreIsWrittenFirst) {
  ImageMatcher matcher;
  matcher.configureFromString(settings(1, 5, 5, 0.5f));
  ASSERT_EQ(matcher.createModel(file("pages.db")), SQLITE_OK);
  EXPECT_NE(matcher.createModel(file("pages.db")), SQLITE_OK);  // the table is there already

  ASSERT_EQ(matcher.createModel(file("other.db")), SQLITE_OK);
  const QpxImage page = imageOf(colourPage(1));
  // The apostrophe would end a quoted SQL text early, so this key shows that it reaches the
  // database intact. Removing it later must not touch the similar key without the apostrophe.
  matcher.addImage(page, L"it's", L"Quoted");
  matcher.addImage(page, L"its", L"Plain");
  matcher.addImage(page, L"its", L"Again");  // a duplicate stays a no-op
  // Updating a key that is not there yet adds it.
  matcher.updateImage(page, L"new", L"Fresh");
  matcher.removeImage(L"it's");
  EXPECT_EQ(matcher.getModel().getExamples().size(), 2u);

  // The first matcher is still open, so its changes must already be in the file for this one to
  // see them.
  ImageMatcher reader;
  reader.loadModel(file("other.db"));
  const auto& examples = reader.getModel().getExamples();
  ASSERT_EQ(examples.size(), 2u);
  EXPECT_EQ(examples.at(L"its").first, L"Plain");
  EXPECT_EQ(examples.at(L"new").first, L"Fresh");
  // 5 * 5 cells with three values each.
  EXPECT_EQ(examples.at(L"its").second.size(), 75u);

  // A copy does not write through its source's connection.
  ImageMatcher copy(matcher);
  copy.addImage(page, L"copy", L"Copy");
  ImageMatcher check;
  check.loadModel(file("other.db"));
  // The copy holds a third example in its own memory, but the file still has two.
  EXPECT_EQ(check.getModel().getExamples().size(), 2u);
}

TEST_F(ImageMatcherTest, FeaturesOfAnotherLengthNeverMatch) {
  ModelSerializer store;
  ASSERT_EQ(store.create(file("damaged.db")), SQLITE_OK);
  ASSERT_EQ(store.insert(L"short", {L"Short", {0.5f, 0.5f}}), SQLITE_DONE);
  // The mask reduces an extended SQLite result code to its primary code.
  EXPECT_EQ(store.insert(L"short", {L"Other", {1.0f}}) & 0xFF, SQLITE_CONSTRAINT);
  store.close();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file("damaged.db").c_str(), &db), SQLITE_OK);
    // Writes a row past the store's own interface, with features that are not numbers. The store
    // was closed first, so this connection has the file to itself.
    sqlite3_exec(db, "insert into ImageFeatures values ('x', 'X', cast('x' as blob))", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
  }
  ImageMatcher matcher;
  matcher.configureFromString(settings(4, 5, 5, 0.0f));
  matcher.loadModel(file("damaged.db"));
  EXPECT_TRUE(matcher.getModel().getExamples().at(L"x").second.empty());
  matcher.matchFromImage(imageOf(colourPage(2)), -1, 0.0f);
  // The threshold is 0 and there is no limit, so only the lengths, 2 and 0 against 75, can have
  // kept these rows out.
  EXPECT_EQ(matcher.getNumberOfMatchingResults(), 0u);

  // One number per line with six significant digits, so a stored value may differ slightly from
  // the computed one.
  EXPECT_EQ(ModelSerializer::featureText({0.5f, 0.123456789f, 1e-07f}), "0.5\n0.123457\n1e-07\n");
  // Reading stops at the first word that is not a number, and the 3 after it is lost.
  EXPECT_EQ(ModelSerializer::featuresOf("0.25\n2\nword\n3\n"), (std::vector<float>{0.25f, 2.0f}));
  // A missing file gives an empty model and no exception.
  EXPECT_EQ(ModelSerializer().readModel(file("missing.db")).getExamples().size(), 0u);
}

TEST_F(ImageMatcherTest, TheSampleConfigurationReads) {
  ImageMatcher matcher;
  matcher.configure(Io::fromUTF8(SOURCE_ROOT "/examples/config/image_classification.xml"));
  const QpxImage page = imageOf(colourPage(4));
  matcher.addImage(page, L"a", L"A");
  matcher.matchFromImage(page, 1, 0.0f);
  ASSERT_EQ(matcher.getNumberOfMatchingResults(), 1u);
  EXPECT_GT(matcher.getMatchingResult(0).confidence, 0.9f);
}

TEST(ImageMatcherModelTest, CountsClassesAfresh) {
  Model model;
  model.addOneData(L"a", {L"A", {1.0f}});
  model.addOneData(L"b", {L"A", {1.0f}});
  model.addOneData(L"c", {L"B", {1.0f}});
  model.computeCategoryMap();
  // The second call must not add to the first: A would then count 4 instead of 2.
  model.computeCategoryMap();
  EXPECT_EQ(model.getCategoryMap().at(L"A"), 2);
  EXPECT_EQ(model.getCategoryMap().at(L"B"), 1);
  // Unlike the matcher's updateImage, the model ignores an update for an unknown key.
  model.updateOneData(L"z", {L"Z", {1.0f}});
  EXPECT_EQ(model.getExamples().size(), 3u);
  // The cosine of the two vectors: the product 1 divided by the lengths 1 and the root of 2.
  EXPECT_FLOAT_EQ(Model::similarity({1.0f, 0.0f}, {1.0f, 1.0f}), 1.0f / std::sqrt(2.0f));
  // A vector of zeros has no direction, and the division 0 / 0 gives NaN, which compares false
  // with any threshold.
  EXPECT_TRUE(std::isnan(Model::similarity({0.0f}, {0.0f})));
}

}  // namespace
}  // namespace tavex::jnx::image_matching::native
