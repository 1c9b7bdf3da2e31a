/*
 * Checks that turning, cropping, deskewing and resizing a page move its stored results along with
 * its pixels. The fixture draws a black block and saves the same rectangle as a barcode; after a
 * step has run, the barcode is loaded again and compared with where the ink now lies. Settings and
 * detection results are planted in the store beforehand, so each step runs without the ones that
 * would normally precede it.
 */
#include <gmock/gmock.h>

#include <opencv2/imgproc.hpp>

#include "engine/core/side_intersection.h"
#include "engine/modules/geometry/rotation.h"
#include "engine/records/results/stored_lists.h"
#include "engine/records/results/stored_page_result.h"
#include "tests/engine/modules/module_fixture.h"

namespace eqpx {
namespace {

using namespace test_support;
using testing::FieldsAre;

// A white page with one black block, which is also stored as a barcode.
class GeometryTest : public ModuleTest {
 protected:
  // Rectangle edges are inclusive: the default block covers columns 110 to 200 and is 91 pixels
  // wide. Calling this again replaces both page and barcode, which tests rely on to undo an
  // earlier crop.
  void put_marked_page(int width, int height, int bits, Rect block = {110, 140, 200, 160}) {
    cv::Mat mat(height, width, bits == 24 ? CV_8UC3 : CV_8UC1, cv::Scalar::all(255));
    mat(cv::Rect(block.left, block.top, block.width(), block.height())) = cv::Scalar::all(0);
    put_page(bits == 1 ? to_bitonal(mat) : to_image(mat));
    barcode_type barcode;
    barcode.corners_valid = true;
    barcode.corners = corners_of(block);
    CBarcode_SaveResults(store, front.results(), {barcode});
  }

  tetragon_type barcode() { return CBarcode_LoadResults(store, front.results()).at(0).corners; }

  // Looks only near the barcode, since what lies outside the page may be black too.
  void expect_barcode_on_block(double tolerance) {
    const tetragon_type t = barcode();
    const cv::Mat mat = to_mat(page());
    const cv::Rect near(cv::Point(t.top_left.x - 20, t.top_left.y - 20),
                        cv::Point(t.bottom_right.x + 20, t.bottom_right.y + 20));
    // Clipping to the image keeps the region valid when the 20-pixel margin reaches past an edge.
    const cv::Rect window = near & cv::Rect({}, mat.size());
    const cv::Moments ink = cv::moments(mat(window) < 128, true);
    // The centroid below divides by this count, so a window without ink has to end the check here.
    ASSERT_GT(ink.m00, 0);
    EXPECT_NEAR(window.x + ink.m10 / ink.m00, (t.top_left.x + t.bottom_right.x) / 2, tolerance);
    EXPECT_NEAR(window.y + ink.m01 / ink.m00, (t.top_left.y + t.bottom_right.y) / 2, tolerance);
  }

  void clip(int left, int width, int top, int height) {
    set("QPX.ManualClip.Enable", 1);
    set("QPX.ManualClip.Left", left);
    set("QPX.ManualClip.Width", width);
    set("QPX.ManualClip.Top", top);
    set("QPX.ManualClip.Height", height);
  }

