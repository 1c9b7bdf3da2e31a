/*
 * Tests how the direction of the filler characters decides which way up a zone is. Synthetic
 * strips of chevrons, level or leaning, are drawn together with the boxes a search would deliver.
 * The counting step is tried first, since it only replaces an orientation when it beats the best
 * count so far. After that come the decision for a whole zone and the choice of its lines among
 * candidates, which rewrites the lists of lines and slopes it is given.
 */
#include "vel/xqpx/detection/MrzDetector/mrz_orientation.h"

#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "vel/machine_vision/detectors/mrz/filler_shapes.h"
#include "vel/xqpx/detection/MrzDetector/mrz.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

// A binarised strip of `count` fillers, "<" or ">", 48 x 63 each, on a line of slope `skew`.
struct FillerStrip {
  cv::Mat image;
  std::vector<cv::Rect> boxes;
};

FillerStrip fillers(int count, bool pointingLeft, double skew) {
  cv::Mat glyph;
  // Nearest-neighbour scaling adds no grey levels between ink and background.
  cv::resize(machine_vision::fillerTemplates(!pointingLeft)[0], glyph, {48, 63}, 0, 0,
             cv::INTER_NEAREST);
  FillerStrip strip{cv::Mat(300, 100 * count + 100, CV_8UC1, cv::Scalar(0)), {}};
  for (int i = 0; i < count; ++i) glyph.copyTo(strip.image(cv::Rect(50 + 100 * i, 60, 48, 63)));
  // The whole strip leans along the slope: y grows by `skew` per column.
  const double degrees = -std::atan(skew) * 180 / CV_PI;
  const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(0, 0), degrees, 1);
  cv::Mat leaning;
  cv::warpAffine(strip.image, leaning, turn, strip.image.size(), cv::INTER_NEAREST);
  strip.image = leaning > 128;
  for (int i = 0; i < count; ++i) {
    const cv::Point2d corner(50 + 100 * i, 60);
    // The rotation is about (0, 0) and has no shift, so the matrix's two left columns are enough
    // to move a corner.
    const cv::Point2d moved(turn.at<double>(0, 0) * corner.x + turn.at<double>(0, 1) * corner.y,
                            turn.at<double>(1, 0) * corner.x + turn.at<double>(1, 1) * corner.y);
    // A margin of 12 on each side turns 48 x 63 into 72 x 87. At a slope of 0.15 the glyph's
    // height leans sideways by about 9 pixels and its width drops by about 7, so the ink stays
    // inside the box.
    strip.boxes.emplace_back(static_cast<int>(moved.x) - 12, static_cast<int>(moved.y) - 12, 72,
                             87);
  }
  return strip;
}

TEST(MrzOrientation, CountsChevronsOnALineOfEitherSlope) {
  for (double skew : {0.0, 0.15}) {
    MrzOrientation orientation;
    // The best count is passed in and out by reference, so it links the calls below.
    int best = 0;
    const FillerStrip upright = fillers(4, true, skew);
    // The levelling turn removes the slope, where turning the other way would double it.
    EXPECT_EQ(orientation.containChevron(upright.image, upright.boxes, true, skew, best), 4)
        << skew;
    EXPECT_TRUE(orientation.IsUp());
    EXPECT_EQ(best, 4);
    // The slope's own angle levels the glyph back to its upright ink, 48 x 63; the other sense
    // would double the lean.
    const double degrees = std::atan(skew) * 180 / CV_PI;
    for (const double sense : {1.0, -1.0}) {
      cv::Rect ink;
      MrzOrientation::findMinimumBoundingBox(
          machine_vision::levelCharacter(upright.image(upright.boxes[1]), sense * degrees, true),
          ink);
      // The ink box measures from the first to the last inked pixel, one less than the number of
      // pixels: 48 x 63 reads as 47 x 62.
      const bool level = std::abs(ink.width - 47) <= 2 && std::abs(ink.height - 62) <= 2;
      // At slope 0 both senses are the same turn, so both must come out level.
      EXPECT_EQ(level, sense > 0 || skew == 0) << skew << " " << ink;
    }
    // No more than the best so far: nothing changes.
    const FillerStrip reversed = fillers(4, false, skew);
    EXPECT_EQ(orientation.containChevron(reversed.image, reversed.boxes, true, skew, best), 4);
    EXPECT_TRUE(orientation.IsUp());
    // The same reversed strip wins once the best count starts again from 0, so it was the tie at 4
    // that held it back.
    int fresh = 0;
    orientation.containChevron(reversed.image, reversed.boxes, true, skew, fresh);
    EXPECT_TRUE(orientation.IsDown());
  }
  MrzOrientation orientation;
  int best = 7;
  EXPECT_EQ(orientation.containChevron(cv::Mat(10, 10, CV_8UC1), {}, true, 0, best), 0);
  EXPECT_EQ(best, 7);
  EXPECT_TRUE(orientation.IsUnknown());
}

