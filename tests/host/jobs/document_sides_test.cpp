// The outlines of passports and cheques, found from their machine-readable bands.

#include <gmock/gmock.h>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

constexpr int kDpi = 250;
constexpr double kTolerance = 0.02;  // Of the document's width.

Scene passport_on_desk(double degrees) {
  return lay_on_desk(render_mrz_document(kPassportZone, kDpi), degrees, 150);
}

Scene cheque_on_desk(double degrees) {
  return lay_on_desk(render_cheque(kChequeCodeLine, kDpi), degrees, 150);
}

// Corners are named as they lie in the image, so each true one is matched with the nearest.
double relative_error(const tetragon_type& found, const Scene& scene) {
  // Measured from each true corner to the found ones, so a true corner that no found corner comes
  // near is what sets the result.
  double worst = 0;
  for (cv::Point2d truth : scene.corners) {
    double nearest = HUGE_VAL;
    for (auto p : {found.top_left, found.top_right, found.bottom_left, found.bottom_right}) {
      nearest = std::min(nearest, cv::norm(cv::Point2d(p.x, p.y) - truth));
    }
    worst = std::max(worst, nearest);
  }
  // The first two corners are the ends of the document's top side, so the error becomes a share of
  // its width: 24.6 pixels on a passport 1230 wide give 0.02, just too much for kTolerance.
  return worst / cv::norm(scene.corners[1] - scene.corners[0]);
}

TEST(DocumentSides, OfAPassportInAnyTurn) {
  // The same 7 degree tilt in each of the four quarter turns.
  for (double degrees : {7, 97, 187, 277}) {
    SCOPED_TRACE(degrees);
    const Scene scene = passport_on_desk(degrees);
    // Made anew for every turn, as a result passed back would steer the next search. Only
    // find_document is set: the sides are found without asking for the text.
    mrz_info_type info{.find_document = 1};
    ASSERT_EQ(EQPX_GetMRZInfo(&info, host_image(scene.image, kDpi)), 0);
    EXPECT_EQ(info.document_found, 1);
    EXPECT_EQ(info.document_height, 3.46);
    EXPECT_EQ(info.document_width, 4.92);
    EXPECT_LT(relative_error(info.document, scene), kTolerance);
  }
  mrz_info_type info{.find_document = 1};
  // The sides need a colour image, even when the page lies straight.
  EXPECT_EQ(EQPX_GetMRZInfo(&info, host_image(to_gray(passport_on_desk(0).image), kDpi)),
            VEQPX_IP_BAD_CHANNEL_ERROR);
}

TEST(DocumentSides, OfAChequeInAnyTurn) {
  for (double degrees : {0, 97, 187, 263}) {
    SCOPED_TRACE(degrees);
    const Scene scene = cheque_on_desk(degrees);
    // At 187 degrees the cheque is nearly upside down, so the search has to run in both
    // directions.
    check_info_type info{.search_both_directions = 1, .find_check_sides = 1};
    ASSERT_EQ(EQPX_GetCheckInfo(&info, host_image(scene.image, kDpi)), 0);
    EXPECT_EQ(info.found, 1);
    EXPECT_EQ(info.check_height, 2.75);
    EXPECT_EQ(info.check_width, 6);
    EXPECT_LT(relative_error(info.check_tetragon, scene), kTolerance);
  }
}

TEST(DocumentSides, CropThePageAndReportItsBand) {
  const struct {
    Scene scene;
    std::string operation;
    // Height over width, about 0.70 for the passport and 0.46 for the cheque; compared below with
    // the crop's sides in the same order.
    double aspect;
    std::string member;
    Lines expected;
  } cases[] = {
      {passport_on_desk(7), "_ProcessMrzDoc_", 3.46 / 4.92, "OCR Data", kPassportZone},
      {cheque_on_desk(-5), "_ProcessCheckFront_", 2.75 / 6, "Label", {"MICR"}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.operation);
    const Processed result =
        process(kCropOperations + each.operation, host_image(each.scene.image, kDpi));
    ASSERT_EQ(result.status, 0);
    // Taken from the scene, as kTolerance is a share of the width and corner_error is compared in
    // pixels.
    const double width = cv::norm(each.scene.corners[1] - each.scene.corners[0]);
    EXPECT_LT(corner_error(result.report().page_corners(), each.scene.corners), kTolerance * width);
    EXPECT_NEAR(1.0 * result.front.height / result.front.width, each.aspect, 0.02);
    // Further entries in the report are allowed; only the expected ones must be among them.
    EXPECT_THAT(result.report().of_lines(each.member), testing::IsSupersetOf(each.expected));
  }
}

}  // namespace
}  // namespace test_support
