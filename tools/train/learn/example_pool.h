// Deals batches from a pool of examples that is renewed as it goes: rendering an example costs as
// much as learning from a dozen, so each is shown about that often.
#pragma once

#include "tools/train/courses/course.h"
#include "tools/train/learn/optimiser.h"

namespace train {

inline constexpr int kBatchSize = 512;

struct Batch {
  std::vector<eqpx::CharGrid> grids;
  Matrix targets;  // A row per grid.
};

class ExamplePool {
 public:
  ExamplePool(const Course& course, const FontLibrary& fonts);

  // The grids are shifted or turned as the course's callers will.
  Batch deal();

 private:
  Example vary(Example example);

  const Course& course_;
  Studio studio_;
  std::vector<Example> examples_;
  size_t oldest_ = 0;
};

}  // namespace train