  // Stores a 500 x 400 page that is turned by `angle` about the middle of an 800 x 700 image.
  void detect_page_at(double angle) {
    // Needs a page in the store first, because the result is saved with that page's format. The
    // shifts are chosen so that scan point (403, 350), once turned, lands on (250, 200), the
    // middle of the 500 x 400 result. The corners go the other way, from the upright result back
    // into the scan.
    page_detect_result_type found;
    page_result_type& result = found.page_result;
    const double_point_type middle = transform_point(RigidMotion::from_degrees(angle), {403, 350});
    result.angle = angle;
    result.shift_x = 250 - middle.x;
    result.shift_y = 200 - middle.y;
    result.rot_width = 500;
    result.rot_height = 400;
    result.deskew_type = DeskewType::kInterpolated;
    found.page_corners = found.use_page_corners = map_corners(
        upright_tetragon(0, 0, 499, 399),
        [&](double_point_type corner) { return inverse_transform_point(result.motion(), corner); });
    CSkwDet_SavePageDetectResults(store, front.settings(), page().format(), found);
  }
};

TEST_F(GeometryTest, AdditionalTurnsCountOnceTheOrientationIsKnown) {
  set("DetectOrientation.Found.Front", 1);
  set("DetectOrientation.AdditionalRotation", 3);
  // The orientation is not yet marked as done, so the 3 additional turns are left out and the one
  // found turn remains.
  EXPECT_EQ(CRotate_LoadSettings(front, 1000, 1400), 1);

  set(kOrientationDoneKey, 1);
  // Turns add up modulo 4: 1 found and 3 requested give 0. Request 8 depends on the shape, adding
  // a quarter turn to the 1000 x 1400 page and none to the 1400 x 1000 one.
  const std::array<int, 5> cases[] = {
      {1, 3, 1000, 1400, 0}, {0, 8, 1000, 1400, 1}, {0, 8, 1400, 1000, 0}, {3, 9, 1400, 1000, 2}};
  for (const auto& [found, request, width, height, turns] : cases) {
    set("DetectOrientation.Found.Front", found);
    set("DetectOrientation.AdditionalRotation", request);
    EXPECT_EQ(CRotate_LoadSettings(front, width, height), turns);
  }
}

TEST_F(GeometryTest, TurnAndClipCarryTheAlternatesAndResultsAlong) {
  set("DetectOrientation.Found.Front", 1);
  clip(21, 200, 50, 250);
  for (const int bits : {1, 8}) {
    put_marked_page(300, 400, bits, {10, 40, 200, 60});
    // The index image starts at the page's size and must still match it after both steps.
    store.set_image(front.settings(), kIndexImage, make_image(page().format().as_gray(), 255));
    ASSERT_OK(run("CRotate"));
    ASSERT_OK(run("CBrdCrop"));
    EXPECT_EQ(page().bounds(), (Rect{0, 0, 199, 249}));
    EXPECT_EQ(store.find_image(front.settings(), kIndexImage)->bounds(), page().bounds());
    // The turn sends (x, y) to (y, 299 - x), so columns 10 to 200 and rows 40 to 60 become columns
    // 40 to 60 and rows 99 to 289. Taking off the clip's left 21 and top 50 puts the corner at
    // (19, 49).
    EXPECT_THAT(barcode().top_left, FieldsAre(19, 49));
    expect_barcode_on_block(0.01);
  }
  set("DetectOrientation.Found.Front", -1);
  EXPECT_EQ(run("CRotate"), Status::kImageParam);
}

TEST_F(GeometryTest, CropDistancesNameTheSidesBeforeTheTurn) {
  for (const char* key : {"auto_deskew", "auto_crop", "EdgeCleanup.enable",
                          "CBrdCrop.Crop_Dist_Prorate_for_DPI.BOOL"}) {
    set(key, 1);
  }
  set("CBrdCrop.Crop_Dist.Int", 10);
  set("CBrdCrop.Crop_Dist_Top.Int", 30);
  set("CBrdCrop.Crop_Dist_Right.Int", 20);
  set("DetectOrientation.Found.Front", 1);
  put_marked_page(300, 400, 8);
  ASSERT_OK(run("CBrdCrop"));
  // Distances are scaled by 1.5 here. The top's 30 becomes 45 and lies on the left after the turn;
  // the right's 20 becomes 30 and lies at the top. The general 10 gives 15 on the other two sides,
  // so 300 - 45 - 15 = 240 columns and 400 - 30 - 15 = 355 rows remain.
  EXPECT_EQ(page().bounds(), (Rect{0, 0, 239, 354}));
  EXPECT_THAT(barcode().top_left, FieldsAre(110 - 45, 140 - 30));

  set("CBrdCrop.Crop_Dist.Int", 2'000'000'000);
  // Scaled by 1.5, this distance exceeds a 32-bit int. The step must still succeed and leave the
  // width alone.
  ASSERT_OK(run("CBrdCrop"));
  EXPECT_EQ(page().width(), 240);
}

TEST_F(GeometryTest, ABadClipFollowsTheErrorAction) {
  clip(100, 20, -5, 105);
  // Action 2 keeps the rows of the clip that lie on the page: -5 + 105 = 100, thus rows 0 to 99.
  // The other actions leave the page whole and differ in the status. The width stays 300 in all
  // four cases.
  const std::tuple<int, Status, int> cases[] = {{0, Status::kOk, 400},
                                                {1, Status::kImageParam, 400},
                                                {2, Status::kOk, 100},
                                                {3, Status::kImageParam, 400}};
  for (const auto& [action, status, height] : cases) {
    put_marked_page(300, 400, 8);
    set("CBrdCrop.Border_Crop_Error_Action.Int", action);
    EXPECT_EQ(run("CBrdCrop"), status);
    EXPECT_EQ(page().bounds(), (Rect{0, 0, 299, height - 1}));
  }
}

TEST_F(GeometryTest, TheFinalSizeFollowsTheDocument) {
  put_marked_page(600, 900, 8);
  set("CFinalImg.final_image_dpi.Int", 200);
  store.set_double(Bag::kDefaults, "CSkewDetect.document_smaller_dim.double", 2.5);
  store.set_double(Bag::kDefaults, "CSkewDetect.document_larger_dim.double", 3);
  // This mode is set outside the store and would outlast the test. The next check is an EXPECT,
  // since an ASSERT that failed would return before the mode is reset.
  set_legacy_scaling_mode(true);
  EXPECT_OK(run("CFinalImg"));
  set_legacy_scaling_mode(false);
  EXPECT_EQ(page().width(), 600);

  ASSERT_OK(run("CFinalImg"));
  // The document's 2.5 by 3 at 200 dpi gives 500 x 600, so width and height shrink by different
  // factors.
  EXPECT_EQ(page().format(), (ImageFormat{500, 600, 8, 1, 200, 200}));
  expect_barcode_on_block(1);
}

TEST_F(GeometryTest, ResultsMoveWithThePixelsUnderEveryDeskewMethod) {
  set("CSkewDetect.scaled_bw_image_dpi.Int", 200);
  for (const int bits : {1, 8}) {
    // The block lies off the centre of rotation, so turning the results the wrong way would part
    // them from the ink at the slanted angles.
    for (const double angle : {0.0, 0.35, -0.35, 5.0, -20.0, 180.0}) {
      for (const int scaled : {0, 1}) {
        SCOPED_TRACE(testing::Message() << bits << " bits, " << angle << ", scaled " << scaled);
        put_marked_page(800, 700, bits, {450, 400, 490, 440});
        detect_page_at(angle);
        set("CSkewDetect.do_scale_to_dpi.Bool", scaled);
        ASSERT_OK(run("CSkwCorr"));
        // Scaling to 200 dpi brings the 500-pixel page down to two thirds, about 333.
        EXPECT_NEAR(page().width(), scaled ? 333 : 500, 1);
        expect_barcode_on_block(2);
      }
    }
  }
}

TEST_F(GeometryTest, AStraightColorPageTurnsGrayUnlessItsColorIsNeeded) {
  // Formats 2 and 3 reduce the page to 8 bits, but enabled colour dropout keeps format 3 at 24. No
  // detection result is stored, so the size must not change.
  const std::array<int, 3> cases[] = {{1, 0, 24}, {2, 0, 8}, {3, 0, 8}, {3, 1, 24}};
  for (const auto& [format, drop_out, bits] : cases) {
    put_marked_page(300, 400, 24);
    set("output_image_color_format", format);
    set("CColrDrp.Enable", drop_out);
    ASSERT_OK(run("CSkwCorr"));
    EXPECT_EQ(page().bits(), bits);
    EXPECT_EQ(page().bounds(), (Rect{0, 0, 299, 399}));
  }
}

}  // namespace
}  // namespace eqpx
