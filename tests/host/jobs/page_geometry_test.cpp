// Turning, clipping and scaling a page through the processing call.

#include <gtest/gtest.h>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

// Runs synthetic pages through process() with operations strings that turn, clip, scale or
// binarize them, then compares what comes back with values worked out by hand. Settings travel in
// the string and pages in HostImage records, while status, output sides and report return together
// in a Processed. A test that looks at an output asserts status 0 first, because the image and
// report mean little after a failed call.
TEST(PageGeometry, ABarcodeFollowsTheTurnAndTheClip) {
  const Processed result = process(kFlatOperations +
                                       "_ExternalBarcodeFront_10,40,200,40,10,60,200,60,2,1,3,ABC"
                                       "_Do90DegreeRotation_1_DoRegionClip_20 200 50 250",
                                   host_image(blank_page({300, 400})));
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.front.mat().size(), cv::Size(200, 250));
  const std::string barcode = "Front Side/Barcodes/Barcode/0";
  const Report report = result.report();
  // The quarter turn runs counter-clockwise: on the 300-wide page x becomes the old y and y
  // becomes 299 - x, so the box spans x 40 to 60 and y 99 to 289. The clip's origin (20, 50) is
  // then subtracted, which leaves 20 to 40 and 49 to 239.
  for (const auto& [member, value] : std::map<std::string, double>{
           {"TLx", 20}, {"TLy", 49}, {"BRx", 40}, {"BRy", 239}, {"Direction of Read", 4}}) {
    EXPECT_EQ(report.number(barcode + "/" + member), value) << member;
  }
}

TEST(PageGeometry, AColorPageComesOutGrayAtTheFinalResolution) {
  const Processed result = process(kFlatOperations + "_DoGrayOutput__FinalImageDPI_200",
                                   host_image(cv::Mat(3300, 2550, CV_8UC3, {200, 210, 220})));
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.front.bits, 8);
  EXPECT_EQ(result.front.x_dpi, 200);
  // cv::Mat takes rows first and cv::Size takes width first. Both sides shrink to two thirds: 2550
  // to 1700 and 3300 to 2200.
  EXPECT_EQ(result.front.mat().size(), cv::Size(1700, 2200));
}

TEST(PageGeometry, EachSideOfASheetIsTurnedUpright) {
  const cv::Mat upright = render_prose_page({800, 800});
  cv::Mat front, back;
  // The sides need different corrections, a quarter turn and a half turn, so no single angle for
  // the whole sheet could pass.
  cv::rotate(upright, front, cv::ROTATE_90_CLOCKWISE);
  cv::rotate(upright, back, cv::ROTATE_180);
  const HostImage back_image = host_image(back);
  const Processed result = process(kFlatOperations + "_DoBinarization__Do90DegreeRotation_4",
                                   host_image(front), &back_image);
  ASSERT_EQ(result.status, 0);
  for (const HostImage* side : {&result.front, &result.back}) {
    ASSERT_EQ(side->mat().size(), upright.size());
    const cv::Mat expected = to_gray(upright) >= 128;
    // The allowance grows with the amount of ink. An all-white result would differ at every ink
    // pixel and fail.
    EXPECT_LT(cv::countNonZero(side->mat() != expected), cv::countNonZero(~expected) / 3);
  }
}

TEST(PageGeometry, ARejectedSettingFailsOnlyItsOwnCall) {
  const HostImage page = host_image(render_prose_page({400, 300}));
  const std::string flat = "_DoNoPageDetection__DeviceType_0";
  const std::string binarize = flat + "_DoBinarization_";
  const std::pair<std::string, std::string> cases[] = {{binarize, "CBinarize.Step_3.Int=0"},
                                                       {flat, "CSkewDetect.document_size.Int=4"}};
  for (const auto& [operations, assignment] : cases) {
    EXPECT_EQ(process(operations + setting(assignment), page).status, VEQPX_IP_IMAGE_PARAM_ERROR)
        << assignment;
    // The same operations without the bad assignment must succeed straight afterwards, which shows
    // that a refused setting does not linger into the next call.
    EXPECT_EQ(process(operations, page).status, 0) << assignment;
  }
}

}  // namespace
}  // namespace test_support