TEST(MrzOrientation, DecidesAZoneFromItsScoresOrNotAtAll) {
  const FillerStrip strip = fillers(6, false, 0);
  MrzOrientation orientation;
  Mrz zone({MrzLine(strip.boxes, true)}, 0);
  orientation.detect(strip.image, zone);
  EXPECT_TRUE(orientation.IsDown());
  // Four fillers are too few for a decision here, while six were enough. The same object said down
  // a moment ago, so detect also has to drop its earlier answer.
  Mrz four({MrzLine({strip.boxes.begin(), strip.boxes.begin() + 4}, true)}, 0);
  orientation.detect(strip.image, four);
  EXPECT_TRUE(orientation.IsUnknown());
  // A first line of one box leaves the zone undecided, even though the second line alone settled
  // it above.
  Mrz shortFirst({MrzLine({strip.boxes[0]}, true), MrzLine(strip.boxes, true)}, 0);
  orientation.detect(strip.image, shortFirst);
  EXPECT_TRUE(orientation.IsUnknown());
}

TEST(MrzOrientation, PicksTheZonesLinesAmongCandidates) {
  const FillerStrip strip = fillers(4, true, 0);
  std::vector<std::vector<cv::Rect>> lines = {strip.boxes, strip.boxes, strip.boxes};
  // Two slopes for three lines do not match, so the call is refused and the lines stay as they
  // were.
  std::vector<double> skews = {0, 0};
  MrzOrientation orientation;
  EXPECT_FALSE(orientation.detect(strip.image, 2, 4, true, lines, skews));
  EXPECT_EQ(lines.size(), 3u);

  // Fillers in one line; the second comes from the nearest line within reach, with its slope.
  std::vector<cv::Rect> below, far;
  for (const cv::Rect& box : strip.boxes) {
    below.emplace_back(box.x, box.y + 100, box.width, box.height);
    far.emplace_back(box.x, box.y + 1000, box.width, box.height);
  }
  // The far boxes end at 48 + 1000 + 87 = 1135, so the taller image contains them all. Only the
  // top strip has ink.
  cv::Mat tall(1300, strip.image.cols, CV_8UC1, cv::Scalar(0));
  strip.image.copyTo(tall(cv::Rect(0, 0, strip.image.cols, strip.image.rows)));
  lines = {far, strip.boxes, below};
  skews = {0.3, 0.0, 0.01};
  EXPECT_TRUE(orientation.detect(tall, 2, 4, true, lines, skews));
  EXPECT_EQ(lines, (std::vector<std::vector<cv::Rect>>{strip.boxes, below}));
  // Slopes are reordered and dropped along with their lines, so the two lists still match by
  // index.
  EXPECT_EQ(skews, (std::vector<double>{0.0, 0.01}));
  EXPECT_TRUE(orientation.IsUp());
}

TEST(MrzOrientation, BoundsTheInkOfACharacter) {
  cv::Rect box;
  MrzOrientation::findMinimumBoundingBox(cv::Mat(8, 10, CV_8UC1, cv::Scalar(0)), box);
  // Without ink the box covers the whole 10 x 8 image, again one less each way. A blank character
  // thus cannot be told from a full one by its box.
  EXPECT_EQ(box, cv::Rect(0, 0, 9, 7));
  cv::Mat ink(8, 10, CV_8UC1, cv::Scalar(0));
  ink(cv::Rect(3, 2, 4, 3)).setTo(255);
  MrzOrientation::findMinimumBoundingBox(ink, box);
  // The ink fills columns 3 to 6 and rows 2 to 4, hence 6 - 3 = 3 and 4 - 2 = 2.
  EXPECT_EQ(box, cv::Rect(3, 2, 3, 2));
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
