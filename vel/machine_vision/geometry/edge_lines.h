// Fits straight sides to edge points, and measures how points support a side.
//
// A fit works in layers (see numeric/robust_fit.h): what one layer rejects is the next one's to
// fit. Unlike the engine's fits, these take the layer that keeps most points, and do not refit it.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "numeric/line_fit.h"
#include "vel/machine_vision/geometry/edge_points.h"

namespace tavex::vel::machine_vision {

using numeric::Intercept;
using numeric::LineFit;
using numeric::single_edge_param;

// Holds the points strictly between its limits.
struct offsets_type {
  int x_min = 0;
  int x_max = 0;
  int y_min = 0;
  int y_max = 0;
};

struct EdgeCoordinates {
  std::vector<int> x;
  std::vector<int> y;
};

// Of the points in use that lie inside the box.
EdgeCoordinates set_edges_for_lms(const offsets_type& box, std::span<const edge_point> points);

int count_single_edge_support(int label, std::span<const edge_point> points);

struct LayerLine {
  int label = 0;
  linear_side_type line{};  // y over x.
};

// The best of the layers that keep 30 percent of all points, and more than `min_points`.
std::optional<LayerLine> find_single_edge(std::span<edge_point> points, int min_points,
                                          double tolerance, Intercept intercept = Intercept::kFree);

// The same for at least 5 pairs of coordinates.
LineFit find_line_gradient(std::span<const int> x, std::span<const int> y, int min_points,
                           double tolerance, Intercept intercept = Intercept::kFree);

// The line of one side through its points inside the box: x over y for the left and right sides.
std::optional<linear_side_type> check_side_linear(Side side, const offsets_type& box,
                                                  double tolerance,
                                                  std::span<const edge_point> points,
                                                  Intercept intercept = Intercept::kFree);

// The point of a layer that lies farthest beyond `tolerance` from a line of y over x.
std::optional<numeric::WorstPoint> test_edge_param(int label, std::span<const edge_point> points,
                                                   linear_side_type line, double tolerance);

// The stretch along a side that its smooth points within `tolerance` cover; inverted without any.
numeric::Interval check_support(Side side, std::span<const edge_point> points,
                                const tetragon_side_type& equation, double tolerance);

// Puts the sides that were not accepted on the border of a width x height image.
void reset_eq_of_rejected_sides(int width, int height, const PerSide<bool>& accepted,
                                tetragon_sides_type& sides);

}  // namespace tavex::vel::machine_vision
