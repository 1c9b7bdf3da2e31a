// Writes two photographs of a card turned on a cluttered desk into a folder, one with a strip of
// desk over half of the card's top edge, and the card's true corners to "corners.txt".

#include <fstream>

#include <opencv2/imgcodecs.hpp>

#include "tests/vel/xqpx/detection/MRFDetector/card_scene.h"

int main(int argc, char** argv) {
  using namespace tavex::vel::xqpx::detection::testing;
  if (argc != 2) return 1;
  const std::string folder = argv[1];
  const CardScene card = cardOnDesk();
  const CardScene covered = cardOnDesk({.coverHalfTopEdge = true});
  if (!cv::imwrite(folder + "/card.png", card.image) ||
      !cv::imwrite(folder + "/covered.png", covered.image)) {
    return 1;
  }
  std::ofstream corners(folder + "/corners.txt");
  for (const cv::Point2f& corner : card.corners) corners << corner.x << ' ' << corner.y << '\n';
  return corners.flush() ? 0 : 1;
}
