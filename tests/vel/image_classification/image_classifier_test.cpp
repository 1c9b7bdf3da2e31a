/*
 * Checks the image classifier from configuration to ranked results, using a one-class model on a 2
 * x 2 grid whose scores can be worked out by hand. Settings give the grid and the turns to try,
 * the model gives the weights, and classifying an image stores results in the classifier, to be
 * read back by index. The fixture therefore configures and loads before a test body starts. The
 * failure tests make a call throw and then use the same object again to show what survived. The
 * last tests read the sample settings and correct the lighting of generated pages.
 */
#include "vel/image_classification/image_classifier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "images.h"
#include "jnx/utilities/io.h"
#include "settings.h"
#include "tests/support/temp_folder.h"

namespace tavex::jnx::image_classification::native {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

// Equality compares the score exactly, so an expected score has to be computed in float with the
// same steps as the classifier's.
struct Found {
  std::wstring name;
  std::size_t orientation;
  float score;
  bool operator==(const Found&) const = default;
};

std::vector<Found> resultsOf(const ImageClassifier& classifier) {
  std::vector<Found> found;
  for (std::size_t i = 0; i < classifier.getNumberOfClassificationResults(); ++i) {
    const ClassificationResult r = classifier.getClassificationResult(i);
    found.push_back({r.className, r.orientation, r.confidence});
  }
  return found;
}

// The grid and the model must agree: 2 x 2 cells with three values each give the 12 features that
// the model's weight vector declares.
class ImageClassifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    classifier.configureFromString(classifierSettings(4, 2, 2));
    classifier.loadModelContent(quarterModel());
  }
  ImageClassifier classifier;
};

TEST_F(ImageClassifierTest, RanksEveryOrientationOfEveryClass) {
  classifier.classifyFromImage(imageOf(quarterPage(4)), 4);
  // Score of a black cell. 12 of the page's 16 pixels are black, so equalisation lifts black to 12
  // / 16 * 255 = 191, and the threshold 0.25 is taken off. The white cell scores 1 - 0.25 = 0.75.
  const float dark = 191.0f / 255 - 0.25f;
  // Turn 1 brings the white top-right cell to the first place, where the only weight lies. The
  // other three turns tie, and the higher orientation is then listed first.
  EXPECT_THAT(resultsOf(classifier), ElementsAre(Found{L"X", 1, 0.75f}, Found{L"X", 3, dark},
                                                 Found{L"X", 2, dark}, Found{L"X", 0, dark}));
  // A limit of 1 keeps the best result only, while -1 lifts the limit and returns all four.
  classifier.classifyFromImage(imageOf(quarterPage(4)), 1);
  EXPECT_EQ(classifier.getNumberOfClassificationResults(), 1u);
  classifier.classifyFromImage(imageOf(quarterPage(4)), -1);
  EXPECT_EQ(classifier.getNumberOfClassificationResults(), 4u);
  EXPECT_THAT([&] { classifier.getClassificationResult(4); },
              ThrowsMessage<std::runtime_error>("Illegal result index"));

  // Any other orientation setting classifies nothing, and leaves no earlier results behind.
  classifier.configureFromString(classifierSettings(3, 2, 2));
  classifier.classifyFromImage(imageOf(quarterPage(4)), 4);
  EXPECT_EQ(classifier.getNumberOfClassificationResults(), 0u);
  classifier.configureFromString(classifierSettings(2, 2, 2));
  classifier.classifyFromImage(imageOf(quarterPage(4)), 4);
  // Two orientations mean turns 0 and 2. Neither brings the white cell to the first place, so both
  // score as black.
  EXPECT_THAT(resultsOf(classifier), ElementsAre(Found{L"X", 2, dark}, Found{L"X", 0, dark}));
}

TEST_F(ImageClassifierTest, RawPixelsOfEachDepth) {
  cv::Mat page = quarterPage(4);
  classifier.classify(4, 4, 32, static_cast<int>(page.step), page.data, 1, true);
  EXPECT_EQ(classifier.getClassificationResult(0).confidence, 0.75f);

  // A one-bit page has one value a cell, not the model's three.
  alignas(4) unsigned char bits[4 * 4] = {0xF0, 0, 0, 0, 0xF0, 0, 0, 0};
  EXPECT_THAT([&] { classifier.classify(4, 4, 1, 4, bits, 1, true); },
              ThrowsMessage<std::runtime_error>("Model and features differ in length"));
  // The failed call also dropped the result of the successful one before it.
  EXPECT_EQ(classifier.getNumberOfClassificationResults(), 0u);
  // A weight vector of length 4 fits the one value per cell of a one-bit page.
  classifier.loadModelContent(quarterModel(L"fv[4,1]( 2:@@@@H@CO)"));
  classifier.classify(4, 4, 1, 4, bits, 1, true);
  EXPECT_EQ(classifier.getNumberOfClassificationResults(), 1u);

  for (const int depth : {16, 2}) {
    EXPECT_THAT([&] { classifier.classify(4, 4, depth, 8, page.data, 1, true); },
                ThrowsMessage<std::runtime_error>("Image load error (QpxImage::fromFile -6"));
  }
  // Zero is refused as a limit, although -1 is accepted.
  EXPECT_THAT([&] { classifier.classify(4, 4, 32, 16, page.data, 0, true); },
              ThrowsMessage<std::runtime_error>("Illegal maximum number of results"));
  ImageClassifier empty;
  // The limit 0 is illegal here too, so the message shows that the missing model is noticed before
  // the limit is checked.
  EXPECT_THAT([&] { empty.classify(4, 4, 32, 16, page.data, 0, true); },
              ThrowsMessage<std::runtime_error>("No models present for classification."));
  EXPECT_THAT([&] { empty.classifyFromImage(imageOf(page), 1); },
              ThrowsMessage<std::runtime_error>("No models present for classification."));
}

