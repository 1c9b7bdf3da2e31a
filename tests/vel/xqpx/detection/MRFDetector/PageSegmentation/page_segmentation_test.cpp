#include "vel/xqpx/detection/MRFDetector/PageSegmentation/page_segmentation.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/vel/xqpx/detection/MRFDetector/card_scene.h"

namespace tavex::vel::xqpx::detection {
namespace {

TEST(PageSegmentation, FindsATurnedCardOnACluttedDesk) {
  const testing::CardScene scene = testing::cardOnDesk();
  PageSegmentation segmentation;
  const auto start = std::chrono::steady_clock::now();
  segmentation.process(scene.image);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  std::cout << "ms " << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << "\n";
  for (auto c : segmentation.getCorners()) std::cout << c << " ";
  std::cout << "\n";
  for (auto c : scene.corners) std::cout << c << " ";
  std::cout << "\n";
  for (auto c : segmentation.getConfidences()) std::cout << c << " ";
  std::cout << "\n";
  EXPECT_LT(testing::largestCornerError(segmentation.getCorners(), scene.corners), 10);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection
