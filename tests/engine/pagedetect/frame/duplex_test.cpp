// The two sides of a sheet, set up by hand, correcting each other.

#include "engine/pagedetect/frame/duplex.h"

#include "tests/engine/pagedetect/default_settings.h"

namespace eqpx::pagedetect {
namespace {

constexpr int kWidth = 700;
constexpr Rect kFrontPage = {100, 100, 599, 699};

// One side whose page was found with the given crop box and side confidences.
struct Sheet {
  Sheet(const Rect& page, PerSide<int> confidences, int overall)
      : image(make_image({kWidth, 800, 8, 1, 200, 200})), settings(default_settings(image)) {
    result.page_result.side_crop_confidence = confidences;
    result.page_result.crop_confidence = overall;
    result.page_result.confidence = 90;
    side.outline.fit = {true, corners_of(page), corners_of(page)};
    side.outline.edges = allocate_edges(kWidth, 800);
    for (Side end : kAllSides) {
      const auto [from, to] = side_ends(corners_of(page), end);
      side.outline.edges.points[end] = {{from.x, from.y, kFirstTubeLabel},
                                        {to.x, to.y, kFirstTubeLabel}};
    }
  }

  Image image;
  page_detect_settings_type settings;
  page_detect_result_type result;
  PageRequest request{image, settings, result};
  DetectedSide side{request};
};

TEST(ReconcileCrop, SidesThatAgreeShareTheirBetterConfidence) {
  // The back is the front seen through the sheet: its left side is the front's right.
  const Rect back_page = {kWidth - kFrontPage.right, 100, kWidth - kFrontPage.left, 699};
  Sheet front(kFrontPage, {40, 50, 50, 50}, 7);
  Sheet back(back_page, {50, 60, 50, 50}, 7);
  reconcile_front_back(front.side, back.side);

  const page_result_type& in_front = front.result.page_result;
  const page_result_type& in_back = back.result.page_result;
  EXPECT_EQ(in_front.side_crop_confidence, (PerSide<int>{60, 50, 50, 50}));
  EXPECT_EQ(in_back.side_crop_confidence, (PerSide<int>{50, 60, 50, 50}));
  EXPECT_EQ(in_front.crop_confidence, 50);
  // Nothing rose on the back, so its overall figure stays as it was.
  EXPECT_EQ(in_back.crop_confidence, 7);
  EXPECT_EQ(front.side.outline.edges.borrow, PerSide<bool>{});
}

}  // namespace
}  // namespace eqpx::pagedetect
