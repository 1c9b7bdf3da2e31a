// The edge finder's debugging aids: its maps and the annotated frame, written as pictures.

#include <opencv2/imgproc.hpp>

#include "vel/xqpx/core/image_files.h"
#include "vel/xqpx/detection/MrzDetector/mrz_edge_finder.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

// Through the image engine, which writes the library's files.
void writePicture(const std::string& path, const cv::Mat& picture) {
  // The picture goes into the image's own matrix, since saveToFile takes a QpxImage and not a
  // cv::Mat.
  QpxImage image;
  image.detail().mat = picture;
  saveToFile(image, path);
}

}  // namespace

// Brings any picture to the frame's size, so that coordinates in frame pixels also fit the target.
// A picture that already has several channels keeps them; only a single-channel one is widened to
// colour.
void MrzEdgeFinder::setModifiedFrame(cv::Mat& target, const cv::Mat& image) const {
  cv::resize(image, target, frame.size(), 0, 0, cv::INTER_LINEAR);
  if (target.channels() != 1) return;
  cv::cvtColor(target, target, frame.type() == CV_8UC3 ? cv::COLOR_GRAY2BGR : cv::COLOR_GRAY2BGRA);
}

// Draws straight into frame, which shares its pixels with the picture given to analyze, so the
// marks appear in the caller's image too. A search on the same picture afterwards would sample the
// drawn lines as contrast.
void MrzEdgeFinder::writeDebugImages() {
  // File names are appended with no separator between, so the folder has to end with one.
  const std::string folder = DOCSIGHT_DEBUG_FOLDER;
  const std::pair<const char*, const cv::Mat*> maps[] = {{"mrz_edges_left.png", &leftEdges},
                                                         {"mrz_edges_right.png", &rightEdges},
                                                         {"mrz_edges_bottom.png", &bottomEdges},
                                                         {"mrz_edges_top.png", &topEdges}};
  for (const auto& [name, map] : maps) {
    // The maps are allocated late in analyze; after an early return on a fresh finder they are
    // still empty and are skipped.
    if (!map->empty()) writePicture(folder + name, *map);
  }
  // These bands are in working coordinates, which adornTetragonSides multiplies by scale. The side
  // bands show their lower ends as moved onto the bottom line, if one was found.
  for (const Region* region : {&workingBottom, &workingTop, &workingLeft, &workingRight}) {
    adornTetragonSides(frame, *region, cv::Scalar(255, 0, 0), 2);
  }
  for (const DirectedLine& line : mrzLines) {
    const auto [from, to] = line.getEndPoints();
    cv::line(frame, from, to, cv::Scalar(0, 255, 0), 2, cv::LINE_8);
  }
  // The outline is already in frame coordinates, so adornTetragon applies no scale.
  adornTetragon(frame, document, cv::Scalar(0, 0, 255), 2);
  writePicture(folder + "mrz_edges_frame.png", frame);
}

void MrzEdgeFinder::adornTetragonSides(cv::Mat& image, const Region& region, cv::Scalar colour,
                                       int thickness) const {
  const cv::Point2d corners[] = {region.tl(), region.tr(), region.br(), region.bl()};
  for (int i = 0; i < 4; ++i) {
    // Scaling comes before rounding to keep the fraction: with scale 3, x = 10.4 becomes 31.2 and
    // is drawn at 31, not at 30. The index modulo 4 joins the last corner to the first.
    const cv::Point2d a = corners[i] * scale, b = corners[(i + 1) % 4] * scale;
    cv::line(image, {cvRound(a.x), cvRound(a.y)}, {cvRound(b.x), cvRound(b.y)}, colour, thickness,
             cv::LINE_AA);
  }
}

void MrzEdgeFinder::adornTetragon(cv::Mat& image, const Region& tetragon, cv::Scalar colour,
                                  int thickness) const {
  adornLine(image, tetragon.tl(), tetragon.tr(), colour, thickness);
  adornLine(image, tetragon.tr(), tetragon.br(), colour, thickness);
  adornLine(image, tetragon.br(), tetragon.bl(), colour, thickness);
  adornLine(image, tetragon.bl(), tetragon.tl(), colour, thickness);
}

void MrzEdgeFinder::adornLine(cv::Mat& image, cv::Point2d from, cv::Point2d to, cv::Scalar,
                              int) const {
  const cv::Point a(cvRound(from.x), cvRound(from.y)), b(cvRound(to.x), cvRound(to.y));
  // Only colour images of three or four bytes a pixel are painted.
  if (a == b || (image.type() != CV_8UC3 && image.type() != CV_8UC4)) return;
  const DirectedLine line(a, b, image.size());
  for (const cv::Point& point : line.getPointsInSegment(4)) {
    // The element type given to at must match the pixel size, or the wrong bytes would be written.
    if (image.type() == CV_8UC3) {
      image.at<cv::Vec3b>(point) = {0, 0, 255};
    } else {
      image.at<cv::Vec4b>(point) = {0, 0, 255, 0};
    }
  }
}

}  // namespace tavex::vel::xqpx::detection::detail
