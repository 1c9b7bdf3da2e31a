// The small values of the frame-edge detector: one straight edge in normal form, the four edges
// and side boxes of a frame, and the pixel planes searched in each box.
//
// Lines are x·cos θ + y·sin θ = ρ, with x the column and y the row, in pixels of the plane or
// image they were found in. Horizontal edges have θ near π/2, vertical ones θ near π (ρ < 0).
#pragma once

#include <array>

#include <opencv2/core/mat.hpp>

namespace tavex::vel::xqpx::detection::detail::far {

class Edge {
 public:
  enum Orientation : int { HORIZONTAL = 1, VERTICAL = 2 };

  virtual ~Edge() = default;

  float confidence() const { return found ? 1.0f : 0.0f; }

  bool found = false;
  float rho = 0;    // pixels
  float theta = 0;  // radians
};

// The four sides, in the order the detector keeps its boxes and edges.
enum Side : int { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
inline constexpr int kSideCount = 4;

inline Edge::Orientation orientationOf(Side side) {
  return side == kTop || side == kBottom ? Edge::HORIZONTAL : Edge::VERTICAL;
}

class Edges {
 public:
  virtual ~Edges() = default;
  bool areAllEdgesFound() const { return top.found && bottom.found && left.found && right.found; }

  Edge& operator[](Side side) {
    return side == kTop ? top : side == kBottom ? bottom : side == kLeft ? left : right;
  }
  const Edge& operator[](Side side) const { return const_cast<Edges&>(*this)[side]; }

  Edge top, bottom, left, right;
};

class Boxes {
 public:
  virtual ~Boxes() = default;
  bool isValid() const {
    for (const cv::Rect& box : {top, bottom, left, right}) {
      if (box.width <= 0 || box.height <= 0) return false;
    }
    return true;
  }

  cv::Rect& operator[](Side side) {
    return side == kTop ? top : side == kBottom ? bottom : side == kLeft ? left : right;
  }
  const cv::Rect& operator[](Side side) const { return const_cast<Boxes&>(*this)[side]; }

  cv::Rect top, bottom, left, right;
};

class Samples {
 public:
  virtual ~Samples() = default;
  // 1 for a grey image, 3 (Y, Cr, Cb) for a colour one.
  int channelCount = 0;
  // [box][plane], boxes in Side order; each an 8-bit plane covering one box.
  std::array<std::array<cv::Mat, 3>, kSideCount> planes;
};

// The working set of one search: boxes and edges in the coordinates of the working image.
class EdgeDetectionBoxes {
 public:
  virtual ~EdgeDetectionBoxes() = default;
  Samples samples;
  Boxes boxes;
  Edges edges;
};

}  // namespace tavex::vel::xqpx::detection::detail::far
