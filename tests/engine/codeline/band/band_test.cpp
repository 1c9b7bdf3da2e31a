// Edges and cells of bands made of black blocks.

#include <gtest/gtest.h>

#include "engine/codeline/band/band_edges.h"
#include "engine/codeline/band/candidates.h"
#include "engine/codeline/band/cell_refinement.h"
#include "engine/codeline/band/cells.h"
#include "engine/codeline/cheque/code_line_cells.h"
#include "engine/codeline/mrz/line_cells.h"
#include "engine/core/bits.h"
#include "engine/text/network/network_registry.h"
#include "tests/engine/support/images.h"

namespace eqpx::codeline {
namespace {

// Pixels from one character's left edge to the next one's. A block is 20 pixels wide, which leaves
// a gap of 10.
constexpr int kPitch = 30;

// Both edges belong to the block: block(0) covers columns 60 to 79 and rows 20 to 49, and block(1)
// starts at column 90.
Rect block(int index) { return Rect{0, 20, 19, 49}.moved(60 + kPitch * index, 0); }

Image band_of(std::span<const Rect> blocks) {
  Image band = make_image({.width = 600, .height = 70, .bits = 1}, kWhite);
  for (const Rect& box : blocks) bitonal_fill_rect(band, box, false);
  return band;
}

TEST(BandEdges, FiveCharactersAreEnough) {
  const Vector<Rect> blocks = {block(0), block(1), block(2), block(3), block(4)};
  Vector<band_box_type> boxes;
  for (const Rect& box : blocks) boxes.push_back({box, 128});
  const Image band = band_of(blocks);
  // The line runs midway between rows 20 and 49.
  const BandLine line{.offset = 34.5};

  const std::optional<BandEdges> edges = band_fit_edges(band, boxes, line, 2);
  ASSERT_TRUE(edges);
  // The height is the distance between the edge rows, 49 - 20, and not the count of 30 rows.
  EXPECT_DOUBLE_EQ(edges->mean_height, 29);
  EXPECT_NEAR(edges->upper.c, 20, 1e-6);
  EXPECT_NEAR(edges->lower.c, 49, 1e-6);
  // One box fewer and there is no fit at all.
  EXPECT_FALSE(band_fit_edges(band, std::span(boxes).first(4), line, 2));
}

TEST(BandEdges, CurvesEndWhereTheyLeaveTheImage) {
  // The three numbers are the square, linear and constant terms of y over x. Here y = x - 10,
  // which reaches row 0 at x = 10 and the last row, 99, at x = 109.
  EXPECT_DOUBLE_EQ(edge_curve_start(200, 100, {0, 1, -10}).value().x, 10);
  EXPECT_DOUBLE_EQ(edge_curve_end(200, 100, {0, 1, -10}).value().x, 109);
  // This curve is above row 0 in value only between its roots at 20 and 180, and its peak of 64 at
  // x = 100 stays within the 100 rows.
  const tetragon_side_type bowl{-0.01, 2, -36};
  EXPECT_NEAR(edge_curve_start(200, 100, bowl).value().x, 20, 1e-6);
  EXPECT_NEAR(edge_curve_end(200, 100, bowl).value().x, 180, 1e-6);
  // Neither of these curves ever reaches row 0, so there is no point to return.
  EXPECT_FALSE(edge_curve_start(200, 100, {-0.01, 0, -5}));
  EXPECT_FALSE(edge_curve_end(200, 100, {0, 0, -5}));
}

TEST(Cells, RefinementCountsInkWhereTheWindowLeavesTheBand) {
  const Rect ink{0, 0, 17, 29};
  const Image band = band_of({{ink}});
  const CellRefinement refinement{.tenth = 3,
                                  .ink_threshold = 2,
                                  .columns = {-12, 30},
                                  .vertical_reach = 8,
                                  .left_reach = 16,
                                  .right_reach = 16};
  // The cell starts three columns before the band and ends four past the ink. Refinement must
  // shrink it to the ink without reading columns that do not exist.
  Cell cell{.box = {-3, 0, 21, 29}};
  refine_char_cell(band, refinement, cell);
  EXPECT_FALSE(cell.blank);
  EXPECT_EQ(cell.box, ink);

  // No part of this cell lies on the band, so there is no ink to count and it must come out blank.
  Cell outside{.box = {-30, -40, -10, -10}};
  refine_char_cell(band, refinement, outside);
  EXPECT_TRUE(outside.blank);
}

TEST(Cells, AWideCellKeepsACharactersWidthUnlessItsLeftStrokeIsTheHeavier) {
  // A block wider than eight tenths of the pitch: its left edge is put a character's width before
  // the right one, unless the ink just inside the left edge outweighs that inside the right one.
  const struct {
    int left_column_top;
    int right_column_top;
    int left;
  } cases[] = {{20, 20, 20}, {25, 20, 20}, {20, 25, 9}};
  // Columns 10 and 40 are the outer strokes: one that starts at row 20 has 30 black pixels and one
  // that starts at row 25 has 25. With equal strokes or a lighter left one, the left edge moves to
  // 20, which is 20 pixels before the right edge at 40. Only 30 against 25 in favor of the left
  // keeps the wide cell, with its edge at 9.
  for (const auto& test : cases) {
    Image band = band_of({{Rect{11, 20, 39, 49}}});
    bitonal_fill_rect(band, Rect{10, test.left_column_top, 10, 49}, false);
    bitonal_fill_rect(band, Rect{40, test.right_column_top, 40, 49}, false);
    const CellRefinement refinement{.tenth = 3,
                                    .ink_threshold = 2,
                                    .columns = {-12, 80},
                                    .vertical_reach = 8,
                                    .left_reach = 16,
                                    .right_reach = 16};
    Cell cell{.box = {10, 20, 40, 49}};
    refine_char_cell(band, refinement, cell);
    ASSERT_FALSE(cell.blank);
    EXPECT_EQ(cell.box.left, test.left) << test.left_column_top << " " << test.right_column_top;
  }
}

TEST(Cells, ATopThatDriftsALittleGoesBackToWhereTheCellWasPlaced) {
  // Lost rows above the ink: half a tenth of the pitch or less is kept, more is undone.
  const Rect ink{0, 20, 17, 49};
  const Image band = band_of({{ink}});
  const CellRefinement refinement{.tenth = 3,
                                  .ink_threshold = 2,
                                  .columns = {-12, 30},
                                  .vertical_reach = 8,
                                  .left_reach = 16,
                                  .right_reach = 16};
  // A tenth of the pitch is 3 pixels, so the limit is 1.5. Placed at 19, the top moves one row to
  // the ink at 20 and stays there; placed at 17, it would move three rows and goes back to 17.
  for (const auto& [placed_top, top] : {std::pair{19, 20}, std::pair{17, 17}}) {
    Cell cell{.box = {-3, placed_top, 21, 49}};
    refine_char_cell(band, refinement, cell);
    ASSERT_FALSE(cell.blank);
    EXPECT_EQ(cell.box.top, top) << placed_top;
    EXPECT_EQ(cell.box.bottom, ink.bottom) << placed_top;
  }
}

TEST(Cells, ThePitchSuppliesWhatTheComponentsMissed) {
  ASSERT_OK(load_char_networks());
  // Found as a component (#), ink that was not (+), and no ink.
  constexpr std::string_view kLine = "+###+##++### ##+";
  Vector<Rect> inked;
  // The rows are the top and bottom edges of the blocks, and only the components marked # are
  // added to the boxes.
  BandComponents found{.rows = {{.offset = 20}, {.offset = 49}}};
  for (int i = 0; i < count_of(kLine); ++i) {
    if (kLine[i] != ' ') inked.push_back(block(i));
    if (kLine[i] == '#') found.boxes.push_back(block(i));
  }
  // Ten components must grow into 16 cells. The first and last characters are missing from the
  // components, so the chain has to be extended at both ends as well as filled in between.
  const Vector<Cell> cells = split_mrz_line_cells(band_of(inked), found, kPitch, false);
  ASSERT_EQ(cells.size(), kLine.size());
  for (int i = 0; i < count_of(kLine); ++i) {
    EXPECT_EQ(cells[i].blank, kLine[i] == ' ') << i;
    EXPECT_NEAR(centre_pixel(cells[i].box).x, centre_pixel(block(i)).x, 1) << i;
  }
}

// Past the line a ground of narrow marks, closer than the pitch, pulls each end cell's right edge
// back; stepping on from there shortened every step until the chain overflowed and the whole line
// was lost.
TEST(Cells, MarksPastACodeLineLeaveItsEndStepsAtThePitch) {
  ASSERT_OK(load_char_networks());
  constexpr int kCharacters = 10;
  constexpr int kMarkSpacing = 8;
  Image band = make_image({.width = 1400, .height = 70, .bits = 1}, kWhite);
  BandComponents found{.rows = {{.offset = 20}, {.offset = 49}}};
  for (int i = 0; i < kCharacters; ++i) {
    bitonal_fill_rect(band, block(i), false);
    found.boxes.push_back(block(i));
  }
  // Marks three pixels wide, one every 8 pixels, run from just past the last character to the
  // band's right end. They are drawn but not reported as components.
  for (int x = block(kCharacters - 1).right + kMarkSpacing; x + 2 < band.width();
       x += kMarkSpacing) {
    bitonal_fill_rect(band, {x, 20, x + 2, 49}, false);
  }
  const Vector<Cell> cells = split_code_line_cells(band, found, kPitch);
  ASSERT_GT(cells.size(), kCharacters);
  // The real characters must keep their exact right edges. Each step beyond them may be off by one
  // mark's spacing, so it lies between 22 and 38 pixels and cannot shrink from cell to cell.
  for (int i = 0; i < kCharacters; ++i) EXPECT_EQ(cells[i].box.right, block(i).right) << i;
  for (int i = kCharacters; i < count_of(cells); ++i) {
    EXPECT_NEAR(cells[i].box.right - cells[i - 1].box.right, kPitch, kMarkSpacing) << i;
  }
}

TEST(BandResolution, AMadeUpResolutionGivesWayToTheDocumentsSize) {
  // 201 dpi is what fits the image to a letter page, 380 what fits it to 6 x 4.5 inches.
  const struct {
    // The cases lie on both sides of the limit: 400 is kept and 401 is replaced. 201 is replaced
    // although it lies between values such as 149 and 300, because it matches the letter page fit.
    int dpi;
    int settled;
  } cases[] = {{300, 300}, {400, 400}, {401, 380}, {600, 380}, {201, 380}, {149, 380}};
  const Image image = make_image({.width = 2400, .height = 1800});
  for (const auto& test : cases) {
    // A new view for each case, so the resolution set for one does not carry over to the next.
    ImageView view = image;
    view.set_dpi(test.dpi, test.dpi);
    settle_resolution(view, 60, 45);
    EXPECT_EQ(view.x_dpi(), test.settled) << test.dpi;
    EXPECT_EQ(view.y_dpi(), test.settled) << test.dpi;
  }
}

TEST(Cells, AFullChainHandsItsLastComponentOn) {
  Vector<Component> components;
  // Positions rise by exactly one pitch of 10, so nothing but the limit of 80 cells can break the
  // chain.
  for (int i = 0; i < 85; ++i) components.push_back({block(i), 10 * i});
  const Vector<Chain> chains =
      link_chains(components, {{.offset = 20}, {.offset = 49}},
                  {.pitch = {.offset = 10}, .max_steps = 1, .max_cells = 80});
  ASSERT_EQ(chains.size(), 2);
  EXPECT_EQ(chains[0].size(), 80);
  // Position 790 belongs to component 79, which also ends the first chain. The second holds
  // components 79 to 84, so the two chains share one and have 86 cells between them.
  EXPECT_EQ(chains[1].front().position, 790);
  EXPECT_EQ(chains[1].size(), 6);
}

}  // namespace
}  // namespace eqpx::codeline
