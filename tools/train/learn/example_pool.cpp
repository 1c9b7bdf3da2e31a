/*
 * Keeps a pool of rendered examples and draws random batches from it. The constructor fills the
 * first part; each deal adds fresh examples, then picks from the whole pool and varies copies of
 * the picks, so the stored examples stay as rendered. The course is held by reference and must
 * outlive the pool.
 */
#include "tools/train/learn/example_pool.h"

namespace train {
namespace {

constexpr size_t kFirstExamples = 10'000;
constexpr size_t kCapacity = 250'000;
constexpr int kFreshPerBatch = 36;

eqpx::CharGrid turn_grid(const eqpx::CharGrid& grid, int quarter_turns) {
  if (quarter_turns == 0) return grid;
  eqpx::CharGrid turned;
  cv::Mat destination(eqpx::kGridSide, eqpx::kGridSide, CV_8U, turned.data());
  // OpenCV numbers its rotations from 0 for a clockwise quarter turn, hence the minus one. The
  // destination already has the right size and type, so the result lands in `turned`.
  cv::rotate(cv::Mat(grid).reshape(1, eqpx::kGridSide), destination, quarter_turns - 1);
  return turned;
}

}  // namespace

ExamplePool::ExamplePool(const Course& course, const FontLibrary& fonts)
    : course_(course), studio_{fonts, Random(course.random_name())} {
  examples_.reserve(kCapacity);
  while (examples_.size() < kFirstExamples) examples_.push_back(course.make_example(studio_));
}

Example ExamplePool::vary(Example example) {
  const eqpx::Averaging& averaging = course_.averaging;
  Random& random = studio_.random;
  if (averaging.mode == eqpx::Averaging::kShifted) {
    example.grid = eqpx::shift_char_grid(random.below(averaging.passes), example.grid);
    return example;
  }
  const int turns = random.below(4);
  example.grid = turn_grid(example.grid, turns);
  if (averaging.rotate_outputs && example.label != 0) {
    // The label follows the turn round the alphabet's first four entries: index 3 after two turns
    // becomes 1.
    example.label = course_.alphabet[(course_.alphabet.find(example.label) + turns) % 4];
  }
  return example;
}

Batch ExamplePool::deal() {
  for (int i = 0; i < kFreshPerBatch; ++i) {
    // Grows until full, then overwrites in a ring, starting with the oldest.
    Example& place =
        examples_.size() < kCapacity ? examples_.emplace_back() : examples_[oldest_++ % kCapacity];
    place = course_.make_example(studio_);
  }
  Batch batch;
  batch.grids.reserve(kBatchSize);
  Matrix targets(course_.alphabet.size(), kBatchSize);
  for (int i = 0; i < kBatchSize; ++i) {
    const Example example = vary(studio_.random.pick(examples_));
    batch.grids.push_back(example.grid);
    // Columns are contiguous in memory, so each example fills one directly; the transpose below
    // makes them rows.
    course_.write_targets(example, {targets.col(i).data(), course_.alphabet.size()});
  }
  batch.targets = targets.transpose();
  return batch;
}

}  // namespace train
