/*
 * Runs the colour-based page search on synthetic photographs and compares corners, confidences and
 * returned images with the geometry that was drawn. Settings travel as short key and value pairs,
 * which are turned into configuration XML, loaded and handed to configure before process is
 * called. Results are then read from public fields, and cropImage works on what the last process
 * call left behind. Several tests run two differently configured objects on one scene and compare
 * them with each other.
 */
#include "vel/xqpx/detection/MRFDetector/RandomFields/random_fields.h"

#include <gtest/gtest.h>

#include <map>
#include <opencv2/imgproc.hpp>

#include "tests/support/scenes.h"
#include "vel/xqpx/core/geometry.h"
#include "vel/xqpx/detection/MRFDetector/RandomFields/random_fields_detail.h"

namespace tavex::vel::xqpx::detection {
namespace {

using Corners = std::vector<cv::Point2f>;
using Keys = std::map<std::wstring, std::wstring>;

const std::wstring kPrefix = L"Page.RandomFields";

// Values are typed by their look: "yes" and "no" are flags, a list is written "[a]".
configuration::Configuration configurationOf(const Keys& keys) {
  // These two nested sections spell out kPrefix. If one changes without the other, configure looks
  // for its keys under a path that is not there.
  std::wstring xml = L"<Configuration><Section name=\"Page\"><Section name=\"RandomFields\">";
  // The map is sorted by key, so elements appear in that order and not in the order a test lists
  // them.
  for (const auto& [key, value] : keys) {
    // Cuts the brackets off, so "[1.6]" becomes a list holding the single float 1.6.
    if (value.starts_with(L"[")) {
      xml += L"<List name=\"" + key + L"\"><Param type=\"float\" value=\"" +
             value.substr(1, value.size() - 2) + L"\"/></List>";
      continue;
    }
    const bool flag = value == L"yes" || value == L"no";
    // A number without a point is written as an integer: "1" becomes an int and "0.3" a float. A
    // whole number meant as a float therefore needs its point, as in "1.0".
    const bool integer = !flag && value.find(L'.') == std::wstring::npos;
    xml += L"<Parm name=\"" + key + L"\" type=\"" +
           (flag      ? L"bool"
            : integer ? L"int"
                      : L"float") +
           L"\" value=\"" + value + L"\"/>";
  }
  xml += L"</Section></Section></Configuration>";
  configuration::Configuration configuration;
  configuration.loadFromString(xml);
  return configuration;
}

struct PageScene {
  cv::Mat image;
  Corners corners;  // Top-left, top-right, bottom-right, bottom-left.
};

// A noisy white page of 1000 x 700 pixels turned 10 degrees on a brown desk of 1600 x 1200.
PageScene pageOnBrown(bool withPage = true) {
  PageScene scene{cv::Mat(1200, 1600, CV_8UC3, cv::Scalar(40, 75, 125)), Corners(4)};
  if (withPage) {
    // points() writes four corners through the bare pointer, so the vector must already have its
    // size of four.
    cv::RotatedRect({800, 600}, {1000, 700}, 10).points(scene.corners.data());
    // points() has an order of its own. Sorting here gives the order in which expectNear compares
    // corner by corner.
    orderPoints(scene.corners);
    cv::fillConvexPoly(scene.image,
                       std::vector<cv::Point>(scene.corners.begin(), scene.corners.end()),
                       cv::Scalar(235, 240, 245), cv::LINE_AA);
  }
  // Noise goes on last so that both the page and the desk carry it, which gives each colour model
  // some spread.
  test_support::add_noise(scene.image, 12);
  return scene;
}

// The helper returns void because ASSERT_EQ needs that. A wrong count ends the helper before the
// loop can index past the end, but the calling test goes on.
void expectNear(const Corners& found, const Corners& expected, double pixels) {
  ASSERT_EQ(found.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_LT(cv::norm(found[i] - expected[i]), pixels) << i;
}

RandomFields configured(const Keys& keys) {
  RandomFields fields;
  fields.configure(configurationOf(keys), kPrefix);
  return fields;
}

TEST(RandomFields, FindsATurnedPageAndCropsIt) {
  const PageScene scene = pageOnBrown();
  RandomFields fields = configured({{L"CropImage", L"yes"}});
  fields.process(scene.image);
  expectNear(fields.corners, scene.corners, 12);
  ASSERT_EQ(fields.edgeConfidences.size(), 4u);
  // These bounds, with the two area bounds and the angle bound below, are the ones MRFDetector's
  // acceptance test uses, so a clear page has to score high enough to be kept there.
  for (float confidence : fields.edgeConfidences) EXPECT_GT(confidence, 0.625);
  EXPECT_GT(fields.areaConfidences[0], 0.75);
  EXPECT_GT(fields.areaConfidences[2], 0.85);
  EXPECT_GT(fields.angleConfidence, 0);

  fields.cropImage(scene.image);
  const cv::Mat page = fields.getProcessedImage()[0];
  ASSERT_FALSE(page.empty());
  // The page is 700 by 1000, so short over long is 0.70. Dividing that way round makes the check
  // independent of whether the crop comes out upright or lying.
  EXPECT_NEAR(static_cast<double>(std::min(page.cols, page.rows)) / std::max(page.cols, page.rows),
              0.70, 0.02);

  // A frame without a page hands on nothing of the last one. On a plain desk both models are one
  // colour, and ties go to the background.
  fields.process(cv::Mat(1200, 1600, CV_8UC3, cv::Scalar(40, 75, 125)));
  // The crop is cut from the scene that does show a page, so corners left over from the first call
  // would give a picture here instead of an empty one.
  fields.cropImage(scene.image);
  EXPECT_EQ(fields.corners, Corners(4));
  EXPECT_EQ(fields.edgeConfidences, std::vector<float>(4));
  EXPECT_TRUE(fields.getProcessedImage()[0].empty());
}

TEST(RandomFields, IcmAndOneThreadFindTheSamePage) {
  const PageScene scene = pageOnBrown();
  RandomFields likelihood = configured({});
  likelihood.process(scene.image);
  RandomFields icm = configured({{L"Mode", L"1"}});
  icm.process(scene.image);
  // Another solver may settle a few pixels away, so the corners get a tolerance. The
  // single-threaded run below must match exactly, since threads may change the speed but not the
  // result.
  expectNear(icm.corners, likelihood.corners, 12);
  RandomFields oneThread = configured({{L"UseMultiCores", L"no"}});
  oneThread.process(scene.image);
  EXPECT_EQ(oneThread.corners, likelihood.corners);
  EXPECT_EQ(oneThread.edgeConfidences, likelihood.edgeConfidences);
}

TEST(RandomFields, FourChannelsCountAsTheirColourChannels) {
  const PageScene scene = pageOnBrown();
  cv::Mat withAlpha;
  cv::cvtColor(scene.image, withAlpha, cv::COLOR_BGR2BGRA);
  RandomFields colour = configured({{L"ReturnScaledImage", L"no"}});
  colour.process(scene.image);
  RandomFields alpha = configured({{L"ReturnScaledImage", L"no"}});
  alpha.process(withAlpha);
  EXPECT_EQ(alpha.corners, colour.corners);

  const std::vector<cv::Mat> images = alpha.getProcessedImage();
  const cv::Mat& mask = images[0];
  const cv::Mat& processed = images[1];
  ASSERT_EQ(processed.type(), CV_8UC3);
  ASSERT_EQ(processed.size(), scene.image.size());
  ASSERT_EQ(mask.size(), scene.image.size());
  cv::Mat outside = processed.clone();
  // Whitens a copy where the mask is set. If the whole copy is white afterwards, each pixel
  // outside the mask was already white in the returned image.
  outside.setTo(cv::Scalar::all(255), mask);
  // countNonZero takes one channel, so inRange first reduces the colour test to a single-channel
  // map that is non-zero where a pixel is pure white.
  cv::inRange(outside, cv::Scalar::all(255), cv::Scalar::all(255), outside);
  EXPECT_EQ(cv::countNonZero(outside), outside.total());
  // The third image is the 1600 x 1200 frame at a quarter of its side lengths.
  EXPECT_EQ(images[2].size(), cv::Size(400, 300));
}

TEST(RandomFields, WithoutRelabellingTheEmptyResultsStay) {
  RandomFields fields = configured({{L"IterCount", L"0"}});
  // Checked before process as well, to show that the four zero corners are the starting state and
  // not something the run wrote.
  EXPECT_EQ(fields.corners, Corners(4));
  fields.process(pageOnBrown().image);
  EXPECT_EQ(fields.corners, Corners(4));
  EXPECT_EQ(fields.edgeConfidences, std::vector<float>(4));
  EXPECT_EQ(fields.areaConfidences, std::vector<float>(3));
  EXPECT_EQ(fields.angleConfidence, 0);
  EXPECT_TRUE(fields.getProcessedImage()[1].empty());
}

TEST(RandomFields, AnImageWithoutPixelsChangesNothing) {
  const PageScene scene = pageOnBrown();
  RandomFields fields = configured({});
  fields.process(scene.image);
  const Corners corners = fields.corners;
  // A matrix with columns but no rows is empty too. Such input leaves the earlier results in
  // place, whereas a real frame without a page clears them.
  fields.process(cv::Mat(0, 40, CV_8UC3));
  EXPECT_EQ(fields.corners, corners);
  EXPECT_FALSE(fields.getProcessedImage()[0].empty());
}

TEST(RandomFields, SamplingModes) {
  const PageScene scene = pageOnBrown();
  detail::RandomFieldsDetail unknown;
  unknown.configure(configurationOf({{L"SamplingMode", L"3"}}), kPrefix);
  try {
    unknown.process(scene.image);
    FAIL();
  } catch (const cv::Exception& error) {
    EXPECT_EQ(error.code, cv::Error::StsAssert);
    // CV_Assert stores the text of its condition and the name of the enclosing function, so
    // renaming either sample variable or the function breaks this test.
    EXPECT_EQ(error.err, "!bgdSamples.empty() && !fgdSamples.empty()");
    EXPECT_EQ(error.func, "initGaussians");
  }

  detail::RandomFieldsDetail squareOnly;
  squareOnly.configure(
      configurationOf({{L"SamplingMode", L"2"}, {L"NumFgdGaussians", L"3"}, {L"Mode", L"1"}}),
      kPrefix);
  squareOnly.process(scene.image);
  // The three components and mode 1 asked for above are overridden in this sampling mode. The
  // settings are read after process, so the test leaves open which call replaces them.
  EXPECT_EQ(squareOnly.settings().numFgdGaussians, 1);
  EXPECT_EQ(squareOnly.settings().numBgdGaussians, 1);
  EXPECT_EQ(squareOnly.settings().mode, 0);
}

TEST(RandomFields, ConfigurationReadsItsKeys) {
  detail::RandomFieldsDetail fields;
  fields.configure(configurationOf({{L"AspectRatios", L"[1.6]"},
                                    {L"ForgoundSizeRatio", L"0.3"},
                                    {L"ScannerImage", L"yes"},
                                    {L"DownScaleSize", L"50000"}}),
                   kPrefix);
  // A ratio above 1 is stored as its inverse: 1 / 1.6 = 0.625.
  EXPECT_FLOAT_EQ(fields.settings().aspectRatios.at(0), 0.625f);
  EXPECT_FLOAT_EQ(static_cast<float>(fields.settings().foregroundSizeRatio), 0.3f);
  EXPECT_TRUE(fields.settings().scannerImage);
  EXPECT_FALSE(fields.settings().isMobileOnly());
  EXPECT_EQ(fields.settings().downScaleSize, 50000);
  // Configuring again without the key keeps the earlier ratio. The fresh object below shows that
  // -1 is the value when the key was never given.
  fields.configure(configurationOf({}), kPrefix);
  EXPECT_FLOAT_EQ(fields.settings().aspectRatios.at(0), 0.625f);

  detail::RandomFieldsDetail defaults;
  defaults.configure(configurationOf({}), kPrefix);
  EXPECT_EQ(defaults.settings().aspectRatios, std::vector<float>{-1});
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection
