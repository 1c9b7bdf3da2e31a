// Quarter turns of an image and the geometry of four corners: their order, crossing lines and the
// upright crop of a quadrilateral. Points are image pixels, x to the right and y downwards.
#pragma once

#include <vector>

#include <opencv2/core/mat.hpp>

#include "vel/xqpx/core/qpx_image.h"

namespace tavex::vel::xqpx {

// Turns the source's picture into the target's matrix by 0, 90 (counter-clockwise on the screen),
// 180, 270 (clockwise) or 360 degrees; other angles raise. The target's resolution is left as it
// is.
void rotate(const QpxImage& source, QpxImage& target, int angleDegrees);

// Top left, top right, bottom right, bottom left: the first edge is the flatter of the two that
// meet at the topmost corner. Takes exactly four points.
void orderPoints(std::vector<cv::Point2f>& points);

// Where the line through a1 and a2 crosses the one through b1 and b2; false, with `crossing`
// untouched, for parallel lines.
bool lineIntersection(cv::Point2f a1, cv::Point2f a2, cv::Point2f b1, cv::Point2f b2,
                      cv::Point2f& crossing);

// The quadrilateral warped upright, its sides the means of opposite sides, each at least 100
// pixels; outside the image is black.
cv::Mat cropToRectangle(const cv::Mat& image, std::vector<cv::Point2f> corners);

}  // namespace tavex::vel::xqpx
