#include "engine/pagedetect/sides/side_shadows.h"

#include <cstdlib>

#include "engine/imaging/geometry/inset.h"
#include "engine/pagedetect/background/error_limit.h"
#include "engine/pagedetect/page_outline.h"
#include "engine/pagedetect/side_frame.h"

namespace eqpx::pagedetect {
namespace {

// The values of `remove_shadows_at`; any other removes shadows without an early stop.
enum ShadowMode { kOff = 0, kStopWhenBrighter = 1, kStopWhenDarker = 2 };

constexpr int kReferenceTolerance = 8;
constexpr double kNotchPixels = 3;

using Levels = std::array<int, 3>;

// Paper cannot stand out much from a background that is nearly white.
int64_t jump_threshold(ImageView image, const BackgroundModel& background, int shadow_diff) {
  constexpr int kNearlyWhite = 232;
  const int brightness = background_brightness(kUndecidedBrightness, background, image.bits());
  return int64_t{shadow_diff} + std::min(shadow_diff, std::max(0, kNearlyWhite - brightness));
}

class ShadowRemoval {
 public:
  ShadowRemoval(ImageView image, const page_detect_settings_type& settings,
                const BackgroundModel& background, const tetragon_type& page)
      : image_(image),
        settings_(settings),
        background_{background[0].median, background[1].median, background[2].median},
        jump_(jump_threshold(image, background, settings.shadow_diff)),
        step_(std::clamp(settings.shadow_step, 1, std::max(image.width(), image.height()))),
        depth_(pixels_from_200ths(settings.shadow_dist, image.x_dpi())),
        core_(page) {
    inset_tetragon(core_, depth_);
    for (Side side : kAllSides) {
      const double_point_type corner = side_ends(page, side)[0];
      lines_[side].slope = line_of_side(page, is_near(side) ? side : opposite(side)).slope;
      lines_[side].offset = across(side, corner) - lines_[side].slope * along(side, corner);
    }
  }

  // Moves the side's points and, if enough of them were placed, its line.
  void move_side(Side side, Vector<edge_point>& points) {
    Vector<Placed> placed;
    bool any_moved = false;
    for (edge_point& point : points) {
      if (point.label < kAddedPointLabel) continue;
      const int limit = scan_limit(side, point);
      if ((limit - truncate(across(side, point))) * inward(side) <= 0) {
        placed.push_back({&point, depth_of(side, point), false});
        continue;
      }
      const Change change = find_largest_change(side, point, limit);
      if (change.size > jump_ || is_protected(side, point)) {
        across(side, point) = change.position;
        placed.push_back({&point, depth_of(side, point), change.size > jump_});
        any_moved = true;
      }
    }
    const int64_t share = int64_t{count_of(points)} * settings_.shadow_min_edge_perc / 100;
    if (any_moved && count_of(placed) > settings_.shadow_min_side_count &&
        count_of(placed) > share) {
      lines_[side].offset += inward(side) * iron_notches(side, placed);
    }
  }

  // Pulls the points near the corners, and the weak ones, inside all four lines.
  void clamp_side(Side side, Vector<edge_point>& points) const {
    for (edge_point& point : points) {
      if (is_protected(side, point)) continue;
      for (Side limit : kAllSides) {
        across(limit, point) += inward(limit) * std::max(0.0, -depth_of(limit, point));
      }
    }
  }

 private:
  struct Placed {
    edge_point* point;
    double depth;
    bool at_jump;
  };
  struct Change {
    int position;
    int size;
  };

  double line_at(Side side, const edge_point& point) const {
    return lines_[side].slope * along(side, point) + lines_[side].offset;
  }
  double depth_of(Side side, const edge_point& point) const {
    return (across(side, point) - line_at(side, point)) * inward(side);
  }

  // A point of a real edge, away from the page's corners.
  bool is_protected(Side side, const edge_point& point) const {
    const double from_border = is_near(side)
                                   ? across(side, point)
                                   : image_.extent(axis_across(side)) - across(side, point);
    const auto [from, to] = side_ends(core_, side);
    return point.label > kAddedPointLabel && from_border > settings_.offsets[side] &&
           along(side, from) < along(side, point) && along(side, point) < along(side, to);
  }

  int scan_limit(Side side, const edge_point& point) const {
    const Interval centres = neighbourhood_centres(image_).along(axis_across(side));
    const int limit = truncate(line_at(side, point)) + inward(side) * depth_;
    return is_near(side) ? std::min(limit, centres.last + 1) : std::max(limit, centres.first);
  }

  Levels medians_at(Side side, int line, int position) const {
    const Rect centres = neighbourhood_centres(image_);
    const Point pixel = point_at<Point>(side, line, position);
    const auto window =
        window_percentile_stats(image_, std::clamp(pixel.x, centres.left, centres.right),
                                std::clamp(pixel.y, centres.top, centres.bottom));
    return {window[0].median, window[1].median, window[2].median};
  }

  Change find_largest_change(Side side, const edge_point& point, int limit) const {
    const int line = truncate(along(side, point));
    const int start = truncate(across(side, point));
    const int step = inward(side) * step_;
    const bool sees_outside =
        neighbourhood_centres(image_).along(axis_across(side)).contains(start - step);
    const Levels reference = sees_outside ? medians_at(side, line, start - step) : background_;
    const int mode = settings_.remove_shadows_at[side];

    Change largest = {start, -1};
    Levels previous = reference;
    bool done = false;
    for (int position = start; !done && (limit - position) * inward(side) > 0; position += step) {
      const Levels levels = medians_at(side, line, position);
      for (int c = 0; c < measured_channels(image_); ++c) {
        const int size = std::abs(levels[c] - previous[c]);
        if (size > largest.size) largest = {position, size};
        done |= size > jump_ ||
                (mode == kStopWhenBrighter && levels[c] > reference[c] + kReferenceTolerance) ||
                (mode == kStopWhenDarker && levels[c] < reference[c] - kReferenceTolerance);
      }
      previous = levels;
    }
    return largest;
  }

  // Brings in single points that stayed behind their neighbours. Returns the least depth left.
  static double iron_notches(Side side, const Vector<Placed>& placed) {
    double least = std::min(placed.front().depth, placed.back().depth);
    for (int i = 1; i + 1 < count_of(placed); ++i) {
      const double notch = std::min(placed[i - 1].depth, placed[i + 1].depth) - placed[i].depth;
      const double shift = notch > kNotchPixels && !placed[i + 1].at_jump ? notch : 0;
      across(side, *placed[i].point) += inward(side) * shift;
      least = std::min(least, placed[i].depth + shift);
    }
    return least;
  }

  const ImageView image_;
  const page_detect_settings_type& settings_;
  const Levels background_;
  const int64_t jump_;
  const int step_;
  const int depth_;
  tetragon_type core_;               // The page without the band in which shadows are looked for.
  PerSide<linear_side_type> lines_;  // A parallelogram.
};

}  // namespace

void remove_side_shadows(ImageView image, const page_detect_settings_type& settings,
                         const BackgroundModel& background, const tetragon_type& page,
                         edges_struct& edges) {
  if (image.is_bitonal() || neighbourhood_centres(image).empty()) return;
  ShadowRemoval removal(image, settings, background, page);
  for (Side side : kAllSides) {
    if (settings.remove_shadows_at[side] != kOff) removal.move_side(side, edges.points[side]);
  }
  for (Side side : kAllSides) {
    if (settings.remove_shadows_at[side] != kOff) removal.clamp_side(side, edges.points[side]);
  }
}

}  // namespace eqpx::pagedetect
