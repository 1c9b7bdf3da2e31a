#include "engine/codeline/sides/outward_walk.h"

#include <optional>

#include "engine/rectify/background_model.h"
#include "numeric/distance.h"
#include "numeric/side_frame.h"

namespace eqpx::sidesearch {
namespace {

// Something for each end of a side: top before bottom, left before right.
template <class T>
using Ends = std::array<T, 2>;

constexpr double kMaxSkewSine = 0.08715574275900945;  // 5 degrees.
constexpr double kMaxHeightGain = 0.075;              // Of the height, for a top or bottom side.

constexpr int kSampleCount = 22;
constexpr int kLeastTestedSamples = 11;
constexpr int kLeastMatchPercent = 60;
constexpr int kTopBottomErrorLimit = 36;
constexpr int kLeftRightErrorLimit = 48;
constexpr int kSampleColumnMargin = 7;
constexpr int kSampleRowMargin = 3;

// Samples lie a third of the way to the next line, and no farther than a share of the side's
// length.
constexpr double kSampleGapDivisor = 3;
constexpr double kSampleLengthDivisor = 24;
constexpr double kLeastSampleLimit = 10;  // Pixels.

constexpr int kProbeRowReach = 10;  // Pixels of the mask.
constexpr int kProbeCornerGap = 3;

// One side of a tetragon, and the two that lead from its ends to the opposite side.
struct SideView {
  SideView(const tetragon_type& corners, Side which)
      : side(which), near(side_ends(corners, which)), far(side_ends(corners, opposite(which))) {}

  double length() const { return length_of(near[0], near[1]); }
  double depth(int end) const { return length_of(near[end], far[end]); }

  // How far from the side the paper is compared, when `limits` are the ends of the next line.
  Ends<double> sample_distances(const Ends<Position>& limits) const {
    const double most = std::max(kLeastSampleLimit, length() / kSampleLengthDivisor);
    return {std::min(most, length_of(near[0], limits[0]) / kSampleGapDivisor),
            std::min(most, length_of(near[1], limits[1]) / kSampleGapDivisor)};
  }

  Side side;
  Ends<Position> near;
  Ends<Position> far;
};

// Evenly spaced points beside a side; none where they come too close to the image's border.
using SampleRow = std::array<std::optional<Point>, kSampleCount>;

// `steps` times the distances inside the side, or outside it when negative.
SampleRow sample_row(ImageView image, const SideView& view, const Ends<double>& distances,
                     int steps) {
  const auto moved = [&](int end) {
    return between(view.near[end], view.far[end], steps * distances[end] / view.depth(end));
  };
  SampleRow row;
  for (int i = 0; i < kSampleCount; ++i) {
    const Position p = between(moved(0), moved(1), (i + 1.0) / (kSampleCount + 1));
    if (p.x > kSampleColumnMargin && p.x < image.width() - kSampleColumnMargin &&
        p.y > kSampleRowMargin && p.y < image.height() - kSampleRowMargin) {
      row[i] = Point{truncate(p.x), truncate(p.y)};
    }
  }
  return row;
}

// Whether what lies just outside the side looks like the surface just inside it.
bool paper_goes_on(ImageView image, const SideView& view, const Ends<double>& distances) {
  const SampleRow inner = sample_row(image, view, distances, 1);
  const SampleRow outer = sample_row(image, view, distances, -1);
  const SampleRow far = sample_row(image, view, distances, -2);
  BackgroundTest test;
  test.error_limit = is_vertical(view.side) ? kLeftRightErrorLimit : kTopBottomErrorLimit;

  // The paper is learnt once, and again wherever the old model fails.
  BackgroundModel paper;
  int learnt_at = -1;
  const auto learn = [&](int i) {
    paper = sample_corner_background_stats(image, *inner[i], opposite(view.side));
    learnt_at = i;
  };
  const auto is_paper = [&](const std::optional<Point>& p) {
    return p && is_background_neighbourhood(image, p->x, p->y, paper, test);
  };
  int tested = 0;
  int matched = 0;
  for (int i = 0; i < kSampleCount; ++i) {
    if (!inner[i]) continue;
    if (learnt_at < 0) learn(i);
    if (!outer[i]) continue;
    bool matches = is_paper(outer[i]);
    if (!matches && learnt_at < i) {
      learn(i);
      matches = is_paper(outer[i]);
    }
    ++tested;
    matched += matches || is_paper(far[i]);
  }
  return tested >= kLeastTestedSamples && matched >= tested * kLeastMatchPercent / 100;
}

struct side_candidate_type {
  Line line{};
  Ends<Position> ends{};  // On the neighbouring sides.
  double score = 0;       // The mean distance of the ends from the present corners, outward.
};

// Empty for a line that is askew to the side, or that would make the cheque much higher.
std::optional<side_candidate_type> measure(const SideView& view, const Outline& outline,
                                           Line line) {
  const Side side = view.side;
  side_candidate_type candidate = {line};
  Ends<double> new_depth{};
  for (int end : {0, 1}) {
    const Position point = crossing(side, line, at(outline, neighbours_of(side)[end]));
    const bool is_inside = inward(side) * (across(side, point) - across(side, view.near[end])) > 0;
    const double shift = (is_inside ? -1 : 1) * length_of(view.near[end], point);
    candidate.ends[end] = point;
    candidate.score += shift / 2;
    new_depth[end] = view.depth(end) + shift;
  }

  // How far one end overshoots once the line is scaled back so that the other is where it was.
  const Ends<double> shrink = {view.depth(0) / new_depth[0], view.depth(1) / new_depth[1]};
  const int outer = shrink[1] > shrink[0] ? 0 : 1;
  const double skew = new_depth[outer] * shrink[1 - outer] - view.depth(outer);
  if (!(skew / view.length() <= kMaxSkewSine)) return std::nullopt;
  const double gain = candidate.score / ((view.depth(0) + view.depth(1)) / 2);
  if (!is_vertical(side) && gain > kMaxHeightGain) return std::nullopt;
  return candidate;
}

// The black of a mask along the top or bottom side, as seen from a corner.
struct EdgeProbe {
  ImageView mask;
  Point corner;
  double side_slope = 0;  // Of the left or right side.
  double edge_slope = 0;  // Of the top or bottom side.
  int reach = 0;

