/*
 * Scans the marks row by row for a pixel still to be traced, floods outwards from it and turns the
 * pixels it gathers into a component if they are numerous and wide or high enough. The mark image
 * itself records progress: a pixel is repainted as it is taken, so it joins one component at most
 * and the caller's marks are used up. The two entry points check their input before the components
 * are cleared, and differ in the flood's shape, the values summed and the meaning of the limit.
 */
#include "engine/imaging/measure/trace.h"

#include <cstring>

namespace eqpx {
namespace {

constexpr int kMaxReach = 99;
constexpr int kMaxLabel = 65533;

class Tracer {
 public:
  Tracer(MutableImageView marks, const TraceSettings& settings, std::span<const double> values)
      : marks_(marks), settings_(settings), values_(values) {}

  // Stops once there are more than `most` components.
  void trace_all(int64_t most, Vector<TracedComponent>& components) {
    components.clear();
    for (int y = 0; y < marks_.height(); ++y) {
      uint8_t* const row = marks_.row(y);
      uint8_t* const end = row + marks_.width();
      // The flood repaints the seed, so searching again from the same place moves on to the next
      // mark.
      for (uint8_t* seed = row;
           (seed = static_cast<uint8_t*>(std::memchr(seed, kMarkToTrace, end - seed)));) {
        flood({static_cast<int>(seed - row), y});
        keep_if_large(components);
        if (count_of(components) > most) return;
      }
    }
  }

 private:
  void flood(Point seed) {
    pixels_.clear();
    take_marked({seed.x, seed.y, seed.x, seed.y});
    // Walks by index because the vector grows, and may move, during the loop.
    for (size_t next = 0; next < pixels_.size(); ++next) {
      const Rect pixel{pixels_[next].x, pixels_[next].y, pixels_[next].x, pixels_[next].y};
      if (settings_.shape == TraceShape::kRectangle) {
        take_marked(pixel.widened(settings_.column_reach, settings_.row_reach));
      } else {
        // The two bars are searched separately, so a pixel that is off both in x and in y is not
        // reached directly. A reach of 3 jumps two unmarked pixels.
        take_marked(pixel.widened(settings_.column_reach, 0));
        take_marked(pixel.widened(0, settings_.row_reach));
      }
    }
  }

  void take_marked(const Rect& reach) {
    const Rect area = reach.clipped_to(marks_.bounds());
    for (int y = area.top; y <= area.bottom; ++y) {
      uint8_t* row = marks_.row(y);
      for (int x = area.left; x <= area.right; ++x) {
        if (row[x] != kMarkToTrace) continue;
        // Repainting at the moment of queueing keeps a pixel from being queued twice.
        row[x] = kMarkTraced;
        pixels_.push_back({x, y});
      }
    }
  }

  void keep_if_large(Vector<TracedComponent>& components) const {
    const Point seed = pixels_.front();
    Rect box{seed.x, seed.y, seed.x, seed.y};
    for (const Point p : pixels_) box = box.united_with({p.x, p.y, p.x, p.y});
    const int label = settings_.first_label + count_of(components);
    // A dropped component uses up no label, but its pixels stay traced. With minimums of 20 by 5,
    // a box of 30 by 2 is kept and one of 10 by 2 dropped.
    if (label > kMaxLabel || count_of(pixels_) < settings_.min_pixels ||
        (box.width() < settings_.min_width && box.height() < settings_.min_height)) {
      return;
    }
    TracedComponent component{box, label, count_of(pixels_), seed};
    if (settings_.measure_axis) component.axis = principal_axis_angle(pixels_);
    if (!values_.empty()) {
      for (const Point p : pixels_)
        component.value_sum += values_[int64_t{p.y} * marks_.width() + p.x];
    }
    components.push_back(component);
  }

  MutableImageView marks_;
  TraceSettings settings_;
  std::span<const double> values_;
  Vector<Point> pixels_;  // Of the current component, and the queue of its flood.
};

bool has_good_reach(const TraceSettings& settings) {
  constexpr Interval kReaches{1, kMaxReach};
  return kReaches.contains(settings.column_reach) && kReaches.contains(settings.row_reach);
}

}  // namespace

Status trace_line_runs(MutableImageView marks, const TraceSettings& settings,
                       Vector<TracedComponent>& components) {
  if (!has_good_reach(settings) || !marks.is_gray()) return return_error(Status::kImageParam);
  // The limit is a label here: from label 10 with limit 12, tracing stops after the third
  // component, labelled 12. The wider type keeps the subtraction from overflowing.
  Tracer(marks, settings, {}).trace_all(int64_t{settings.limit} - settings.first_label, components);
  return Status::kOk;
}

Status color_detect_clusters(MutableImageView marks, std::span<const double> values,
                             const TraceSettings& settings, Vector<TracedComponent>& components) {
  if (!has_good_reach(settings)) return return_error(Status::kImageProcessing);
  if (!marks.is_gray() || std::ssize(values) < marks.bounds().area()) {
    return return_error(Status::kImageParam);
  }
  TraceSettings by_rectangles = settings;
  by_rectangles.shape = TraceShape::kRectangle;
  // Here the limit is a count, and tracing stops at one component more.
  Tracer(marks, by_rectangles, values).trace_all(settings.limit, components);
  return Status::kOk;
}

}  // namespace eqpx
