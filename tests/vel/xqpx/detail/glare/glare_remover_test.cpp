/*
 * Checks the glare code from whole calls down to its parts. Glare is measured as a share of an
 * image, and removed by registering two shots of one document and taking each spot from the shot
 * where it is not covered. Settings come from a configuration tree, and the name of its section is
 * passed along with it. Requests that the remover cannot serve come back as a message in the
 * result, while a region outside the image raises cv::Exception. Synthetic discs, cells and
 * descriptors make the expected values computable.
 */
#include "vel/xqpx/detail/glare/glare_remover.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

#include <opencv2/imgproc.hpp>

#include "vel/xqpx/detail/glare/stitcher.h"

namespace tavex::vel::xqpx::detail {
namespace {

// With no parameters the section is empty, so the remover works on its defaults.
configuration::Configuration settings(const std::wstring& parameters = L"") {
  configuration::Configuration tree;
  tree.loadFromString(L"<Configuration><Section name=\"Glare\">" + parameters +
                      L"</Section></Configuration>");
  return tree;
}

std::wstring algorithm(int number) {
  return L"<Parm name=\"GlareAlgorithm\" type=\"int\" value=\"" + std::to_wstring(number) + L"\"/>";
}

// The text of the image library's error that the call raises, or "" for none.
std::string errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const cv::Exception& error) {
    return error.what();
  }
  return "";
}

double fractionOf(const cv::Mat& image, const std::wstring& parameters = L"") {
  configuration::Configuration tree = settings(parameters);
  // An empty rectangle stands for the whole image.
  return GlareRemover().getGlareFraction(&tree, L"Glare", image, cv::Rect());
}

cv::Mat ground() { return cv::Mat(400, 400, CV_8UC3, cv::Scalar::all(30)); }

cv::Mat withDisc(double share) {
  cv::Mat image = ground();
  // From area = pi r^2: a share of 0.02 is 3200 pixels, which gives 31.9, cut to 31. The drawn
  // disc is therefore slightly smaller than asked.
  const int radius = static_cast<int>(std::sqrt(share * 400 * 400 / CV_PI));
  cv::circle(image, {200, 200}, radius, cv::Scalar::all(255), cv::FILLED);
  return image;
}

TEST(GlareFraction, MeasuresCompactBrightSpots) {
  EXPECT_EQ(fractionOf(cv::Mat(400, 400, CV_8UC3, cv::Scalar::all(128))), 0);
  const double small = fractionOf(withDisc(0.02));
  EXPECT_GT(small, 0.02);
  EXPECT_LT(small, 0.03);
  // Brighter than the share of pixels that may be glare, and counted all the same.
  EXPECT_GT(fractionOf(withDisc(0.06)), 0.05);
  // Twice dilated on any device but the default.
  EXPECT_GT(
      fractionOf(withDisc(0.02), L"<Parm name=\"DeviceName\" type=\"string\" value=\"MotoG3\"/>"),
      small);

  cv::Mat ring = ground();
  // The outer disc alone covers about 5027 of 160000 pixels, or 0.031, and dilation brings that to
  // some 0.039.
  cv::circle(ring, {200, 200}, 40, cv::Scalar::all(255), cv::FILLED);
  cv::circle(ring, {200, 200}, 20, cv::Scalar::all(30), cv::FILLED);
  // The outer disc, dilated; its hole is not counted a second time.
  EXPECT_NEAR(fractionOf(ring), 0.039, 0.004);

  cv::Mat bar = ground();
  // The bar has 1800 bright pixels, 0.011 of the image, but is 50 times as long as it is high and
  // so no compact spot.
  bar(cv::Rect(50, 197, 300, 6)).setTo(cv::Scalar::all(255));
  EXPECT_EQ(fractionOf(bar), 0);
}

TEST(GlareFraction, MeasuresOnlyTheRegion) {
  cv::Mat image = withDisc(0.02);
  configuration::Configuration tree = settings();
  // The disc keeps to rows and columns 169 to 231, so this corner holds none of it.
  EXPECT_EQ(GlareRemover().getGlareFraction(&tree, L"Glare", image, cv::Rect(0, 0, 100, 100)), 0);
}

