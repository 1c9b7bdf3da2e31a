// Video mode: one detector per frame, in a cycle. Each detector keeps a history of its scores,
// and once the first cycle is over the frames of a cycle are shared out by those scores, with at
// least the configured minimum share for each.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "vel/xqpx/detection/MultiDetector/multi_processor.h"

namespace tavex::vel::xqpx::detection::detail {

// Not a frame: 2^32 - 1, also in 64-bit fields.
inline constexpr uint64_t kNoFrame = 4294967295u;

// The latest scores of one detector, in a ring.
class DetectionHistory {
 public:
  // A size below 1 counts as 1.
  explicit DetectionHistory(int size);

  void add(uint64_t frame, float score);
  // The mean of the `count` latest scores; fewer slots than that are visited more than once. 0
  // when nothing was added.
  float getScore(int count) const;

 private:
  std::vector<std::pair<uint64_t, float>> m_slots;
  uint64_t m_newest = kNoFrame;
};

class MultiVideoProcessor : public MultiProcessor {
 public:
  // Before the first cycle: the current detector and the frames it has used in this cycle.
  static constexpr std::pair<uint64_t, uint64_t> NULL_CYCLE = {kNoFrame, kNoFrame};

  void reset(const MultiDetectorDetailConfig& config) override;
  void process(const MultiDetectorDetailConfig& config, const Detectors& detectors,
               const QpxImage& image) override;
  QpxImage getProcessedImage() const override { return QpxImage(); }
  const Document& getDocument() const override { return m_document; }

  // The frames of each detector in a cycle.
  const std::vector<int>& plan() const { return m_framesPerDetector; }
  // The detector that the latest frame went to.
  uint64_t currentDetector() const { return m_cycle.first; }

  // The plan for these mean scores: each detector's share, raised to the minimum where it falls
  // below and taken evenly from the larger shares, scaled so that the smallest gets the minimum
  // frames. Raises when no such plan exists.
  static std::vector<int> estimateCycles(const MultiDetectorDetailConfig& config,
                                         const std::vector<float>& scores, std::vector<int> plan);

 private:
  void nextCycleStep();

  Document m_document;
  std::vector<int> m_framesPerDetector;
  std::pair<uint64_t, uint64_t> m_cycle = NULL_CYCLE;
  uint64_t m_frame = kNoFrame;
  uint64_t m_initialCycleLength = 0;
  std::vector<DetectionHistory> m_histories;
};

}  // namespace tavex::vel::xqpx::detection::detail
