/*
 * Pins down the integer arithmetic of rectangles at its borders: touching edges, odd halves, the
 * ends of the int range, empty lists and malformed text. The all-zero rectangle is the result for
 * an empty intersection or join.
 */
#include <climits>

#include "tests/vel/document/fixtures.h"

namespace tavex::vel::document {
namespace {

TEST(Rectangle, CountsEdgesAsInside) {
  Rectangle box(0, 0, 10, 10);
  EXPECT_TRUE(box.contains(10, 10));
  EXPECT_FALSE(box.contains(11, 10));
  box.intersect({10, 10, 20, 20});
  // Touching in one corner leaves a rectangle without area, which is upright but not valid. The
  // next intersection has no common point at all and yields zeros.
  EXPECT_EQ(box, Rectangle(10, 10, 10, 10));
  EXPECT_TRUE(box.isUpright() && !box.isValid());
  box.intersect({11, 0, 20, 10});
  EXPECT_TRUE(box.isZero());
}

TEST(Rectangle, HalvesTruncateTowardZero) {
  Rectangle box(10, 10, 20, 20);
  box.inflate(3, -1);
  // The left edge moves by 3 / 2 = 1 and the width grows by the full 3, so the right edge moves by
  // 2. Vertically -1 / 2 is 0, so the top stays and the bottom gives up the 1.
  EXPECT_EQ(box, Rectangle(9, 10, 22, 19));
  EXPECT_EQ(Rectangle(-3, -3, 0, 0).center(), std::pair(-1, -1));
  // The true width does not fit an int and is held at the largest value.
  EXPECT_EQ(Rectangle(INT_MIN, 0, INT_MAX, 0).width(), INT_MAX);
}

TEST(Rectangle, JoinsOnlyTheMembersOfAList) {
  const std::vector<Rectangle> boxes{{5, 6, 7, 8}, {6, 2, 9, 4}};
  // The left edge is 5 and not 0, so the join does not start from a zero rectangle.
  EXPECT_EQ(Rectangle::join(boxes), Rectangle(5, 2, 9, 8));
  EXPECT_TRUE(Rectangle::join(std::span<const Rectangle>()).isZero());
}

TEST(Rectangle, OverlapMeasuresDifferByAxis) {
  const Rectangle box(0, 0, 10, 10);
  const Rectangle taller(0, -5, 10, 20);
  EXPECT_EQ(box.horizontalOverlap(box), 1);
  EXPECT_EQ(box.horizontalOverlap({10, 0, 20, 10}), 0);
  // The value is twice the shared height over the sum of both heights plus 2, here 20 / (10 + 10 +
  // 2).
  EXPECT_EQ(box.verticalOverlap(box), 20.0f / 22);
  EXPECT_EQ(box.verticalOverlap({0, 6, 10, 30}), 8.0f / 36);
  // An argument that sticks out both above and below counts as 0, although the reverse call gives
  // 20 / 37. The order of the two rectangles matters.
  EXPECT_EQ(box.verticalOverlap(taller), 0);
  EXPECT_EQ(taller.verticalOverlap(box), 20.0f / 37);
}

TEST(Rectangle, ReadsItsTextForm) {
  const struct {
    const char* text;
    bool valid;
    Rectangle stored;
  } cases[] = {
      {"[12,30-250,61] rest", true, {12, 30, 250, 61}},
      {"[,2-3,4]", true, {0, 2, 3, 4}},
      {"[4,2-3,4]", false, {4, 2, 3, 4}},
      {"[1,2-3", false, {1, 2, 0, 0}},
      {"[1,2-99999999999,4]", false, {1, 2, 0, 0}},
      {" [1,2-3,4]", false, {}},
      {"[-5,0-10,10]", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    // Starting from kBox shows that old values do not survive a failed read. Numbers read before
    // the fault are kept and the rest are 0.
    Rectangle box = kBox;
    EXPECT_EQ(box.fromString(c.text), c.valid) << c.text;
    EXPECT_EQ(box, c.stored) << c.text;
  }
}

}  // namespace
}  // namespace tavex::vel::document
