#include "vel/feature_extraction/rel_feature_extractor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>

#include "vel/feature_extraction/xml_node_checks.h"

namespace {

using tavex::vel::document::Document;
using tavex::vel::document::Rectangle;
using tavex::vel::feature_extraction::FeatureVector;
using tavex::vel::feature_extraction::RELFeatureExtractor;

std::map<std::uint64_t, float> entries(const FeatureVector& vector) {
  return {vector.data().begin(), vector.data().end()};
}

Document page(std::vector<Rectangle> words, int size = 1000) {
  Document document;
  document.addPage(0, size, size);
  for (const auto& word : words) document.addElement(0, word, L"w");
  return document;
}

// The value of the cell where the neighbour's centre falls, as seen from an element at 500, 500.
float weightOf(const FeatureVector& vector, const Rectangle& neighbour) {
  const auto [x, y] = neighbour.center();
  return entries(vector).at(80 * ((y + 500) / 25) + (x + 500) / 25 + 9);
}

TEST(RELFeatures, PositionCells) {
  RELFeatureExtractor extractor;
  const struct {
    Rectangle rectangle;
    std::uint64_t cell;
  } cases[] = {{{999, 0, 1000, 5}, 2}, {{100, 400, 120, 410}, 3}, {{0, 0, 1, 1}, 0}};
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
  EXPECT_EQ(entries(vectors[0]),
            (std::map<std::uint64_t, float>{{4, 1}, {3168, 1}, {3169, 1}, {3248, 1}, {3249, 1}}));
}

TEST(RELFeatures, NeighboursWeighByDistanceAndHeight) {
  const Rectangle centre(495, 495, 505, 505), half(995, 495, 1005, 505),
      far(1295, 1095, 1305, 1105);
  std::vector<FeatureVector> direct(1, FeatureVector(6409));
  RELFeatureExtractor extractor;
  extractor.loadFeatureVector(direct, 0, centre, {half, far}, 6409);
  EXPECT_FLOAT_EQ(weightOf(direct[0], half), 0.5f);
  EXPECT_EQ(weightOf(direct[0], far), 0.0f);  // stored, though 0

  extractor.setMaxFieldHeight(20);
  const RELFeatureExtractor copy(extractor);
  const struct {
    int height;
    float weight;
  } heights[] = {{30, 0.5f}, {35, 0.25f}, {41, 0.0f}};
  for (const auto& h : heights) {
    const Rectangle tall(995, 500 - h.height / 2, 1005, 500 - h.height / 2 + h.height);
    std::vector<FeatureVector> vectors(1, FeatureVector(6409));
    copy.loadFeatureVector(vectors, 0, centre, {tall}, 6409);
    EXPECT_FLOAT_EQ(weightOf(vectors[0], tall), h.weight) << h.height;
  }
}

TEST(RELFeatures, TheLastNeighbourWinsACell) {
  const Rectangle centre(495, 495, 505, 505), near(600, 495, 610, 505), farther(598, 490, 612, 510);
  std::vector<FeatureVector> vectors(1, FeatureVector(6409));
  RELFeatureExtractor().loadFeatureVector(vectors, 0, centre, {near, farther}, 6409);
  EXPECT_LT(weightOf(vectors[0], near), 1.0f - 104.0f / 1000.0f);
}

TEST(RELFeatures, FieldsFollowTheElementsAndSeeOnlyThem) {
  Document document = page({});
  document.addField(0, Rectangle(100, 100, 200, 200), L"Name", L"x", 1.0f);
  document.addField(0, Rectangle(100, 100, 200, 200), L"Other", L"x", 1.0f);
  EXPECT_TRUE(RELFeatureExtractor().extract(document).empty());
  const auto vectors = RELFeatureExtractor().extract(document, {L"Name"});
  ASSERT_EQ(vectors.size(), 1u);
  EXPECT_EQ(entries(vectors[0]), (std::map<std::uint64_t, float>{{0, 1.0f}}));
}

TEST(RELFeatures, FarOutsideThePageStaysInsideTheVector) {
  Document document = page({{10, 10000000, 20, 10000010}, {10, 10, 20, 20}, {900, 5, 990, 50}});
  document.addField(0, Rectangle(-5000000, -700, 10, 20), L"Name", L"x", 1.0f);
  const auto start = std::chrono::steady_clock::now();
  const auto vectors = RELFeatureExtractor().extract(document, {L"Name"});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::milliseconds(1));
  for (const auto& vector : vectors) {
    for (const auto& [index, value] : vector.data()) EXPECT_LT(index, 6409u);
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
  EXPECT_EQ(message([] { checkNodeName(nullptr, "Model"); }),
            "[06001] Expected node 'Model', but no node was available.");
  EXPECT_EQ(message([] { getSingleAttributeValue(nullptr, "name"); }),
            "[06006] XML for model wrong");
}

}  // namespace
