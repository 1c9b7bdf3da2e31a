/*
 * Walks inwards along one line, testing neighbourhoods against a background model, until something
 * stays different. The start pixel is judged first: if it is page, the edge is traced back towards
 * the border, otherwise the background is crossed in strides. A change met on the way may be
 * explained by relearning the background or dismissed because background follows it, and what
 * remains is refined backwards to a single pixel. One object serves one walk, and results are
 * turned back into image coordinates on leaving.
 */
#include "engine/pagedetect/scan/side_walk.h"

#include "engine/pagedetect/side_frame.h"

namespace eqpx::pagedetect {
namespace {

// Positions are held as depths, which grow inwards from any side: those of the right and bottom
// sides are the negated coordinates.
class SideWalk {
 public:
  SideWalk(ImageView image, Side side, int line, const WalkRange& range, const WalkRules& rules,
           BackgroundModel& side_model)
      : image_(image),
        side_(side),
        line_(line),
        rules_(rules),
        start_(mirrored(range.start)),
        first_(mirrored(range.first)),
        stop_(mirrored(range.stop)),
        outermost_(mirrored(at(neighbourhood_centres_, side))),
        side_model_(side_model),
        model_(side_model),
        learnt_at_(first_) {}

  WalkResult run(bool relearn) {
    if (relearn) relearn_at_start();
    // If the start pixel is unlike the model, the local search relearns once, unless that has just
    // been done. When this explains the pixel and there is no double check, the line ends here
    // with neither an edge nor a reached position. When nothing explains it and no background
    // follows, the page covers the border.
    if (!is_streak(start_) && !is_background(start_)) {
      const bool explained = rules_.local_search && !relearnt_ && relearn_at_start();
      if (explained && !rules_.double_check) return {};
      if (!explained && !(rules_.double_check && probe_behind(start_).background)) {
        return {edge_at_border(), true, {}};
      }
    }
    const std::optional<int> edge = is_vertical(side_) ? cross_row() : cross_column();
    return {edge ? std::optional(mirrored(*edge)) : std::nullopt, false, mirrored(reached_)};
  }

 private:
  struct Probe {
    int depth;  // At which the probing stopped.
    bool background;
  };

  // Its own inverse, so it converts both ways. On the right side columns 990 and 980 become -990
  // and -980, and the larger depth is again the inner one.
  int mirrored(int position) const { return position * inward(side_); }
  Point pixel_at(int depth) const { return point_at<Point>(side_, line_, mirrored(depth)); }

  bool is_streak(int depth) const {
    return !rules_.streaks.empty() && rules_.streaks[mirrored(depth)] != 0;
  }
  bool passes(int depth, const BackgroundTest& test) const {
    const Point pixel = pixel_at(depth);
    return is_background_neighbourhood(image_, pixel.x, pixel.y, model_, test);
  }
  bool is_background(int depth) const { return passes(depth, rules_.test); }

  void relearn_before(int depth) {
    model_ = sample_corner_background_stats(image_, pixel_at(depth), side_);
    relearnt_ = true;
  }

  // Says whether the start pixel is background now.
  bool relearn_at_start() {
    // Unlike relearning at a change, this also replaces the caller's model, so the lines that
    // follow start from it.
    relearn_before(start_);
    side_model_ = model_;
    return is_background(start_);
  }

  // A change within a stride of `known` has been put to the local search already.
  bool relearn_at_change(int depth, int known, int stride) {
    // Refusing here is what ends a walk: a change that is still there within a stride of the last
    // learning is taken for something other than a drift in the background.
    if (!rules_.local_search || (relearnt_ && depth <= known + stride)) return false;
    relearn_before(depth);
    learnt_at_ = depth;
    return true;
  }

  // With a change at 100, a distance of 30 and a step of 10, pixels 110 and 120 are tested, and
  // reaching 130 means that no background followed.
  Probe probe_behind(int change) const {
    const int end = std::min(change + rules_.check_distance, stop_);
    int depth = change + rules_.check_step;
    while (depth < end && !is_background(depth)) depth += rules_.check_step;
    return {depth, depth < end};
  }

