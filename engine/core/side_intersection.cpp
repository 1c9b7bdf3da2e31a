#include "engine/core/side_intersection.h"

#include <atomic>
#include <cmath>
#include <optional>

#include "numeric/curve_crossing.h"

namespace eqpx {
namespace {

using Curve = tetragon_side_type;
using Position = double_point_type;

constexpr double kNegligibleCurvature = 1e-10;
constexpr int kMaxIterations = 100;
constexpr double kSettledPixels = 1;

std::atomic<bool> legacy_scaling = false;

Curve tangent_at(const Curve& curve, double along, double across) {
  const double slope = 2 * curve.a * along + curve.b;
  return {0, slope, across - slope * along};
}

// Intersects sides in an image of one size. Unless in the legacy mode, it treats as straight
// whatever bows by less than a pixel.
class Intersector {
 public:
  Intersector(int width, int height) : width_(width), height_(height) {}

  // The guess is taken by reference: copied into a register pair it would be read back as one
  // vector, which stalls the load on every call.
  Status intersect(Curve vertical, Curve level, const Position& guess, Position& corner) const {
    straighten(vertical, height_);
    straighten(level, width_);
    return intersect_straightened(vertical, level, guess, corner);
  }

 private:
  // Sides as straighten leaves them; straightening them again would change nothing.
  Status intersect_straightened(const Curve& vertical, const Curve& level, const Position& guess,
                                Position& corner) const {
    if (vertical.a != 0 && level.a != 0) {
      corner = {0, 0};
      return linearising_ ? follow_tangents(vertical, level, guess, corner)
                          : alternate(vertical, level, guess.x, corner);
    }
    std::optional<Position> found;
    if (level.a != 0) {
      found = meet_curve(vertical, level, guess, width_, height_);
    } else if (vertical.a != 0) {
      found = meet_curve(level, vertical, transposed(guess), height_, width_);
      if (found) found = transposed(*found);
    } else {
      found = intersect_lines({vertical.b, vertical.c}, {level.b, level.c});
    }
    if (!found || !std::isfinite(found->x + found->y)) return Status::kNoIntersection;
    corner = *found;
    return Status::kOk;
  }

  void straighten(Curve& curve, int length) const {
    if (std::abs(curve.a) < kNegligibleCurvature) curve.a = 0;
    const double bow = curve.a * length * length;
    if (linearising_ && std::abs(bow) < 1) curve = {0, curve.b, curve.c + bow / 2};
  }

  Curve straightened(Curve curve, int length) const {
    straighten(curve, length);
    return curve;
  }

  // A straight side across the curved one, which runs along `along` pixels of an image `across`
  // pixels the other way.
  std::optional<Position> meet_curve(const Curve& line, const Curve& curve, const Position& guess,
                                     int along, int across) const {
    if (linearising_ && std::abs(curve.a * line.b * along * along) < 1) {
      const double x = intersect_lines({line.b, line.c}, {curve.b, curve.c}).x;
      return Position{x, side_at(curve, x)};
    }
    return cross_line_and_curve(along, across, line, curve, guess);
  }

  // Hops from one curve to the other until x settles.
  static Status alternate(const Curve& vertical, const Curve& level, double x, Position& corner) {
    for (int i = 0; i < kMaxIterations; ++i) {
      const double y = side_at(level, x);
      const double next_x = side_at(vertical, y);
      if (std::abs(next_x - x) < kSettledPixels) {
        corner = {(x + next_x) / 2, y};
        return Status::kOk;
      }
      x = next_x;
    }
    return Status::kNoIntersection;
  }

  // Slides along each curve's tangent to the other curve until the two points agree.
  Status follow_tangents(const Curve& vertical, const Curve& level, const Position& guess,
                         Position& corner) const {
    Position p = {guess.x, side_at(level, guess.x)};  // On the horizontal side.
    Position q{};                                     // On the vertical side.
    bool missed = false;
    for (int i = 0; i < kMaxIterations && !missed; ++i) {
      missed = failed(intersect_straightened(
          vertical, straightened(tangent_at(level, p.x, p.y), width_), p, q));
      if (!missed && std::max(std::abs(q.x - p.x), std::abs(q.y - p.y)) < kSettledPixels) {
        corner = {(p.x + q.x) / 2, (p.y + q.y) / 2};
        return Status::kOk;
      }
      missed = missed || failed(intersect_straightened(
                             straightened(tangent_at(vertical, q.y, q.x), height_), level, q, p));
    }
    const Status fallback = alternate(vertical, level, guess.x, corner);
    return missed ? Status::kNoIntersection : fallback;
  }

  int width_;
  int height_;
  bool linearising_ = !legacy_scaling_mode();
};

}  // namespace

bool legacy_scaling_mode() { return legacy_scaling.load(std::memory_order_relaxed); }
void set_legacy_scaling_mode(bool on) { legacy_scaling.store(on, std::memory_order_relaxed); }

Status intersect_sides(int width, int height, const Curve& vertical, const Curve& horizontal,
                       Position guess, Position& corner) {
  return Intersector(width, height).intersect(vertical, horizontal, guess, corner);
}

}  // namespace eqpx