  // Starts `slide` rows down the side, in `row`, and walks left (-1) or right (+1).
  int count_edge_pixels(double slide, int row, int direction) const {
    const int column = round_half_up(corner.x - slide * side_slope);
    int count = 0;
    for (int distance = kProbeCornerGap; distance < reach; ++distance) {
      const int x = column + direction * distance;
      const int y = round_half_up(direction * distance * edge_slope + row);
      count += mask.bounds().widened(-1, -1).contains(x, y) &&
               (mask.row(y - 1)[x] == kBlack || mask.row(y)[x] == kBlack ||
                mask.row(y + 1)[x] == kBlack);
    }
    return count;
  }
};

// Whether the edge that runs into the corner comes out again beyond `side`.
bool probe_side_line_offset(const EdgeProbe& probe, Side side) {
  if (probe.reach <= kProbeCornerGap) return false;
  int most = -1;
  Interval best;
  for (int slide = -kProbeRowReach; slide <= kProbeRowReach; ++slide) {
    const int count = probe.count_edge_pixels(slide, probe.corner.y + slide, inward(side));
    if (count > most) most = count, best.first = slide;
    if (count == most) best.last = slide;
  }
  const int twice = best.first + best.last;
  return probe.count_edge_pixels(twice / 2.0, probe.corner.y + twice / 2, -inward(side)) >
         3 * most / 4;
}

// Through the border point of the edge that grows more, and the other edge grown in proportion.
Line line_at_border(const SideView& view, const Ends<Position>& border) {
  const auto growth = [&](int end) {
    return length_of(border[end], view.far[end]) / view.depth(end);
  };
  const int anchor = growth(0) > growth(1) ? 0 : 1;
  Ends<Position> ends = border;
  ends[1 - anchor] = between(view.far[1 - anchor], view.near[1 - anchor], growth(anchor));
  const double slope = (ends[1].x - ends[0].x) / std::max(1.0, ends[1].y - ends[0].y);
  return {slope, border[anchor].x - slope * border[anchor].y};
}

}  // namespace

Status determine_side_line(ImageView image, Side side, std::span<const Line> candidates,
                           Outline outline, SideChoice& choice) {
  choice = {at(outline, side)};
  tetragon_type corners;
  EQPX_TRY(enclose(outline, corners));
  Vector<side_candidate_type> steps;  // The innermost first.
  for (Line line : candidates) {
    if (const auto step = measure({corners, side}, outline, line)) {
      steps.insert(std::ranges::upper_bound(steps, step->score, {}, &side_candidate_type::score),
                   *step);
    }
  }
  if (!is_vertical(side) && steps.size() > 2) steps.resize(2);

  for (size_t next = 1; next < steps.size(); ++next) {
    const SideView view(corners, side);
    choice.confirmed = !paper_goes_on(image, view, view.sample_distances(steps[next].ends));
    if (choice.confirmed) break;
    choice.line = at(outline, side) = steps[next].line;
    EQPX_TRY(enclose(outline, corners));
  }
  return Status::kOk;
}

Status estimate_side_line(ImageView image, Side side, const Outline& outline,
                          const EdgeMasks& masks, Line& line) {
  tetragon_type corners;
  EQPX_TRY(enclose(outline, corners));
  const SideView view(corners, side);
  const Ends<Line> edges = {outline.top, outline.bottom};
  const Ends<Position> border = {crossing(side, border_line(image, side), edges[0]),
                                 crossing(side, border_line(image, side), edges[1])};
  const Ends<double> distances = view.sample_distances(border);
  const auto edge_goes_on = [&](int end, ImageView mask) {
    const double scale = masks.reduction;
    const Point corner = {truncate(view.near[end].x / scale), truncate(view.near[end].y / scale)};
    const int reach = std::min(truncate(2 * distances[end] / scale), 2 * mask.width());
    return probe_side_line_offset({mask, corner, at(outline, side).slope, edges[end].slope, reach},
                                  side);
  };
  if (paper_goes_on(image, view, distances) && edge_goes_on(0, masks.top) &&
      edge_goes_on(1, masks.bottom)) {
    line = line_at_border(view, border);
  }
  return Status::kOk;
}

}  // namespace eqpx::sidesearch