  // Steps outwards from a page pixel, by at most `reach`, to the last one before the background.
  std::optional<int> edge_before(int depth, int reach) const {
    // Strides can overshoot the true edge, so single pixels are tested backwards. Staying above
    // outermost_ keeps the test at `edge - 1` inside the image.
    for (int edge = depth; edge > std::max(depth - reach, outermost_); --edge) {
      if (is_background(edge - 1)) return edge;
    }
    return {};
  }
  int edge_before(int depth) const {
    return edge_before(depth, depth - outermost_).value_or(outermost_);
  }

  int edge_at_border() const {
    // On the right side without the double check, an edge at the border lies at least one column
    // inside the outermost testable one.
    const bool stops_short = side_ == Side::kRight && !rules_.double_check;
    return mirrored(std::max(edge_before(start_), outermost_ + stops_short));
  }

  // The first stride from `depth` that is not background, or else the first at or past `end`.
  int scan_background(int depth, int end) const {
    // The test without the known background, so strides in a row judge the pixels by the model
    // alone.
    const BackgroundTest unmasked = {rules_.test.bright_limit, rules_.test.error_limit, {}};
    while (depth < end && passes(depth, unmasked)) depth += kRowStride;
    return depth;
  }

  // Each round scans to the next change and then either accepts it as the edge or sets `from` to
  // go on behind it. Without the double check, `from` stays at the change after relearning, so the
  // same pixel is tested again with the new model.
  std::optional<int> cross_row() {
    const int end = stop_ - rules_.check_distance;
    const int last_change = end - (rules_.double_check ? 2 : 1);
    for (int from = first_; (reached_ = from) < end;) {
      const int change = reached_ = is_streak(from) ? from : scan_background(from, end);
      if (change > last_change) break;
      if (is_streak(change)) {
        from = change + kRowStride;
      } else if (!rules_.double_check) {
        if (!relearn_at_change(change, from, kRowStride)) return edge_before(change);
        from = change;
      } else if (relearn_at_change(change, is_near(side_) ? learnt_at_ : from, kRowStride) &&
                 is_background(change)) {
        from = change + kRowStride;
      } else {
        // Also reached when the relearnt model still does not explain the change. Background found
        // behind it makes the change a speck, and the crossing resumes one stride after that
        // background.
        const Probe probe = probe_behind(change);
        if (!probe.background) return edge_before(change);
        from = probe.depth + kRowStride;
      }
    }
    return {};
  }

  // Unlike in a row, a change counts only with background right before it.
  std::optional<int> cross_column() {
    // Limits how far back the background may lie. The first stride may instead look back as far as
    // the start pixel, since nothing between the two was tested.
    const int reach = std::max(rules_.double_check ? rules_.check_step : 0, kColumnStride);
    reached_ = first_ - kColumnStride;
    for (int depth = first_; depth <= stop_ - rules_.check_distance; depth += kColumnStride) {
      reached_ = depth;
      if (is_background(depth)) continue;
      if (relearn_at_change(depth, learnt_at_, kColumnStride) && is_background(depth)) continue;

      const Probe probe = rules_.double_check ? probe_behind(depth) : Probe{depth, false};
      if (!probe.background) {
        if (auto edge = edge_before(depth, depth > first_ ? reach : first_ - start_)) return edge;
        // Just after relearning there may be no background in reach, so the change itself serves
        // as the edge. Otherwise a change without background before it is passed over.
        if (rules_.local_search && !rules_.double_check) return depth;
      }
      depth = probe.depth;
    }
    return {};
  }

  const ImageView image_;
  // Members are initialised in this order: outermost_ needs the centres, and the mirrored depths
  // need side_.
  const Rect neighbourhood_centres_ = neighbourhood_centres(image_);
  const Side side_;
  const int line_;
  const WalkRules& rules_;
  const int start_;
  const int first_;
  const int stop_;
  const int outermost_;  // The last pixel that can be tested.

  BackgroundModel& side_model_;
  // A working copy: what is learnt at a change in mid-line ends with this walk.
  BackgroundModel model_;
  bool relearnt_ = false;
  int learnt_at_;
  int reached_ = 0;
};

}  // namespace

WalkResult walk_to_page(ImageView image, Side side, int line, const WalkRange& range,
                        const WalkRules& rules, bool relearn, BackgroundModel& model) {
  return SideWalk(image, side, line, range, rules, model).run(relearn);
}

}  // namespace eqpx::pagedetect
