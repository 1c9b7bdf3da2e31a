// The text-based pre-crop: a photograph is processed within the extent of its print.

#include <gtest/gtest.h>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

// Compares processing with and without the text-based pre-crop on scenes where a blank strip
// misleads page detection. cluttered_scene() builds such a scene and was_clipped() reads from the
// report whether the engine worked on a part of the image. The remaining tests cover a rejected
// crop, a page without text and refused option values.
const std::string kPreCrop =
    kCropOperations + "_DoTextBasedPreCrop__TextBasedPreCropExpansionPercent_150";
const cv::Size kPageSize = {690, 570};
constexpr int kPaper = 235;

// An even desk would pass for a scanner's filler in the clipping pass.
Scene on_wide_desk(const cv::Mat& page) { return lay_on_desk(page, 1, 300, {.grain = 6}); }

// A page with narrow margins, beside a blank sheet that page detection takes for part of it.
Scene cluttered_scene() {
  // Cutting the 800 by 600 rendering down to 690 by 570 removes margin on the right and at the
  // bottom.
  const cv::Mat page = render_prose_page({800, 600}, {.size = 28}, kPaper);
  Scene scene = on_wide_desk(page(cv::Rect({}, kPageSize)));
  // The strip has the brightness of the paper, so brightness alone cannot separate it from the
  // page.
  scene.image(cv::Rect(50, 100, 130, 1000)) = cv::Scalar::all(kPaper);
  return scene;
}

bool was_clipped(const Processed& result, const Scene& scene) {
  // The report gives the width of the image after any pre-crop, so a value below the scene's own
  // width reveals the clipping.
  return result.report().number("Front Side/Input Image Attributes/Width") < scene.image.cols;
}

TEST(PreCrop, ClutterAwayFromTheTextIsLeftOut) {
  const Scene scene = cluttered_scene();
  const HostImage image = host_image(scene.image);
  // Proves first that the clutter defeats plain detection. Without this the test could pass on a
  // scene that never needed the pre-crop.
  ASSERT_GT(corner_error(process(kCropOperations, image).report().page_corners(), scene.corners),
            50);

  const Processed result = process(kPreCrop, image);
  ASSERT_EQ(result.status, 0);
  EXPECT_TRUE(was_clipped(result, scene));
  EXPECT_LE(corner_error(result.report().page_corners(), scene.corners), 6);
  EXPECT_NEAR(result.front.width, kPageSize.width, 16);
  EXPECT_NEAR(result.front.height, kPageSize.height, 16);
}

TEST(PreCrop, ARejectedCropIsRedoneWithoutPageDetection) {
  const Scene scene = cluttered_scene();
  const std::string strict = kPreCrop + "_TextBasedPreCropRejectCropCornerInsideLimit_0";
  for (const bool original : {false, true}) {
    const Processed result =
        process(strict + "_TextBasedPreCropUseOrigImageIfCropRejected_" + std::to_string(original),
                host_image(scene.image));
    ASSERT_EQ(result.status, 0);
    // With the option at 0 the clipped image is kept; at 1 the whole photograph is used. Either
    // way the output stays over 100 pixels wider than the page, since the page is not cut out.
    EXPECT_NE(was_clipped(result, scene), original);
    EXPECT_GT(result.front.width, kPageSize.width + 100);
    EXPECT_EQ(result.report().page_corners()[0].x > 0, !original);
  }
}

TEST(PreCrop, WithoutTextThePageIsSoughtInTheWholeImage) {
  const Scene scene = lay_on_desk(blank_page(kPageSize, kPaper), 1, 80);
  const Processed result = process(kPreCrop, host_image(scene.image));
  ASSERT_EQ(result.status, 0);
  EXPECT_FALSE(was_clipped(result, scene));
  EXPECT_LE(corner_error(result.report().page_corners(), scene.corners), 6);
}

TEST(PreCrop, TheLastValueOfAnOptionMustBeAnIntegerInRange) {
  const HostImage image = host_image(blank_page({200, 200}));
  // kPreCrop already carries the valid value 150, so each failure shows that the later, appended
  // value is the one that counts.
  for (const char* value : {"160", "12x", "-100"}) {
    EXPECT_EQ(process(kPreCrop + "_TextBasedPreCropExpansionPercent_" + value, image).status,
              VEQPX_IP_FILE_OPEN_ERROR);
  }
}

}  // namespace
}  // namespace test_support