TEST(GlareFraction, RefusesRegionsOutsideTheImage) {
  // The first region below ends at 100 + 2147483596 = 2147483696, which is 49 beyond int's largest
  // value; wrapped, the sum would be -2147483600 and pass a comparison with the image's width.
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // Some reach so far that their ends wrap round in int, to inside the image.
  const cv::Rect outside[] = {{100, 0, 2147483596, 10}, {0, 100, 10, 2147483596},
                              {kMax, kMax, 1, 1},       {kMin, 0, -1, 10},
                              {300, 300, 200, 200},     {50, 50, -40, 100}};
  const cv::Mat image = withDisc(0.02);
  configuration::Configuration tree = settings();
  for (const cv::Rect& region : outside) {
    EXPECT_THAT(errorOf([&] { GlareRemover().getGlareFraction(&tree, L"Glare", image, region); }),
                testing::HasSubstr("(-215:Assertion failed) 0 <= roi.x"))
        << region;
  }
}

TEST(GlareIntensity, StaysWithinTheBudgetAndAboveTheMinimum) {
  cv::Mat histogram;
  cv::Mat grey(10, 10, CV_8UC1, cv::Scalar(128));
  EXPECT_EQ(helper::findGlareIntensity(grey, 0.03, 230, histogram), 230);
  EXPECT_EQ(histogram.at<float>(128), 100);
  grey.setTo(255);
  // Saturated glare beyond the budget still counts.
  EXPECT_EQ(helper::findGlareIntensity(grey, 0.03, 230, histogram), 254);
  EXPECT_EQ(helper::findGlareIntensity(grey, 0.03, 255, histogram), 255);
  grey.setTo(0);
  grey.row(0).setTo(250);
  // Ten of 100 pixels have the value 250. A budget of 0.15 allows 15, so the level sinks to the
  // minimum of 200; a budget of 0.05 allows 5 and stops it at 250.
  EXPECT_EQ(helper::findGlareIntensity(grey, 0.15, 200, histogram), 200);
  EXPECT_EQ(helper::findGlareIntensity(grey, 0.05, 200, histogram), 250);
}

// A document of random dark and light cells, with its top-left corner at `origin`, and a white
// spot of glare.
cv::Mat shot(cv::Point origin, cv::Point glare) {
  // Built once from a fixed seed, so all shots show the same document and can be registered onto
  // each other. Levels run from 40 to 189, which keeps the cells well below the white of the
  // glare.
  static const cv::Mat document = [] {
    std::mt19937 random(7);
    cv::Mat cells(320, 240, CV_8UC3);
    for (int y = 0; y < cells.rows; y += 8) {
      for (int x = 0; x < cells.cols; x += 8) {
        const auto level = static_cast<double>(40 + random() % 150);
        cells(cv::Rect(x, y, 8, 8)).setTo(cv::Scalar(level, level * 0.9, level * 0.8));
      }
    }
    cv::GaussianBlur(cells, cells, {0, 0}, 1.0);
    return cells;
  }();
  cv::Mat image(480, 400, CV_8UC3, cv::Scalar(20, 20, 20));
  document.copyTo(image(cv::Rect(origin, document.size())));
  // The spot's position is relative to the document's corner, so equal values mean the same place
  // on the document in each shot.
  cv::circle(image, origin + glare, 18, cv::Scalar::all(255), cv::FILLED);
  return image;
}

Bounds boundsAt(cv::Point origin) {
  const cv::Point2f o(origin);
  return {{o, o + cv::Point2f(240, 0), o + cv::Point2f(240, 320), o + cv::Point2f(0, 320)}};
}