TEST_F(ImageClassifierTest, AFailedLoadKeepsModelAndScorer) {
  const test_support::TempFolder folder;
  EXPECT_THAT(
      [&] { classifier.loadModel(jnx::utilities::Io::fromUTF8(folder.file("missing.xml"))); },
      ThrowsMessage<std::runtime_error>(StartsWith("Error loading image classifier model (")));
  EXPECT_THAT(
      [&] {
        // This text is well formed but holds no classes, so it is the check for an empty model
        // that refuses it.
        classifier.loadModelContent(
            L"<Model name=\"model\"><nameCategoryMapSize "
            L"value=\"0\"/><NameCategoryMap/><MultiModel name=\"m\" n=\"0\"/></Model>");
      },
      ThrowsMessage<std::runtime_error>(
          "Error loading image classifier model content ([01009] The specified model is empty.)"));
  EXPECT_EQ(classifier.getNumberOfClasses(), 1u);
  // Classifying again shows that the scorer still works, which the class count alone would not.
  classifier.classifyFromImage(imageOf(quarterPage(4)), 1);
  EXPECT_EQ(classifier.getClassificationResult(0).className, L"X");

  // The folders in this path do not exist, so the file cannot be opened for writing.
  EXPECT_THAT(
      [&] { classifier.saveModel(jnx::utilities::Io::fromUTF8(folder.file("no/such/model.xml"))); },
      ThrowsMessage<std::runtime_error>(
          StartsWith("Error saving image classifier model (Cannot write ")));
  const std::wstring saved = jnx::utilities::Io::fromUTF8(folder.file("model.xml"));
  classifier.saveModel(saved);
  ImageClassifier copy;
  copy.loadModel(saved);
  // Comparing the serialized texts covers names, weights and thresholds in one step.
  EXPECT_EQ(copy.getModelContent(), classifier.getModelContent());
}

TEST_F(ImageClassifierTest, ConfigurationFailuresKeepTheGrid) {
  EXPECT_THAT([&] { classifier.configureFromString(L"<C><Section name=\"Qpx\"/></C>"); },
              ThrowsMessage<std::runtime_error>(HasSubstr("[03004]")));
  // The section without its parameters was refused as a whole: the width is still the 2 set by the
  // fixture.
  EXPECT_EQ(classifier.getExtractor().getReducedWidth(), 2u);
  EXPECT_FALSE(classifier.getConfiguration().getLightingCorrection());
  classifier.configureFromString(classifierSettings(
      1, 5, 3, L"<Parm name=\"DoLightingCorrection\" type=\"bool\" value=\"yes\"/>"));
  EXPECT_TRUE(classifier.getConfiguration().getLightingCorrection());
  EXPECT_EQ(classifier.getExtractor().getReducedWidth(), 5u);
  EXPECT_EQ(classifier.getVersion(), "3.5.0.934");
  EXPECT_EQ(classifier.getErrorDescription(7), L"FIXME: Implement.");
}

// The numbers below repeat the sample file, so a change to that file has to be made here as well.
TEST(ImageClassifierSampleTest, TheSampleConfigurationReads) {
  ImageClassifier classifier;
  classifier.configure(
      jnx::utilities::Io::fromUTF8(SOURCE_ROOT "/examples/config/image_classification.xml"));
  EXPECT_EQ(classifier.getConfiguration().getOrientationDetection(), 4);
  EXPECT_EQ(classifier.getExtractor().getReducedWidth(), 25u);
  EXPECT_FALSE(classifier.getConfiguration().getLightingCorrection());
}

TEST(LightingCorrectionTest, WorksOnACopyOf625PixelsOnTheLongerSide) {
  ImageClassifier classifier;
  // The longer side becomes 625 and the other keeps the proportion: 1200 * 625 / 2000 = 375, and
  // 300 * 625 / 400 = 468.75, rounded to 469. Smaller pages are enlarged.
  for (const auto& [size, corrected] : {std::pair{cv::Size(2000, 1200), cv::Size(625, 375)},
                                        std::pair{cv::Size(400, 300), cv::Size(625, 469)}}) {
    cv::Mat pixels(size, CV_8UC4, cv::Scalar(40, 90, 160, 255));
    QpxImage target;
    classifier.getCorrectedImage(imageOf(pixels), target);
    EXPECT_EQ(target.getWidth(), corrected.width);
    EXPECT_EQ(target.getHeight(), corrected.height);
    EXPECT_EQ(target.Image()->channels, 4);
  }
  QpxImage target;
  // A one-channel image is refused. The free function reports this as a negative code, and the
  // classifier's method turns it into an exception.
  EXPECT_EQ(performLightingCorrection(imageOf(cv::Mat(8, 8, CV_8UC1, cv::Scalar(9))), target),
            -1022);
  EXPECT_THAT(
      [&] { classifier.getCorrectedImage(imageOf(cv::Mat(8, 8, CV_8UC1, cv::Scalar(9))), target); },
      ThrowsMessage<std::runtime_error>(HasSubstr("allocate")));
}

}  // namespace
}  // namespace tavex::jnx::image_classification::native
