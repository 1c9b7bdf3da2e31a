/*
 * Measures a four-cornered page and works out the rectangle it should be mapped to. The mean side
 * lengths give the size, which is adjusted to a requested aspect if that is close enough. The box
 * is upright when deskewing; otherwise its corners are swung around the crossing point so that it
 * keeps the page's tilt. Either way it is centred last.
 */
#include "numeric/target_rectangle.h"

#include <cmath>

#include "numeric/distance.h"

namespace numeric {
namespace {

using Point = double_point_type;

// Gives the two lengths the ratio `aspect` and keeps their product.
void force_aspect(double& shorter, double& longer, double aspect) {
  // For 100 by 400 and an aspect of 1 the stretch is 0.5, which makes both lengths 200 and leaves
  // the product at 40000.
  const double stretch = std::sqrt(shorter / longer / aspect);
  shorter /= stretch;
  longer *= stretch;
}

}  // namespace

double angle_bac(Point vertex, Point a, Point b) {
  const double lengths = length_of(vertex, a) * length_of(vertex, b);
  if (!(lengths > 0)) return 0;
  const double dot = (a.x - vertex.x) * (b.x - vertex.x) + (a.y - vertex.y) * (b.y - vertex.y);
  // Rounding can push the cosine just past 1, where acos gives no number, hence the clamp.
  return degrees(std::acos(std::clamp(dot / lengths, -1.0, 1.0)));
}

double mean_width(const tetragon_type& t) {
  return (length_of(t.top_left, t.top_right) + length_of(t.bottom_left, t.bottom_right)) / 2;
}

double mean_height(const tetragon_type& t) { return mean_width(transposed(t)); }

std::optional<Point> intersection(const tetragon_type& t) {
  constexpr double kParallel = 1e-5;
  const auto& [tl, tr, bl, br] = t;
  const double divisor = (tl.x - br.x) * (bl.y - tr.y) - (tl.y - br.y) * (bl.x - tr.x);
  // The diagonals are too nearly parallel to meet, or a coordinate is not a number.
  if (!(std::abs(divisor) > kParallel)) return std::nullopt;
  const double share = ((bl.x - br.x) * (bl.y - tr.y) - (bl.x - tr.x) * (bl.y - br.y)) / divisor;
  return Point{br.x + share * (tl.x - br.x), br.y + share * (tl.y - br.y)};
}

std::array<double, 4> corner_angles(const tetragon_type& t) {
  const auto& [tl, tr, bl, br] = t;
  return {angle_bac(tl, tr, bl), angle_bac(tr, tl, br), angle_bac(bl, tl, br),
          angle_bac(br, bl, tr)};
}

double determine_rect_90_error(const tetragon_type& t) {
  double worst = 0;
  for (double angle : corner_angles(t)) worst = std::max(worst, std::abs(angle - 90));
  return worst;
}

tetragon_type determine_target_rect(const tetragon_type& t, Point centre, double radius,
                                    double angle) {
  // Moves a corner onto the circle around `centre`, turned by `by` degrees from its present
  // direction.
  const auto swing = [&](Point corner, double by) {
    const double direction = std::atan2(corner.y - centre.y, corner.x - centre.x) + radians(by);
    return Point{centre.x + radius * std::cos(direction), centre.y + radius * std::sin(direction)};
  };
  tetragon_type target = {swing(t.top_left, angle), swing(t.top_right, -angle),
                          swing(t.bottom_left, -angle), swing(t.bottom_right, angle)};
  tetragon_translate(target, t.top_left.x - target.top_left.x, t.top_left.y - target.top_left.y);
  return target;
}

void determine_rectangularized_tetragon(const TargetRequest& request, const tetragon_type& page,
                                        Point centre, Point cross, TargetRectangle& target) {
  double width = mean_width(page);
  double height = mean_height(page);
  // These refer to `width` and `height` themselves, so forcing the aspect changes the right one of
  // each whichever way the page stands.
  double& shorter = height > width ? width : height;
  double& longer = height > width ? height : width;
  const double measured = shorter / longer;
  if (request.aspect < 0) {
    target.aspect_diff = 0;
    target.target_aspect = measured;
  } else {
    target.aspect_diff = std::abs(request.aspect - measured);
    // If the difference is too large, the measured size is kept and `target_aspect` is not
    // written.
    if (target.aspect_diff <= request.max_aspect_diff) {
      force_aspect(shorter, longer, request.aspect);
      target.target_aspect = request.aspect;
    }
  }
  target.target_width = round_half_up(width);
  target.target_height = round_half_up(height);

  tetragon_type& box = target.target_tetragon = upright_tetragon(0, 0, width, height);
  if (!request.deskew) {
    double radius = 0;
    for (auto corner : kCorners) radius += length_of(cross, page.*corner) / 4;
    const double opening = angle_bac(cross, page.top_left, page.top_right);
    const double wanted = angle_bac(centre_of(box), box.top_left, box.top_right);
    // The two top corners turn towards each other, by half the excess each: an opening of 100
    // degrees where 90 is wanted turns both by 5.
    box = determine_target_rect(page, cross, radius, (opening - wanted) / 2);
  }
  // This replaces the placement by the top left corner that `determine_target_rect` made.
  tetragon_translate(box, centre.x - centre_of(box).x, centre.y - centre_of(box).y);
}

}  // namespace numeric
