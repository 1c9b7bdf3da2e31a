// Page clean-up through the C API: blank sides, punch holes, colour detection, colour drop-out and
// background smoothing.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

const std::string kOperations = "_DoNoPageDetection__DeviceType_0";
const cv::Size kPage = {1275, 1650};  // Half a letter page at 300 dpi.

cv::Mat text_page(int paper, int ink) {
  return render_prose_page(kPage, {.size = 40, .ink = cv::Scalar::all(ink)}, paper);
}

// The entry's presence is the verdict. Its value is not looked at, so an entry written for a side
// that is not blank would count as blank.
bool reported_blank(const Processed& result, const std::string& side) {
  return result.report().has(side + " Side/Blank Page/Page is Blank");
}

TEST(BlankPages, TheBackShowingOnlyTheFrontThroughIsBlank) {
  const cv::Mat front = text_page(240, 20);
  cv::Mat back(front.size(), CV_8UC3, cv::Scalar::all(240));
  cv::Mat mirrored;
  cv::flip(front, mirrored, 1);
  // Paints the front's print, mirrored left to right, at level 170 on paper of 240, as ink shows
  // through a thin sheet. The mask takes pixels below 130, halfway between the ink's 20 and the
  // paper's 240.
  back.setTo(cv::Scalar::all(170), [&] {
    cv::Mat gray;
    cv::cvtColor(mirrored, gray, cv::COLOR_BGR2GRAY);
    return gray < 130;
  }());

  const std::string blank_pages = kOperations + "_DoBlankPageDetection_";
  const HostImage back_image = host_image(back);
  const Processed checked = process(blank_pages, host_image(front), &back_image);
  ASSERT_EQ(checked.status, 0);
  EXPECT_FALSE(reported_blank(checked, "Front"));
  EXPECT_TRUE(reported_blank(checked, "Back"));

  // The same sheet with the comparison switched off: the faint print now counts as content. So the
  // blank verdict above came from matching the back against the front, not from the print being
  // too pale to see.
  const Processed unchecked =
      process(blank_pages + setting("QPX.Blank.Page.Detect.Bleed.Through=0"), host_image(front),
              &back_image);
  ASSERT_EQ(unchecked.status, 0);
  EXPECT_FALSE(reported_blank(unchecked, "Front"));
  EXPECT_FALSE(reported_blank(unchecked, "Back"));
}

TEST(BlankPages, AnEmptyPageIsBlankAndAPrintedOneIsNot) {
  const std::string blank_pages = kOperations + "_DoBlankPageDetection_";
  for (const int bits : {8, 24}) {
    cv::Mat empty = blank_page(kPage, 235);
    cv::Mat printed = text_page(235, 30);
    if (bits == 8) {
      cv::cvtColor(printed, printed, cv::COLOR_BGR2GRAY);
      cv::cvtColor(empty, empty, cv::COLOR_BGR2GRAY);
    }
    EXPECT_TRUE(reported_blank(process(blank_pages, host_image(empty)), "Front")) << bits;
    EXPECT_FALSE(reported_blank(process(blank_pages, host_image(printed)), "Front")) << bits;
  }
  const cv::Mat printed = text_page(255, 0);
  EXPECT_FALSE(reported_blank(process(blank_pages, host_bitonal(printed)), "Front"));
  EXPECT_TRUE(reported_blank(process(blank_pages, host_bitonal(blank_page(kPage))), "Front"));
}

TEST(PageCleanup, SizesOfNothingAreRefused) {
  const HostImage page = host_image(text_page(240, 20));
  // One size is set to zero at a time, so that each setting has to be refused by itself.
  for (const std::string& refused :
       {"_DoBlankPageDetection_" + setting("CBlkPage.Match_Block_Width.Int=0"),
        "_DoHoleFill_" + setting("CHoleFil.Smooth_Dist.Int=0"),
        "_DoHoleFill_" + setting("CHoleFil.Max_Num_Local_Bkg.Int=0")}) {
    EXPECT_EQ(process(kOperations + refused, page).status, -9) << refused;
  }
}

TEST(PageCleanup, NoiseOfAnySizeAndDepthIsHandled) {
  const std::string all = kOperations +
                          "_DoHoleFill__DoBlankPageDetection__DoColorDetection__DoColorDropOut_"
                          "_DoBackgroundSmoothing_";
  // The fixed seed repeats the same noise on each run. The images come from one stream, so a
  // change in the order of the loops or fills changes the later ones.
  cv::RNG random(3);
  for (const cv::Size size : {cv::Size{24, 24}, cv::Size{301, 97}, cv::Size{640, 900}}) {
    for (const int type : {CV_8UC1, CV_8UC3}) {
      cv::Mat front(size, type);
      cv::Mat back(size, type);
      // The upper bound is exclusive, so the levels run from 0 to 255.
      random.fill(front, cv::RNG::UNIFORM, 0, 256);
      random.fill(back, cv::RNG::UNIFORM, 0, 256);
      const HostImage back_image = host_image(back);
      EXPECT_EQ(process(all, host_image(front), &back_image).status, 0) << size << type;
      EXPECT_EQ(process(all, host_bitonal(front)).status, 0) << size << type;
    }
  }
}

// The mean level inside a disc.
double mean_in_disc(const cv::Mat& gray, cv::Point centre, int radius) {
  // The mean counts only pixels where the mask is not zero. Only the first channel is returned, so
  // a colour image has to be turned to grey first.
  cv::Mat mask = cv::Mat::zeros(gray.size(), CV_8UC1);
  cv::circle(mask, centre, radius, 255, cv::FILLED);
  return cv::mean(gray, mask)[0];
}

TEST(HoleFill, HolesAlongTheLeftEdgeBecomePaper) {
  const cv::Point holes[] = {{150, 400}, {150, 825}, {150, 1250}};
  // A disc as large and as black as the holes, level with the second one but near the middle of
  // the 1275 pixel width. It must survive, which shows that position counts and not shape alone.
  const cv::Point middle = {640, 825};
  for (const int bits : {1, 8, 24}) {
    cv::Mat page(kPage, bits == 24 ? CV_8UC3 : CV_8UC1, cv::Scalar::all(230));
    for (const cv::Point centre : holes)
      cv::circle(page, centre, 40, cv::Scalar::all(0), cv::FILLED);
    cv::circle(page, middle, 40, cv::Scalar::all(0), cv::FILLED);
    const Processed result =
        process(kOperations + "_DoHoleFill_", bits == 1 ? host_bitonal(page) : host_image(page));
    ASSERT_EQ(result.status, 0);
    cv::Mat output = result.front.mat();
    if (bits == 24) cv::cvtColor(output, output, cv::COLOR_BGR2GRAY);
    // One-bit output has no level of 230: its paper is pure white.
    const int paper = bits == 1 ? 255 : 230;
    for (const cv::Point centre : holes) {
      // The disc measured is 4 pixels wider than the hole, so a dark rim left behind is counted as
      // well. It covers about 6,080 pixels, and a mean within 3 of 230 leaves room for only some
      // 80 black ones.
      EXPECT_NEAR(mean_in_disc(output, centre, 44), paper, 3) << bits;
    }
    // Radius 38 stays inside the drawn edge at 40, so that softened edge pixels do not lift the
    // mean.
    EXPECT_LT(mean_in_disc(output, middle, 38), 5) << bits;
  }
}

TEST(HoleFill, BothSidesOfASheetAreFilled) {
  cv::Mat front(kPage, CV_8UC1, cv::Scalar::all(230));
  const cv::Point holes[] = {{150, 400}, {150, 825}, {150, 1250}};
  for (const cv::Point centre : holes)
    cv::circle(front, centre, 40, cv::Scalar::all(0), cv::FILLED);
  cv::Mat back;
  // Holes go through the sheet, so on the back they lie along the other edge: x = 150 becomes 1275
  // - 1 - 150 = 1124.
  cv::flip(front, back, 1);
  const HostImage back_image = host_image(back);
  const Processed result = process(kOperations + "_DoHoleFill_", host_image(front), &back_image);
  ASSERT_EQ(result.status, 0);
  for (const cv::Point centre : holes) {
    EXPECT_NEAR(mean_in_disc(result.front.mat(), centre, 44), 230, 3);
    EXPECT_NEAR(mean_in_disc(result.back.mat(), {kPage.width - 1 - centre.x, centre.y}, 44), 230,
                3);
  }
}

TEST(ColorDetection, ColorContentKeepsTheColor) {
  cv::Mat page = text_page(255, 0);
  const std::string detect = kOperations + "_DoColorDetection_";
  const Processed plain = process(detect, host_image(page));
  ASSERT_EQ(plain.status, 0);
  // Black text on white holds no colour, so the page comes out with one bit a pixel.
  EXPECT_EQ(plain.front.bits, 1);

  // Channels are in blue, green, red order, so this is pure red. The square covers 202,500 of
  // 2,103,750 pixels, nearly a tenth of the page.
  cv::rectangle(page, cv::Rect(400, 600, 450, 450), cv::Scalar(0, 0, 255), cv::FILLED);
  const Processed colored = process(detect, host_image(page));
  ASSERT_EQ(colored.status, 0);
  EXPECT_EQ(colored.front.bits, 24);
}

TEST(ColorDetection, TheSidesOfAMergedSheetKeepOneFormat) {
  const cv::Mat plain = text_page(255, 0);
  cv::Mat colored = plain.clone();
  cv::rectangle(colored, cv::Rect(400, 600, 450, 450), cv::Scalar(0, 0, 255), cv::FILLED);
  const HostImage back = host_image(colored);
  const std::string detect = kOperations + "_DoColorDetection_";
  // Processed apart, the sides take different formats. This run is the control for the merged one,
  // where the plain front has to follow the coloured back up to 24 bits.
  const Processed apart = process(detect, host_image(plain), &back);
  ASSERT_EQ(apart.status, 0);
  EXPECT_EQ(apart.front.bits, 1);
  EXPECT_EQ(apart.back.bits, 24);
  const Processed merged = process(detect + "_DoMergeFrontBack_", host_image(plain), &back);
  ASSERT_EQ(merged.status, 0);
  EXPECT_EQ(merged.front.bits, 24);
  EXPECT_EQ(merged.back.bits, 24);
}

TEST(ColorDropOut, TheFormsColourGoesAndTheWritingStays) {
  cv::Mat page(kPage, CV_8UC3, cv::Scalar::all(255));
  const cv::Scalar red(40, 40, 220);
  for (int y = 200; y < 1500; y += 150) cv::rectangle(page, {100, y, 1000, 90}, red, 4);
  cv::rectangle(page, {100, 100, 1000, 60}, red, cv::FILLED);
  cv::Mat strokes = cv::Mat::zeros(kPage, CV_8UC1);
  // Strokes climb from y to y - 20 inside the boxes: the first goes from 250 to 230 in a box that
  // spans 200 to 290. They cross no red line, so a pixel belongs either to the form or to the
  // writing.
  for (int y = 250; y < 1500; y += 150) cv::line(strokes, {150, y}, {700, y - 20}, 255, 5);
  page.setTo(cv::Scalar::all(0), strokes);

  const Processed result = process(kOperations + "_DoColorDropOut_", host_image(page));
  ASSERT_EQ(result.status, 0);
  ASSERT_EQ(result.front.bits, 24);
  cv::Mat gray;
  cv::cvtColor(result.front.mat(), gray, cv::COLOR_BGR2GRAY);
  cv::Mat inner;
  cv::erode(strokes, inner, cv::Mat(), {-1, -1}, 1);
  // Erosion drops the outermost pixels of the strokes, whose level may change with the red
  // removed. What is left has to stay dark throughout.
  EXPECT_EQ(cv::countNonZero((gray < 100) & inner), cv::countNonZero(inner));
  // The red has a grey level of about 94, so form lines left in place would fall well below 250
  // and be counted here.
  EXPECT_LT(cv::countNonZero((gray < 250) & ~strokes), 200);
}

TEST(BackgroundSmoothing, AShadedCreamPageGetsOneEvenBackground) {
  cv::Mat page(kPage, CV_8UC3);
  for (int x = 0; x < page.cols; ++x) {
    // Integer division gives eight steps, 0 to 7, across the page. The brightest channel reaches
    // 247, so nothing is clipped at 255.
    const int shade = 8 * x / page.cols;
    page.col(x).setTo(cv::Scalar(200 + shade, 232 + shade, 240 + shade));
  }
  cv::Mat ink = cv::Mat::zeros(kPage, CV_8UC1);
  for (int i = 0; i < 12; ++i)
    cv::putText(ink, "Cream paper and dark ink", {80, 150 + 110 * i}, cv::FONT_HERSHEY_SIMPLEX, 1.6,
                255, 4);
  page.setTo(cv::Scalar::all(20), ink);

  const Processed result = process(kOperations + "_DoBackgroundSmoothing_", host_image(page));
  ASSERT_EQ(result.status, 0);
  const cv::Mat output = result.front.mat();
  cv::Mat near_ink;
  cv::dilate(ink, near_ink, cv::Mat(), {-1, -1}, 3);
  cv::Scalar mean, deviation;
  cv::meanStdDev(output, mean, deviation, ~near_ink);
  // Eight even steps have a standard deviation of about 2.3, so the limit of 0.5 cannot be met by
  // leaving the shading alone. Pixels within three of the ink are left out, as its edges would add
  // to the spread.
  for (int c = 0; c < 3; ++c) EXPECT_LT(deviation[c], 0.5) << c;
  cv::Mat gray;
  cv::cvtColor(output, gray, cv::COLOR_BGR2GRAY);
  cv::Mat inner;
  cv::erode(ink, inner, cv::Mat(), {-1, -1}, 1);
  // Smoothing must not lighten the writing: the core of the strokes, drawn at 20, has to stay
  // below 60.
  EXPECT_EQ(cv::countNonZero((gray < 60) & inner), cv::countNonZero(inner));
}

}  // namespace
}  // namespace test_support
