#include "engine/pagedetect/sides/side_fits.h"

#include <cmath>
#include <limits>

#include "engine/pagedetect/side_frame.h"
#include "engine/rectify/page_geometry.h"
#include "numeric/line_fit.h"

namespace eqpx::pagedetect {
namespace {

constexpr double kMinParabolaShare = 0.65;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool supports(Side side, const edge_point& point, const tetragon_side_type& curve, double reach) {
  return point.label >= kFirstTubeLabel &&
         std::abs(side_at(curve, along(side, point)) - across(side, point)) <= reach;
}

struct FitInput {
  Vector<int> along;
  Vector<int> across;

  int min_count() const { return std::max(5, count_of(along) / 4); }
};

FitInput select_points(const SidePoints& side, const tetragon_side_type& line, double reach) {
  constexpr int kBorderColumns = 4;
  constexpr int kBorderRows = 2;
  FitInput input;
  for (const edge_point& point : side.points) {
    const bool off_border = point.x > kBorderColumns &&
                            point.x < side.image.width() - kBorderColumns &&
                            point.y > kBorderRows && point.y < side.image.height() - kBorderRows;
    if (!off_border || !supports(side.side, point, line, reach)) continue;
    input.along.push_back(truncate(along(side.side, point)));
    input.across.push_back(truncate(across(side.side, point)));
  }
  return input;
}

}  // namespace

std::optional<tetragon_side_type> fit_straight_side(const SidePoints& side) {
  const FitInput input = select_points(side, {}, kInfinity);
  const LineFit fit = fit_line_lms_int(input.along, input.across, input.min_count(), side.tube);
  if (!fit.valid()) return {};
  return tetragon_side_type{0, fit.slope, fit.offset, 0};
}

Interval support_extent(const SidePoints& side, const tetragon_side_type& curve) {
  double first = kInfinity;
  double last = -kInfinity;
  for (const edge_point& point : side.points) {
    if (!supports(side.side, point, curve, side.tube)) continue;
    first = std::min(first, along(side.side, point));
    last = std::max(last, along(side.side, point));
  }
  return {true_int(first - 0.5), true_int(last + 0.5)};
}

Status check_side_parabolic(const SidePoints& side, const tetragon_side_type& line, double reach,
                            double from, double to, tetragon_side_type& curve) {
  const FitInput input = select_points(side, line, reach);
  const ParabolaFit fit =
      find_line_gradient(input.along, input.across, input.min_count(), side.tube);
  if (fit.outcome == FitOutcome::kSingular) return return_error(Status::kImageProcessing);
  const bool covers_side =
      fit.valid() && from < to &&
      (input.along[fit.last] - input.along[fit.first]) / (to - from) >= kMinParabolaShare;
  curve = covers_side ? tetragon_side_type{fit.a, fit.b, fit.c, 0} : line;
  return Status::kOk;
}

}  // namespace eqpx::pagedetect
