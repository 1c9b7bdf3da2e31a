/*
 * Draws a card photograph whose true corners are known exactly, and measures how far found corners
 * lie from them. The rendered card's corners are turned about the middle of the frame, the card is
 * photographed onto those points, and clutter and an optional covering strip are painted on top.
 * The returned corners come from the computed geometry, so covering an edge does not change them.
 */
#include "tests/vel/xqpx/detection/MRFDetector/card_scene.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "tests/support/documents.h"
#include "tests/support/scenes.h"

namespace tavex::vel::xqpx::detection::testing {

CardScene cardOnDesk(const CardSceneOptions& options) {
  const cv::Mat card = test_support::render_card(options.dpi);
  const cv::Point2f centre(options.size.width * 0.5f, options.size.height * 0.5f);
  const double radians = options.degrees * CV_PI / 180;
  // Maps a card pixel to the scene by turning it about the card's middle. With y pointing down, a
  // positive angle turns clockwise on screen: at 90 degrees an offset of (10, 0) becomes (0, 10).
  const auto turned = [&](float x, float y) {
    const float dx = x - card.cols * 0.5f;
    const float dy = y - card.rows * 0.5f;
    return centre +
           cv::Point2f(static_cast<float>(dx * std::cos(radians) - dy * std::sin(radians)),
                       static_cast<float>(dx * std::sin(radians) + dy * std::cos(radians)));
  };
  const float right = static_cast<float>(card.cols - 1);
  const float bottom = static_cast<float>(card.rows - 1);
  const test_support::Corners corners = {turned(0, 0), turned(right, 0), turned(0, bottom),
                                         turned(right, bottom)};
  test_support::Scene scene = test_support::photograph(card, options.size, corners);
  // A reference, so the drawing below lands in the scene itself. The clutter's coordinates are
  // fixed for the default 2000 x 1500 frame and do not follow options.size.
  cv::Mat& image = scene.image;
  // Clutter on the desk: a pen, a coin, a receipt's corner, away from the card.
  cv::line(image, {120, 1350}, {560, 1290}, cv::Scalar(30, 40, 160), 14, cv::LINE_AA);
  cv::circle(image, {1780, 1280}, 70, cv::Scalar(90, 150, 170), cv::FILLED, cv::LINE_AA);
  cv::fillConvexPoly(image, std::vector<cv::Point>{{1650, 0}, {1999, 0}, {1999, 180}, {1700, 140}},
                     cv::Scalar(170, 170, 165), cv::LINE_AA);
  if (options.coverHalfTopEdge) {
    const cv::Point2f along = corners[1] - corners[0];
    // For an edge running right, (1, 0), this is (0, 1), which points down into the card. The
    // strip thus reaches 40 pixels outside the edge and 25 inside.
    const cv::Point2f normal(-along.y / static_cast<float>(cv::norm(along)),
                             along.x / static_cast<float>(cv::norm(along)));
    const cv::Point2f start = corners[0] - along * 0.05f;
    const cv::Point2f end = corners[0] + along * 0.5f;
    const std::vector<cv::Point> strip = {start - normal * 40, end - normal * 40, end + normal * 25,
                                          start + normal * 25};
    cv::fillConvexPoly(image, strip, cv::Scalar(60, 60, 60), cv::LINE_AA);
  }
  // The scene lists its corners row by row, so the last two are swapped to run clockwise.
  return {image, {corners[0], corners[1], corners[3], corners[2]}};
}

double largestCornerError(const std::vector<cv::Point2f>& found,
                          const std::vector<cv::Point2f>& truth) {
  // Infinity fails any upper bound in a test and keeps the loop from indexing past the shorter
  // list.
  if (found.size() != truth.size()) return INFINITY;
  double largest = 0;
  for (size_t i = 0; i < found.size(); ++i)
    largest = std::max(largest, cv::norm(found[i] - truth[i]));
  return largest;
}

}  // namespace tavex::vel::xqpx::detection::testing