TEST(GlareRemoval, TakesEachSpotFromTheOtherShot) {
  const cv::Point firstAt(60, 70), secondAt(80, 70);
  const cv::Point firstGlare(60, 80), secondGlare(170, 240);
  for (int choice : {1, 2}) {
    std::vector<ImageData> shots = {{shot(firstAt, firstGlare), boundsAt(firstAt)},
                                    {shot(secondAt, secondGlare), boundsAt(secondAt)}};
    // Copying a cv::Mat shares its pixels, so clones are needed to notice a change made to the
    // inputs.
    const cv::Mat firstCopy = shots[0].image.clone(), secondCopy = shots[1].image.clone();
    configuration::Configuration tree = settings(algorithm(choice));
    const StitcherResult result = GlareRemover().removeGlare(&tree, L"Glare", shots);
    ASSERT_EQ(result.message, "") << choice;
    // The improved stitcher answers in the first shot's frame, the plain one in the second's.
    const cv::Point origin = choice == 1 ? firstAt : secondAt;
    for (const cv::Point spot : {firstGlare, secondGlare}) {
      // The 16 x 16 patch lies wholly inside the disc of radius 18, so its mean would be 255 had
      // nothing been replaced. The document's green is at most about 170, below the limit of 200.
      const cv::Mat patch =
          result.image(cv::Rect(origin + spot - cv::Point(8, 8), cv::Size(16, 16)));
      EXPECT_LT(cv::mean(patch)[1], 200) << choice << " " << spot;
    }
    EXPECT_EQ(cv::norm(shots[0].image, firstCopy, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(shots[1].image, secondCopy, cv::NORM_INF), 0);
  }
}

TEST(GlareRemoval, TakesNothingFromBeyondTheOtherShotsEdge) {
  // The first shot shows only the left part of the document: registered onto the second, it
  // leaves the rest black, which is no replacement for the second's pixels.
  const cv::Point firstAt(60, 70), secondAt(80, 70);
  // Cut at column 240, the shot ends with document column 179.
  const cv::Mat first = shot(firstAt, {60, 80})(cv::Rect(0, 0, 240, 480)).clone();
  const Bounds visible = {
      {cv::Point2f(60, 70), cv::Point2f(239, 70), cv::Point2f(239, 390), cv::Point2f(60, 390)}};
  std::vector<ImageData> shots = {{first, visible},
                                  {shot(secondAt, {60, 250}), boundsAt(secondAt)}};
  const cv::Mat second = shots[1].image.clone();
  configuration::Configuration tree = settings(algorithm(2));
  const StitcherResult result = GlareRemover().removeGlare(&tree, L"Glare", shots);
  ASSERT_EQ(result.message, "");
  // In the second shot these are document columns 200 to 229, which the first does not show, so
  // the pixels have to be the second's own, bit for bit.
  const cv::Rect uncovered(280, 100, 30, 200);
  EXPECT_EQ(cv::norm(result.image(uncovered), second(uncovered), cv::NORM_INF), 0);
}

TEST(GlareRemoval, RefusesWhatItCannotDo) {
  std::vector<ImageData> two(2), three(3);
  for (const int choice : {0, 3, 4, 5}) {
    // The choice 0 stands for leaving the parameter out.
    configuration::Configuration tree = settings(choice == 0 ? L"" : algorithm(choice));
    EXPECT_EQ(GlareRemover().removeGlare(&tree, L"Glare", two).message,
              "Incorrect Algorithm Selection");
  }
  configuration::Configuration tree = settings(algorithm(2));
  EXPECT_EQ(GlareRemover().removeGlare(&tree, L"Glare", three).message,
            "Minimum Images count is Missing");
  // Flat shots have no features to match.
  std::vector<ImageData> flat = {{cv::Mat(100, 100, CV_8UC1, cv::Scalar(9)), {}},
                                 {cv::Mat(100, 100, CV_8UC1, cv::Scalar(9)), {}}};
  const StitcherResult result = GlareRemover().removeGlare(&tree, L"Glare", flat);
  EXPECT_EQ(result.message, "No Match Features Found");
  EXPECT_TRUE(result.image.empty());
}

TEST(GlareRemoval, RefusesADocumentReachingOutOfTheShot) {
  // The last box's right side, at 2^31, would wrap round in int to inside the shot.
  const Bounds outside[] = {
      {{cv::Point2f(60, 70), cv::Point2f(300, 70), cv::Point2f(300, 500), cv::Point2f(60, 500)}},
      {{cv::Point2f(-1e9f, 70), cv::Point2f(300, 70), cv::Point2f(300, 390),
        cv::Point2f(-1e9f, 390)}},
      {{cv::Point2f(128, 70), cv::Point2f(2147483647.f, 70), cv::Point2f(2147483647.f, 390),
        cv::Point2f(128, 390)}}};
  for (const int choice : {1, 2}) {
    for (const Bounds& bounds : outside) {
      std::vector<ImageData> shots = {{shot({60, 70}, {60, 80}), bounds},
                                      {shot({80, 70}, {170, 240}), boundsAt({80, 70})}};
      configuration::Configuration tree = settings(algorithm(choice));
      EXPECT_THAT(errorOf([&] { GlareRemover().removeGlare(&tree, L"Glare", shots); }),
                  testing::HasSubstr("roi"))
          << choice << " " << bounds.corners[1];
    }
  }
}

// Stubs out the two overridden steps so that the tests can call the base class's matching and
// geometry on their own.
class Matching : public PreImageStitcher {
 public:
  StitcherResult stitchData(StitcherData&, StitcherData&) override { return {}; }
  void processtoStitcherData(std::vector<ImageData>&, std::vector<StitcherData>&) override {}
};

// `count` distinct descriptors, each matching its twin exactly.
StitcherData withDescriptors(int count) {
  StitcherData data;
  data.descriptors = cv::Mat(count, 32, CV_8UC1);
  // The count is the seed, so two calls with the same count give identical descriptors and
  // keypoints.
  std::mt19937 random(count);
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < 32; ++j) data.descriptors.at<uint8_t>(i, j) = uint8_t(random());
    data.keypoints.emplace_back(cv::Point2f(float(i), float(2 * i)), 1.f);
  }
  return data;
}

TEST(GlareStitchers, KeepAQuarterOfTheMatchesAndNeedFour) {
  Matching stitcher;
  StitcherData first = withDescriptors(15), second = withDescriptors(15);
  // A quarter of 15 is 3 after rounding down, one short of the four needed; 16 gives exactly 4.
  EXPECT_FALSE(stitcher.matchFeatures(first, second));
  first = withDescriptors(16);
  second = withDescriptors(16);
  ASSERT_TRUE(stitcher.matchFeatures(first, second));
  EXPECT_EQ(first.matched.size(), 4u);
  EXPECT_EQ(second.matched, first.matched);
}

TEST(GlareStitchers, FindFeaturesOnlyInsideTheShot) {
  Matching stitcher;
  StitcherData data;
  data.grey = cv::Mat(100, 100, CV_8UC1, cv::Scalar(9));
  data.region = {100, 0, 2147483596, 10};  // its right side wraps round in int
  EXPECT_THAT(errorOf([&] { stitcher.findFeatures(data); }), testing::HasSubstr("roi"));
}

TEST(GlareStitchers, BoxTheCornersWithEndsInIntsRange) {
  constexpr int kBillion = 1'000'000'000;
  cv::Rect region;
  // The start and the size are each limited to a billion, so their sum is at most 2 billion and
  // fits in int. The width of almost 3e9 is cut that way, while 1.5 and 2.5 just lose their
  // fractions.
  PreImageStitcher::boundsToTargetFrame({{cv::Point2f(1.5f, 2.5f), cv::Point2f(3e9f, 2.5f),
                                          cv::Point2f(3e9f, 7.9f), cv::Point2f(1.5f, 7.9f)}},
                                        region);
  EXPECT_EQ(region, cv::Rect(1, 2, kBillion, 5));
  PreImageStitcher::boundsToTargetFrame(
      {{cv::Point2f(-3e9f, -3e9f), cv::Point2f(3e9f, 3e9f), cv::Point2f(0, 0), cv::Point2f(0, 0)}},
      region);
  EXPECT_EQ(region, cv::Rect(-kBillion, -kBillion, kBillion, kBillion));
}

TEST(GlareStitchers, AcceptOnlyHomographiesThatKeepTheArea) {
  Matching stitcher;
  const cv::Rect region(10, 10, 100, 100);
  EXPECT_TRUE(stitcher.examineHomography(cv::Mat::eye(3, 3, CV_64F), region));
  EXPECT_FALSE(stitcher.examineHomography(cv::Mat(), region));
  cv::Mat half = cv::Mat::eye(3, 3, CV_64F);
  half.at<double>(0, 0) = 0.5;  // half the area: |1 - 0.5| is not below 0.5
  EXPECT_FALSE(stitcher.examineHomography(half, region));
  half.at<double>(0, 0) = 0.6;
  EXPECT_TRUE(stitcher.examineHomography(half, region));
}

}  // namespace
}  // namespace tavex::vel::xqpx::detail
