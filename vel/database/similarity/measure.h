// The set-similarity measures, each as the bounds that it puts on a search by n-grams.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavex::vel::database::similarity::measure {

// `query` and `stored` count the n-grams of the two strings; `alpha` is the threshold, in (0, 1].
// The bounds are not rounded and may be infinite.
struct Measure {
  bool uses_threshold;
  double (*smallest_count)(double query, double alpha);
  double (*largest_count)(double query, double alpha);
  double (*needed_matches)(double query, double stored, double alpha);
};

inline constexpr Measure exact = {
    false,
    [](double query, double) { return query; },
    [](double query, double) { return query; },
    [](double query, double, double) { return query; },
};

inline constexpr Measure dice = {
    true,
    [](double query, double alpha) { return (query * alpha) / (2 - alpha); },
    [](double query, double alpha) { return ((2 - alpha) * query) / alpha; },
    [](double query, double stored, double alpha) { return (query + stored) * (0.5 * alpha); },
};

inline constexpr Measure cosine = {
    true,
    [](double query, double alpha) { return (alpha * alpha) * query; },
    [](double query, double alpha) { return query / (alpha * alpha); },
    [](double query, double stored, double alpha) { return std::sqrt(stored * query) * alpha; },
};

inline constexpr Measure jaccard = {
    true,
    [](double query, double alpha) { return query * alpha; },
    [](double query, double alpha) { return query / alpha; },
    [](double query, double stored, double alpha) {
      return ((query + stored) * alpha) / (1 + alpha);
    },
};

inline constexpr Measure overlap = {
    true,
    [](double, double) { return 1.0; },
    [](double, double) { return std::numeric_limits<double>::infinity(); },
    [](double query, double stored, double alpha) { return std::min(query, stored) * alpha; },
};

// A measure's code is its position here.
inline constexpr Measure kByCode[] = {exact, dice, cosine, jaccard, overlap};

}  // namespace tavex::vel::database::similarity::measure
