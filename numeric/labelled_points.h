// Turns coordinate arrays into the labelled points that the robust fits work on.
#pragma once

#include <numeric>
#include <span>
#include <vector>

#include "numeric/robust_fit.h"
#include "numeric/tetragon.h"

namespace numeric {

template <typename Number>
std::vector<edge_point> points_of_first_class(std::span<const Number> x,
                                              std::span<const Number> y) {
  std::vector<edge_point> points(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    points[i] = {static_cast<double>(x[i]), static_cast<double>(y[i]), kFirstFitClass};
  }
  return points;
}

template <typename Number>
double mean_of(std::span<const Number> values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

}  // namespace numeric
