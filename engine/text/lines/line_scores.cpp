#include "engine/text/lines/line_scores.h"

#include <cmath>
#include <numeric>

namespace eqpx::textlines {
namespace {

constexpr float kMinPitch = 10;  // Pixels.

// Members that share columns make one character.
Vector<Rect> find_clusters(const LineCandidate& line) {
  Vector<Rect> clusters;
  for (const Component& member : line.members) {
    if (clusters.empty() || member.box.left > clusters.back().right) {
      clusters.push_back(member.box);
    } else {
      clusters.back() = clusters.back().united_with(member.box);
    }
  }
  return clusters;
}

// A character earns a point for being taller than wide, and another for not being a mere bar.
void score_shape(const Vector<Rect>& clusters, int64_t min_height, LineCandidate& line) {
  int points = 0;
  int attainable = 0;
  for (const Rect& cluster : clusters) {
    if (cluster.width() >= 3 * line.char_height / 2 || cluster.height() < min_height) continue;
    attainable += 2;
    line.cluster_width_sum += cluster.width();
    if (cluster.height() > cluster.width()) {
      points += cluster.height() < 5 * cluster.width() / 2 ? 2 : 1;
    }
  }
  line.shape_score = attainable > 0 ? static_cast<float>(points) / attainable : 0;
}

float variance(const Vector<float>& values) {
  const float mean = std::accumulate(values.begin(), values.end(), 0.0f) / values.size();
  float sum = 0;
  for (float value : values) sum += square(value - mean);
  return sum / values.size();
}

float pitch_regularity(const Vector<Rect>& clusters, int char_height) {
  Vector<float> pitches;
  const auto centre = [](const Rect& cluster) { return (cluster.left + cluster.right) / 2; };
  for (size_t i = 1; i < clusters.size(); ++i) {
    pitches.push_back(static_cast<float>(centre(clusters[i]) - centre(clusters[i - 1])));
  }
  if (pitches.empty()) return kPitchNotMeasured;
  std::ranges::sort(pitches);

  // The typical pitch is the median of those that are not too narrow for a character.
  const int max_pitch = 2 * char_height;
  const int count = count_of(pitches);
  const auto first_wide = std::ranges::upper_bound(pitches, static_cast<float>(max_pitch / 3));
  const int narrow = static_cast<int>(first_wide - pitches.begin());
  const float typical = pitches[std::max(0, narrow + (count - narrow) / 2 - 1)];
  if (typical < kMinPitch || typical >= max_pitch) return kPitchNotMeasured;

  // A space spans a whole number of pitches.
  for (float& pitch : pitches) {
    const int multiple = static_cast<int>((pitch + typical / 2) / typical);
    pitch = std::abs(pitch / std::max(1, multiple) - typical);
  }
  std::ranges::sort(pitches);
  pitches.resize(count - 2 * (count / 10));
  return std::max(0.0f, 100 - variance(pitches));
}

}  // namespace

void score_line_pitch(LineCandidate& line, int64_t min_height) {
  const Vector<Rect> clusters = find_clusters(line);
  score_shape(clusters, min_height, line);
  line.pitch_score = pitch_regularity(clusters, line.char_height);
}

}  // namespace eqpx::textlines
