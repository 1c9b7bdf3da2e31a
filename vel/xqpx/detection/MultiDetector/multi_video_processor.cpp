/*
 * Gives each video frame to a single detector and adapts how many consecutive frames each one
 * gets. reset() loads the initial plan and clears the histories; process() then advances the
 * cycle, runs the chosen detector and records its confidence. Once the initial cycle's frames are
 * done, estimateCycles() turns recent mean scores into a new plan after each further frame. Plan,
 * histories, configuration entries and detectors share one index, so their lengths must agree.
 */
#include "vel/xqpx/detection/MultiDetector/multi_video_processor.h"

#include <algorithm>
#include <cfloat>
#include <numeric>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

// The scores of the latest frames that set the plan.
constexpr int kScoredFrames = 3;

}  // namespace

// Unused slots carry kNoFrame, which is how getScore() knows where the history ends. At least one
// slot keeps the modulo in add() valid.
DetectionHistory::DetectionHistory(int size)
    : m_slots(static_cast<size_t>(std::max(size, 1)), {kNoFrame, FLT_MAX}) {}

void DetectionHistory::add(uint64_t frame, float score) {
  // The first score goes to slot 0; after the last slot the ring wraps and overwrites the oldest
  // entry.
  m_newest = m_newest == kNoFrame ? 0 : (m_newest + 1) % m_slots.size();
  m_slots[m_newest] = {frame, score};
}

// Walks backwards from the newest slot and divides by the slots visited, not by `count`. With only
// 0.6 and 0.8 stored in a ring of 50, a count of 3 stops at the unused slot and gives 0.7.
float DetectionHistory::getScore(int count) const {
  if (m_newest == kNoFrame || count <= 0) return 0;
  float sum = 0;
  int visited = 0;
  size_t slot = m_newest;
  while (visited < count && m_slots[slot].first != kNoFrame) {
    sum += m_slots[slot].second;
    ++visited;
    slot = slot == 0 ? m_slots.size() - 1 : slot - 1;
  }
  return visited == 0 ? 0 : sum / static_cast<float>(visited);
}

void MultiVideoProcessor::reset(const MultiDetectorDetailConfig& config) {
  m_document = Document();
  m_framesPerDetector.clear();
  m_initialCycleLength = 0;
  for (const auto& detector : config.detectorConfigurations) {
    m_framesPerDetector.push_back(detector.initialFrames);
    m_initialCycleLength += detector.initialFrames;
  }
  m_cycle = NULL_CYCLE;
  // With this marker the next process() takes the first-frame path, which resets once more and
  // starts at frame 0.
  m_frame = kNoFrame;
  m_histories.assign(config.detectorConfigurations.size(),
                     DetectionHistory(config.frameHistorySize));
}

// For the plan {2, 1} the steps are {0, 1}, {0, 2}, {1, 1} and then {0, 1} again. Moving on sets
// the count to 1 at once, so a detector planned for 0 frames still gets one per cycle.
void MultiVideoProcessor::nextCycleStep() {
  if (m_cycle == NULL_CYCLE) {
    m_cycle = {0, 1};
  } else if (m_cycle.second < static_cast<uint64_t>(m_framesPerDetector[m_cycle.first])) {
    ++m_cycle.second;
  } else {
    m_cycle = {(m_cycle.first + 1) % m_framesPerDetector.size(), 1};
  }
}

void MultiVideoProcessor::process(const MultiDetectorDetailConfig& config,
                                  const Detectors& detectors, const QpxImage& image) {
  if (detectors.size() != config.detectorConfigurations.size()) {
    XQPX_ERROR(core::kErrorInconsistent, "Detectors vs. config mismatch");
  }
  // The histories get their size in reset(), so with a non-empty detector list reset() must have
  // run before the first image, even though that image resets again.
  if (detectors.size() != m_histories.size()) {
    XQPX_ERROR(core::kErrorInconsistent, "Detectors vs. history mismatch");
  }
  if (m_frame == kNoFrame) {
    reset(config);
    m_frame = 0;
  } else {
    ++m_frame;
  }
  // Without detectors there is nothing to run, as in still mode.
  if (detectors.empty()) {
    m_document = Document();
    return;
  }
  nextCycleStep();
  Detector& detector = *detectors[m_cycle.first];
  detector.process(image);
  m_document = detector.getDocument();
  m_histories[m_cycle.first].add(m_frame, m_document.confidence);
  // m_frame counts from 0. Two detectors with 2 initial frames each make a cycle of 4, so the
  // first estimate comes at frame 3, after both have had their frames.
  if (m_frame + 1 >= m_initialCycleLength) {
    if (m_histories.size() != m_framesPerDetector.size()) {
      core::error(core::kErrorInconsistent, "Cycles vs. history mismatch", "estimateCycles",
                  __FILE__, __LINE__);
    }
    std::vector<float> scores;
    for (const DetectionHistory& history : m_histories) {
      scores.push_back(history.getScore(kScoredFrames));
    }
    m_framesPerDetector = estimateCycles(config, scores, std::move(m_framesPerDetector));
  }
}

// Take a minimum of 1 frame, a period of 10 and the scores 0.95 and 0.05. The minimum share is
// 0.1, so 0.05 is raised to 0.1 and the missing 0.05 comes off the other, leaving 0.9. Scaling by
// 1 / 0.1 gives 9 frames and 1.
std::vector<int> MultiVideoProcessor::estimateCycles(const MultiDetectorDetailConfig& config,
                                                     const std::vector<float>& scores,
                                                     std::vector<int> plan) {
  const float total = std::accumulate(scores.begin(), scores.end(), 0.f);
  // Without a positive total there are no shares to form, so the current plan stays.
  if (total <= 0) return plan;
  std::vector<std::pair<float, size_t>> shares;
  for (size_t i = 0; i < scores.size(); ++i) shares.emplace_back(scores[i] / total, i);
  // In ascending order, the shares to be raised come before those that pay, so the whole surplus
  // is known when the paying starts. The index kept in each pair leads back to the detector.
  std::sort(shares.begin(), shares.end());

  const float minimumShare =
      static_cast<float>(config.minFramesPerDetector) / static_cast<float>(config.maxCyclePeriod);
  float surplus = 0;
  float smallest = FLT_MAX;
  for (size_t i = 0; i < shares.size(); ++i) {
    float& share = shares[i].first;
    if (share < minimumShare) {
      surplus += minimumShare - share;
      share = minimumShare;
    } else if (surplus > 0) {
      // Taken evenly from this share and those after it.
      const float part = surplus / static_cast<float>(shares.size() - i);
      // A share that would drop below the minimum pays nothing; its part stays in the surplus and
      // is divided among the later, larger shares.
      if (share - part >= minimumShare) {
        share -= part;
        surplus -= part;
      }
    }
    smallest = std::min(smallest, share);
  }
  if (minimumShare > smallest) {
    core::error(core::kErrorInconsistent, "Allocation percentage below configured value",
                "estimateCycles", __FILE__, __LINE__);
  }
  for (const auto& [share, detector] : shares) {
    // Adding 0.5 before the cast rounds a positive value to the nearest whole frame.
    plan[detector] =
        static_cast<int>(static_cast<float>(config.minFramesPerDetector) / smallest * share + 0.5f);
  }
  return plan;
}

}  // namespace tavex::vel::xqpx::detection::detail
