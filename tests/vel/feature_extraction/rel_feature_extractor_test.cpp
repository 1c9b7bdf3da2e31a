/*
 * Checks the sparse vectors that describe where an element lies and what surrounds it. A vector
 * has 6409 cells: 9 for a 3 by 3 grid of positions on the page, then 80 by 80 for a window centred
 * on the element, with cells of 25 units. Neighbours write runs of cells into that window,
 * weighted by distance and height. The later tests push coordinates far beyond the page, where the
 * walk over rows has to stay short and inside the vector.
 */
#include "vel/feature_extraction/rel_feature_extractor.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <stdexcept>
#include <string>

#include "vel/feature_extraction/window_cells.h"
#include "vel/feature_extraction/xml_node_checks.h"

namespace {

using tavex::vel::document::Document;
using tavex::vel::document::Rectangle;
using tavex::vel::feature_extraction::FeatureVector;
using tavex::vel::feature_extraction::RELFeatureExtractor;

// A map makes the comparison independent of storage order. Cells stored with the value 0 stay in
// it, so they differ from cells that were not written.
std::map<std::uint64_t, float> entries(const FeatureVector& vector) {
  return {vector.data().begin(), vector.data().end()};
}

// At the default size of 1000, pixels and normalised units are the same, so expected cells can be
// worked out from the pixel values.
Document page(std::vector<Rectangle> words, int size = 1000) {
  Document document;
  document.addPage(0, size, size);
  for (const auto& word : words) document.addElement(0, word, L"w");
  return document;
}

// The value of the cell where the neighbour's centre falls, as seen from an element at 500, 500.
float weightOf(const FeatureVector& vector, const Rectangle& neighbour) {
  const auto [x, y] = neighbour.center();
  // The window starts 1000 units before the element's centre at 500, so a neighbour at x has the
  // offset x - 500 + 1000 = x + 500. Divided by 25 this gives the column, and likewise the row. A
  // cell that was not written makes at throw.
  return entries(vector).at(80 * ((y + 500) / 25) + (x + 500) / 25 + 9);
}

TEST(RELFeatures, PositionCells) {
  RELFeatureExtractor extractor;
  const struct {
    Rectangle rectangle;
    std::uint64_t cell;
  } cases[] = {{{999, 0, 1000, 5}, 2}, {{100, 400, 120, 410}, 3}, {{0, 0, 1, 1}, 0}};
  // The centre of the second rectangle is 110, 405, which falls in column 0 and row 1 of the 3 by
  // 3 grid, so cell 3. Without neighbours nothing is written to the window.
  for (const auto& c : cases) {
    std::vector<FeatureVector> vectors(1, FeatureVector(6409));
    extractor.loadFeatureVector(vectors, 0, c.rectangle, {}, 6409);
    EXPECT_EQ(entries(vectors[0]), (std::map<std::uint64_t, float>{{c.cell, 1.0f}}));
  }
}

TEST(RELFeatures, ALoneWordCoversTheWindowsMiddle) {
  const auto vectors = RELFeatureExtractor().extract(page({{490, 495, 510, 505}}));
  ASSERT_EQ(vectors.size(), 1u);
  EXPECT_EQ(vectors[0].size(), 6409u);
  // The word counts as its own neighbour at distance 0. Its edges lie at offsets 990 to 1010
  // across and 995 to 1005 down, so columns and rows 39 and 40 are covered; the first cell is 9 +
  // 80 * 39 + 39 = 3168. Cell 4 is the middle of the page grid.
  EXPECT_EQ(entries(vectors[0]),
            (std::map<std::uint64_t, float>{{4, 1}, {3168, 1}, {3169, 1}, {3248, 1}, {3249, 1}}));
}

TEST(RELFeatures, NeighboursWeighByDistanceAndHeight) {
  const Rectangle centre(495, 495, 505, 505), half(995, 495, 1005, 505),
      far(1295, 1095, 1305, 1105);
  std::vector<FeatureVector> direct(1, FeatureVector(6409));
  RELFeatureExtractor extractor;
  extractor.loadFeatureVector(direct, 0, centre, {half, far}, 6409);
  // The centres are 500 units apart, giving 1 - 500 / 1000. The far one is 800 across and 600
  // down, a distance of 1000, which brings the weight to 0.
  EXPECT_FLOAT_EQ(weightOf(direct[0], half), 0.5f);
  EXPECT_EQ(weightOf(direct[0], far), 0.0f);  // stored, though 0

  extractor.setMaxFieldHeight(20);
  // The copy has to carry the height limit along, since the weights below are computed by it.
  const RELFeatureExtractor copy(extractor);
  const struct {
    int height;
    float weight;
  } heights[] = {{30, 0.5f}, {35, 0.25f}, {41, 0.0f}};
  // Distance alone gives 0.5. With a limit of 20, a height of 30 leaves that unchanged, 35 halves
  // it and 41 removes it. The boxes are placed so that their centre stays at 500 despite odd
  // heights.
  for (const auto& h : heights) {
    const Rectangle tall(995, 500 - h.height / 2, 1005, 500 - h.height / 2 + h.height);
    std::vector<FeatureVector> vectors(1, FeatureVector(6409));
    copy.loadFeatureVector(vectors, 0, centre, {tall}, 6409);
    EXPECT_FLOAT_EQ(weightOf(vectors[0], tall), h.weight) << h.height;
  }
}

TEST(RELFeatures, TheLastNeighbourWinsACell) {
  // Both cover the cell of near's centre; near weighs 1 - 105 / 1000 and wide 1 - 150 / 1000.
  const Rectangle centre(495, 495, 505, 505), near(600, 495, 610, 505), wide(600, 495, 700, 505);
  const struct {
    std::vector<Rectangle> neighbours;
    float weight;
  } orders[] = {{{near, wide}, 0.85f}, {{wide, near}, 0.895f}};
  // Both orders are needed to show that a later neighbour overwrites the cell. Keeping the larger
  // weight would give 0.895 twice, and adding would give 1.745.
  for (const auto& order : orders) {
    std::vector<FeatureVector> vectors(1, FeatureVector(6409));
    RELFeatureExtractor().loadFeatureVector(vectors, 0, centre, order.neighbours, 6409);
    EXPECT_FLOAT_EQ(weightOf(vectors[0], near), order.weight);
  }
}

TEST(RELFeatures, FieldsFollowTheElementsAndSeeOnlyThem) {
  Document document = page({});
  document.addField(0, Rectangle(100, 100, 200, 200), L"Name", L"x", 1.0f);
  document.addField(0, Rectangle(100, 100, 200, 200), L"Other", L"x", 1.0f);
  // Fields get vectors only when their label is asked for. The page has no elements, so nothing is
  // returned here.
  EXPECT_TRUE(RELFeatureExtractor().extract(document).empty());
  const auto vectors = RELFeatureExtractor().extract(document, {L"Name"});
  ASSERT_EQ(vectors.size(), 1u);
  // The vector holds just the position cell. Neither the field itself nor the other field on the
  // same spot appears in the window.
  EXPECT_EQ(entries(vectors[0]), (std::map<std::uint64_t, float>{{0, 1.0f}}));
}

TEST(RELFeatures, FarOutsideThePageStaysInsideTheVector) {
  Document document = page({{10, 10000000, 20, 10000010}, {10, 10, 20, 20}, {900, 5, 990, 50}});
  document.addField(0, Rectangle(-5000000, -700, 10, 20), L"Name", L"x", 1.0f);
  const auto vectors = RELFeatureExtractor().extract(document, {L"Name"});
  for (const auto& vector : vectors) {
    // An index at or above 6409 would lie outside the vector, so the bound is checked for each
    // stored cell instead of exact values.
    for (const auto& [index, value] : vector.data()) EXPECT_LT(index, 6409u);
  }
}

// Takes the runs of cells that the walk hands over; a walk that runs away fails at once.
struct CountedCells {
  static constexpr std::size_t kRunaway = 1000;
  std::uint64_t size() const { return 6409; }
  bool writeRun(std::uint64_t start, std::uint64_t span, float) {
    if (starts.size() == kRunaway) throw std::runtime_error("the walk runs away");
    // The column range has one column in these cases, and the span counts the cells after the
    // first, so it is 0.
    EXPECT_EQ(span, 0u);
    starts.push_back(start);
    return false;
  }
  std::vector<std::uint64_t> starts;
};

TEST(RELFeatures, TheWalkVisitsOnlyRowsThatReachTheVector) {
  using tavex::vel::feature_extraction::window_cells::writeCells;
  // Row numbers are unsigned, so a loop that runs while row <= rowTo would not end at this value,
  // and 80 * row can wrap around to a small index. The cases cover both.
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
  constexpr std::uint64_t kWrappingRow = (kLargest - 15) / 80;  // (2^64 - 16) / 80
  const struct {
    std::uint64_t rowFrom, rowTo, column;
    std::vector<std::uint64_t> starts;  // the first and the last
    std::size_t runs;
  } cases[] = {
      // A word ten million units tall: rows 39 to 79 only.
      {39, 400039, 44, {80 * 39 + 9 + 44, 80 * 79 + 9 + 44}, 41},
      // A range up to the largest value ends: rows 0 to 79, then the one row whose index
      // 80 x row + 49 wraps around to 33 (2^64 leaves 16 over 80).
      {0, kLargest, 40, {9 + 40, 33}, 81},
      // A range that ends on that row still reaches it.
      {80, kWrappingRow, 40, {33, 33}, 1},
      // 80 x row + 49 wraps to 49 - 80 k for row 2^64 - k: no index below the size.
      {kLargest - 40000000, kLargest, 40, {}, 0},
  };
  for (const auto& c : cases) {
    CountedCells cells;
    writeCells(cells, c.rowFrom, c.rowTo, c.column, c.column, 1.0f);
    EXPECT_EQ(cells.starts.size(), c.runs) << c.rowFrom;
    // The case without runs has no first or last entry to compare, and reading them from an empty
    // vector is undefined.
    if (!cells.starts.empty()) {
      EXPECT_EQ((std::vector{cells.starts.front(), cells.starts.back()}), c.starts) << c.rowFrom;
    }
  }
}

TEST(RELFeatures, NodeChecksSpeakTheirOwnCodes) {
  using tavex::vel::feature_extraction::checkNodeName;
  using tavex::vel::feature_extraction::getSingleAttributeValue;
  const auto message = [](auto call) {
    try {
      call();
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  // The text matches the one the document reader uses for a missing node, but the code starts with
  // 06 instead of 05, which tells the two readers apart.
  EXPECT_EQ(message([] { checkNodeName(nullptr, "Model"); }),
            "[06001] Expected node 'Model', but no node was available.");
  EXPECT_EQ(message([] { getSingleAttributeValue(nullptr, "name"); }),
            "[06006] XML for model wrong");
}

}  // namespace
