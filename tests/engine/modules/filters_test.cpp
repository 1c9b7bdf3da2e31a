/*
 * Checks the despeckling and sharpening steps by comparing pixels before and after a run. The
 * despeckle cases put specks on the middle row of a seven-row sketch and vary the marks that
 * accompany the page.
 */
#include <gmock/gmock.h>

#include "engine/modules/filters/despeckle.h"
#include "engine/modules/framework/index_image.h"
#include "tests/engine/modules/module_fixture.h"

namespace eqpx {
namespace {

using namespace test_support;

using FiltersTest = ModuleTest;

Sketch with_middle_row(const std::string& row) {
  Sketch rows(7, std::string(row.size(), '.'));
  rows[3] = row;
  return rows;
}

TEST_F(FiltersTest, DespecklingSparesWhatTheIndexClaims) {
  const Sketch specked = with_middle_row("..##..#..####...");
  set("Despeckle_enable_despeckle", 1);
  set("Despeckle.speckle_height", 3);
  put_page(from_sketch(specked));
  ASSERT_OK(run("CDespeck"));
  EXPECT_EQ(to_sketch(page()), with_middle_row(".........####..."));

  put_page(from_sketch(specked));
  // The pointer is filled before the run and read after it. Marked ink at columns 9 to 12 and the
  // barcode bit at 6 survive, while the speck at 2 and 3 goes and its ink mark becomes a speck
  // mark.
  uint8_t* marks = get_index_image(front, page()).row(3);
  for (const int x : {2, 3, 9, 10, 11, 12}) marks[x] = index_mark::kInk;
  marks[6] = index_mark::kBarcodeBit;
  ASSERT_OK(run("CDespeck"));
  EXPECT_EQ(to_sketch(page()), with_middle_row("......#..####..."));
  EXPECT_EQ(marks[2], index_mark::kSpeck);
}

TEST_F(FiltersTest, ProtectedSpecksStay) {
  // The mask covers columns 0 to 3, so the speck at 2 stays and the equal one at 6 is erased.
  Image image = from_sketch(with_middle_row("..#...#........."));
  ASSERT_OK(
      despeckle_with_marks(3, from_sketch(with_middle_row("####............")), image, {}, 0));
  EXPECT_EQ(to_sketch(image), with_middle_row("..#............."));
}

TEST_F(FiltersTest, OnlyGrayAndColorPagesAreSharpened) {
  set("CSharpen.Enable", 1);
  for (const int bits : {1, 8}) {
    put_page(random_image({32, 32, bits}));
    const cv::Mat before = to_mat(page());
    ASSERT_OK(run("CSharpen"));
    EXPECT_EQ(same_pixels(to_mat(page()), before), bits == 1);
    EXPECT_EQ(store.get_int(front.results(), "CSharpen.Done.Bool").has_value(), bits == 8);
  }
}

}  // namespace
}  // namespace eqpx
