#include "vel/mrz/Locator/mrz_locator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tests/support/documents.h"
#include "tests/support/scenes.h"
#include "vel/mrz/Locator/profiles.h"

namespace tavex::vel::mrz {
namespace {

using testing::ElementsAre;
using namespace test_support;

constexpr int kDpi = 300;

MRZLocator locatorFor(int sizeId) {
  MRZLocator locator;
  locator.setStandardSizeID(sizeId);
  return locator;
}

cv::Mat turnedAndShifted(const cv::Mat& image, double clockwiseDegrees) {
  cv::Mat transform = cv::getRotationMatrix2D(cv::Point2f(image.size() / 2), -clockwiseDegrees, 1);
  transform.at<double>(0, 2) += 12;
  transform.at<double>(1, 2) -= 9;
  cv::Mat moved;
  cv::warpAffine(image, moved, transform, image.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return moved;
}

// The box around the ink of one line of the zone, after the same move.
cv::Rect drawnLine(const Lines& zone, size_t line, double degrees) {
  Lines without = zone;
  without[line].assign(zone[line].size(), ' ');
  const cv::Mat ink = render_mrz_document(without, kDpi) - render_mrz_document(zone, kDpi);
  return cv::boundingRect(turnedAndShifted(to_gray(ink), degrees) > 100);
}

TEST(MrzLocator, EnclosesTheLinesOfASkewedDocument) {
  const struct {
    int sizeId;
    const Lines& zone;
    double degrees;
  } cases[] = {{TD3, kPassportZone, 1}, {TD3, kPassportZone, -1}, {TD1, kIdCardZone, 0.5}};
  for (const auto& [sizeId, zone, degrees] : cases) {
    SCOPED_TRACE(degrees);
    MRZLocator locator = locatorFor(sizeId);
    const MRZLocation location =
        locator.locate(turnedAndShifted(render_mrz_document(zone, kDpi), degrees), -1);
    EXPECT_NEAR(locator.dpi, kDpi, 1);
    EXPECT_NEAR(location.SkewAngle, degrees, 0.4);
    ASSERT_EQ(locator.lineRects.size(), zone.size());

    for (size_t i = 0; i < zone.size(); ++i) {
      const cv::Rect drawn = drawnLine(zone, i, degrees);
      const cv::Rect& found = locator.lineRects[i];
      for (int margin : {drawn.x - found.x, drawn.y - found.y, found.br().x - drawn.br().x,
                         found.br().y - drawn.br().y}) {
        EXPECT_TRUE(margin >= 0 && margin <= 25) << drawn << " in " << found;
      }
    }
    const cv::Rect both = locator.lineRects.front() | locator.lineRects.back();
    EXPECT_EQ(locator.zoneRect.tl(), both.tl());
    EXPECT_NEAR(locator.zoneRect.height, both.height, 1);
  }
}

TEST(MrzLocator, FindsTheSingleLineOfACustomSize) {
  const Lines zone = {"D1NLD11234567890ABCDEFGH123458"};
  MRZLocator locator = locatorFor(1);
  locator.settings.DocumentWidth = 85.6f;
  locator.settings.DocumentHeight = 54;
  locator.settings.MRZHeightRegion = 0.2f;
  locator.settings.NumberLines = 1;
  locator.locate(turnedAndShifted(render_mrz_document(zone, kDpi), 0), kDpi);
  const cv::Rect drawn = drawnLine(zone, 0, 0);
  ASSERT_EQ(locator.lineRects.size(), 1u);
  EXPECT_EQ(locator.lineRects[0] & drawn, drawn);
  EXPECT_LT(locator.lineRects[0].area(), 2 * drawn.area());
}

TEST(MrzLocator, GivesAnEmptyLocationWhereThereIsNoZone) {
  const cv::Mat passport = render_mrz_document(kPassportZone, kDpi);
  const cv::Mat faint = passport * 0.2;
  MRZLocator locator = locatorFor(TD3);
  locator.locate(passport, -1);
  for (const cv::Mat& image : {blank_page(passport.size()), faint, blank_page({100, 70}),
                               blank_page({3, 900}), cv::Mat()}) {
    EXPECT_TRUE(locator.locate(image, -1).Zone.IsEmpty()) << image.size();
    EXPECT_EQ(locator.zoneRect, cv::Rect());
    EXPECT_EQ(locator.lineRects.size(), 2u);  // Until reset().
  }
  EXPECT_THROW(locator.locate(cv::Mat(700, 1000, CV_16UC1), -1), cv::Exception);
}

TEST(MrzLocator, StaysInsideTheImageWhateverItsSettings) {
  cv::Mat noise(150, 210, CV_8UC1);
  cv::RNG(1).fill(noise, cv::RNG::UNIFORM, 0, 256);
  const cv::Rect whole({}, noise.size());
  for (int lines : {-1, 0, 1, 3, 2'000'000'000}) {
    for (float size : {-5.0f, 0.0f, 1e-30f, 40.0f, 1e30f}) {
      for (int dpi : {-7, -1, 0, 56, 57, 3000, 2'000'000'000}) {
        MRZLocator locator = locatorFor(0);
        locator.settings = {0, 0, size, size, 0.5f, lines};
        locator.locate(noise, dpi);
        for (const cv::Rect& line : locator.lineRects) {
          EXPECT_TRUE(line.empty() || (line & whole) == line) << line;
        }
      }
    }
  }
}

TEST(MrzLocator, PadsWithinTheImage) {
  const cv::Mat image(700, 1000, CV_8UC1);
  const std::pair<Rectangle, cv::Rect> cases[] = {{{100, 100, 500, 50}, {87, 89, 525, 71}},
                                                  {{5, 4, 500, 50}, {0, 0, 525, 78}},
                                                  {{900, 650, 200, 60}, {887, 639, 113, 61}}};
  for (const auto& [before, after] : cases) {
    RectangleM rectangle(before, 254, Measure::DPI);
    MRZLocator::PadRectangle(image, rectangle);
    EXPECT_EQ(MRZLocator::convert2CVrect(rectangle), after);
  }
}

TEST(MrzLocator, ClearsALocationThatFailsItsChecks) {
  // A lead box of 200 pixels, half of one level and half of the other, in a 100 x 50 image.
  const auto leadBoxOf = [](int dark, int light) {
    cv::Mat image(50, 100, CV_8UC1, cv::Scalar(light));
    image(cv::Rect(10, 10, 10, 10)).setTo(dark);
    return image;
  };
  const auto locationAt = [](cv::Rect line) {
    MRZLocation location(1, 254);
    location.LeadBox = RectangleM(Rectangle{10, 10, 20, 10}, 254, Measure::DPI);
    location.Lines[0] =
        RectangleM(Rectangle{line.x, line.y, line.width, line.height}, 254, Measure::DPI);
    return location;
  };
  const MRZLocator locator;
  const struct {
    cv::Mat image;
    cv::Rect line;
    bool isValid;
  } cases[] = {{leadBoxOf(40, 200), {0, 0, 100, 50}, true},
               {leadBoxOf(100, 150), {0, 0, 100, 50}, false},  // 50 / 255 below 0.25.
               {leadBoxOf(40, 200), {0, 1, 100, 50}, false},   // Below the bottom.
               {leadBoxOf(40, 200), {-1, 0, 50, 50}, false}};  // Left of the image.
  for (const auto& [image, line, isValid] : cases) {
    MRZLocation location = locationAt(line);
    EXPECT_EQ(locator.IsValidMRZ(image, location, true, true, true), isValid) << line;
    EXPECT_EQ(location.LeadBox.IsEmpty(), !isValid);
    EXPECT_EQ(location.Lines.size(), 1u);
  }
  MRZLocation faint = locationAt({0, 1, 100, 50});
  EXPECT_TRUE(locator.IsValidMRZ(leadBoxOf(100, 150), faint, false, true, false));
}

TEST(MrzProfiles, SmoothAndPickEdges) {
  EXPECT_THAT(SmoothStdDeviations({10, 20, 30, 40}, 4), ElementsAre(15, 20, 25, 30));
  EXPECT_THAT(CalculateStdDeviationSlopes({0, 0, 10, 10, 10}, 2), ElementsAre(0, 5, 5, 0, 0));
  EXPECT_THAT(FindMaxEdges({0, 5, 6, 0, 1}, 1, 2), ElementsAre(2, 4));
  EXPECT_THAT(FindMaxEdges({0, 0, 0, 1}, 1, 2), ElementsAre(0, 3));
  EXPECT_THAT(FindMaxEdges({0, -1, 0, 0}, 1, 2), ElementsAre(2, 2));
  EXPECT_THAT(FindMinEdges({-9, -9, -1, -2, -2, -9}, 2, {2, 6}), ElementsAre(4, 0));
  EXPECT_THAT(FindMinEdges({-9, -9, -1, -2, -2, -9}, 2, {}), ElementsAre(5));
  EXPECT_THAT(FindMinEdges({1, 2}, 2, {}), ElementsAre(0));
}

TEST(Measure, ConvertsBetweenItsUnits) {
  EXPECT_EQ(Measure(10, Measure::MILLIMETER, 300, Measure::DPI).Pixels, 118);
  Measure length(2, Measure::INCH, 100, Measure::PIXEL_COUNT);
  EXPECT_EQ(length.Pixels, 100);
  EXPECT_FLOAT_EQ(length.GetResolution(Measure::DPI), 50);
  length.SetMeasure(37.9f, Measure::PIXEL);
  EXPECT_FLOAT_EQ(length.Inches, 0.74f);
}

}  // namespace
}  // namespace tavex::vel::mrz
