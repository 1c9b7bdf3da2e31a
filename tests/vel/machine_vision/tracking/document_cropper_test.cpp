#include "vel/machine_vision/tracking/document_cropper.h"

#include "jnx/qpxwrapper/qpx.h"
#include "tests/support/documents.h"
#include "tests/vel/machine_vision/fixtures.h"

namespace tavex::vel::machine_vision {
namespace {

TEST(DocumentCropper, WritesTheCornersAndDimensionsAsOperations) {
  const auto corners =
      DocumentCropper::assignCorners({{100, 50}, {10.9f, -0.5f}, {0, 50}, {110, 0}});
  DocumentCropper cropper;
  EXPECT_THAT(cropper.getEqpxOps(corners),
              testing::EndsWith("Page_ExternalCornersFront_ 10, 0, 110, 0, 0, 50, 100, 50 "));

  Configuration configuration = sampleConfiguration();
  configuration.setFloatValue(L"Cropper.DocDimSmall", 9.0625f);
  EXPECT_THAT([&] { cropper.initialize(configuration, L"Cropper"); },
              FailsWith("Bad document dimensions"));
  EXPECT_THAT(cropper.getEqpxOps(corners),
              testing::HasSubstr("Page_DocDimLarge_3.375_DocDimSmall_9.063_External"));
}

TEST(DocumentCropper, GivesASkewedCardUprightAndWithoutDesk) {
  ASSERT_GE(jnx::qpxwrapper::native::Qpx::initialize(), 0);
  DocumentCropper cropper;
  cropper.initialize(sampleConfiguration(), L"Cropper");
  const cv::Mat card = test_support::render_prose_page({1350, 850}, {}, 235);
  for (const double degrees : {7, 173}) {
    SCOPED_TRACE(degrees);
    cv::Mat image = test_support::lay_on_desk(card, degrees, 100).image;
    ASSERT_TRUE(cropper.crop(image));
    EXPECT_NEAR(image.cols, 1688, 25);
    EXPECT_NEAR(image.rows, 1063, 25);

    cv::Mat found, expected, likeness;
    cv::resize(test_support::to_gray(image), found, {54, 34}, 0, 0, cv::INTER_AREA);
    cv::resize(test_support::to_gray(card), expected, {54, 34}, 0, 0, cv::INTER_AREA);
    cv::matchTemplate(found, expected, likeness, cv::TM_CCOEFF_NORMED);
    EXPECT_GT(likeness.at<float>(0), 0.8);
    for (const cv::Mat& rim :
         {image.row(0), image.row(image.rows - 1), image.col(0), image.col(image.cols - 1)}) {
      EXPECT_GT(cv::mean(rim)[0], 200);
    }
  }
}

}  // namespace
}  // namespace tavex::vel::machine_vision
