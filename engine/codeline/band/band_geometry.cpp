/*
 * Turns the fitted long edges of a band into its outline in the image and the upright rectangle it
 * is to be straightened into. build_band_geometry closes the edges to four sides, finds their
 * corners, and sizes the target twice: first from the mean height, then from the character pitch
 * measured inside that first target. `extent` moves on as stages finish, and a return of kOk can
 * leave it short of kComplete, so callers must read both. Calculations run in coordinates whose x
 * follows the band; `oriented` swaps to and from image coordinates.
 */
#include "engine/codeline/band/band_geometry.h"

#include "engine/rectify/page_geometry.h"

namespace eqpx::codeline {
namespace {

constexpr double kMinEdgeTolerance = 2;  // Pixels.
constexpr int kMinPitchSteps = 6;

// Closes the band by perpendiculars at the last places where both edges are inside the image.
Status close_band(ImageView image, const BandRequest& request, const BandEdges& edges,
                  tetragon_sides_type& sides) {
  const BandLine& line = request.line;
  const int length = image.extent(line.axis);
  const int breadth = image.extent(other(line.axis));
  double first = -HUGE_VAL;
  double last = HUGE_VAL;
  for (const tetragon_side_type& edge : {edges.upper, edges.lower}) {
    const auto start = edge_curve_start(length, breadth, edge);
    const auto end = edge_curve_end(length, breadth, edge);
    if (!start || !end) return Status::kImageProcessing;
    // x + slope * y is constant along a perpendicular to the line, so this is where the
    // perpendicular through the edge's end meets y = 0. With slope 0.1 and an end at (0, 200) it
    // is 20, and the side x = 20 - 0.1 * y passes through that end.
    first = std::max(first, start->x + line.slope * start->y);
    last = std::min(last, end->x + line.slope * end->y);
  }
  first += request.end_inset * edges.mean_height;
  last -= request.end_inset * edges.mean_height;

  tetragon_sides_type along{
      {0, -line.slope, first, first}, {0, -line.slope, last, last}, edges.upper, edges.lower};
  // The height is taken at x = 0. Offsets `c` of 100 and 140, with equal `c_crop`, put the crop
  // curves at 80 and 160.
  const double half_height = (along.bottom.c - along.top.c) / 2;
  along.top.c_crop -= half_height;
  along.bottom.c_crop += half_height;
  sides = oriented_sides(line.axis, along);
  return Status::kOk;
}

// Moves the target's long sides to `top` and `top + height`, across the band.
void set_target_breadth(BandGeometry& band, double top, double height) {
  // The extent along the band is kept, so this can be called again with another height.
  const tetragon_type was = oriented(band.axis, band.target.target_tetragon);
  band.target.target_tetragon =
      oriented(band.axis, upright_tetragon(was.top_left.x, top, was.top_right.x, top + height));
  (band.axis == Axis::kHorizontal ? band.target.target_height : band.target.target_width) =
      round_half_up(height);
  band.char_height = height;
}

bool goes_with_axis(int orientation, Axis axis) {
  return axis == Axis::kHorizontal
             ? orientation == EQPX_BAND_UPRIGHT || orientation == EQPX_BAND_UPSIDE_DOWN
             : orientation == EQPX_BAND_READS_AFTER_CCW_TURN ||
                   orientation == EQPX_BAND_READS_AFTER_CW_TURN;
}

// Where the characters' trailing edges come to lie along the target, in ascending order.
Status map_trailing_edges(const BandRequest& request, const BandEdges& edges,
                          const BandGeometry& band, Vector<double>& positions) {
  const tetragon_type& target = band.target.target_tetragon;
  // The arguments stand in the opposite order to those in frame_strip, because points go from the
  // image into the target here.
  const std::optional<Homography> homography = determine_HT_transform(target, band.tetragon);
  if (!homography || !goes_with_axis(request.orientation, band.axis)) {
    return Status::kImageProcessing;
  }
  const RectangularizationMap map{band.curved,   true,   band.sides,
                                  band.tetragon, target, *homography};
  // With two or more quarter turns the text runs against the axis, so a character's trailing edge
  // is the first end of its span.
  const bool reads_forward = band.quarter_turns < 2;
  for (Interval span : edges.char_spans) {
    const double along = reads_forward ? span.last : span.first;
    const auto mapped = point_coord_after_rectangularization(
        map, oriented(band.axis, double_point_type{along, request.line.across_at(along)}));
    if (!mapped) return Status::kImageProcessing;
    positions.push_back(oriented(band.axis, *mapped).x);
  }
  // measure_pitch takes differences of neighbours and needs ascending positions.
  std::ranges::sort(positions);
  return Status::kOk;
}

// Refines the expected pitch from the gaps of about one or two pitches.
double measure_pitch(std::span<const double> positions, double expected) {
  double distance = 0;
  int steps = 0;
  for (int i = 1; i < count_of(positions); ++i) {
    const double gap = positions[i] - positions[i - 1];
    // Rounds the gap to whole pitches. With 20 expected, 21 counts as one and 41 as two, while 8
    // gives none and 75 gives four, and both are skipped.
    const int pitches = truncate((expected / 2 + gap) / expected);
    if (pitches != 1 && pitches != 2) continue;
    distance += gap;
    steps += pitches;
  }
  // Four gaps of 21 and one of 41 make 125 over 6 steps, a pitch of about 20.8. With fewer than 6
  // steps the expected pitch stands.
  return steps >= kMinPitchSteps ? distance / steps : expected;
}

}  // namespace

Status build_band_geometry(ImageView image, const BandRequest& request, BandGeometry& band) {
  const Axis axis = request.line.axis;
  band = {};
  band.axis = axis;
  band.quarter_turns = turns_to_upright(axis, request.orientation);
  band.tolerance = request.tolerance;
  // The fit tolerance is a quarter of the request's, but at least 2: 12 gives 3, and 4 gives 2.
  const std::optional<BandEdges> edges =
      band_fit_edges(image, request.boxes, request.line,
                     std::max(kMinEdgeTolerance, request.tolerance / 4), request.small);
  if (!edges) return Status::kOk;
  band.curved = edges->upper.a != 0 || edges->lower.a != 0;
  EQPX_TRY(close_band(image, request, *edges, band.sides));
  band.extent = BandGeometry::kSidesOnly;

  const int width = image.width();
  const int height = image.height();
  EQPX_TRY(find_tetragon_corners_from_sides(width, height, band.sides, SideOffset::kFitted,
                                            band.tetragon));
  const std::optional<double_point_type> cross = intersection(band.tetragon);
  if (!cross) return return_error(Status::kImageProcessing);
  // Written as a negated conjunction so that a NaN coordinate also ends here, with the extent left
  // at kSidesOnly.
  if (!(cross->x >= 0 && cross->x < width && cross->y >= 0 && cross->y < height))
    return Status::kOk;

  const double_point_type centre = centre_of(band.tetragon);
  determine_rectangularized_tetragon({}, band.tetragon, centre, *cross, band.target);
  const double top = oriented(axis, centre).y - edges->mean_height / 2;
  // This provisional target must exist before the trailing edges can be mapped into it.
  set_target_breadth(band, top, edges->mean_height);

  // Perspective may have squeezed the characters; the pitch tells their true height.
  Vector<double> positions;
  EQPX_TRY(map_trailing_edges(request, *edges, band, positions));
  const double pitch = measure_pitch(positions, band.char_height / request.height_to_pitch);
  // `top` stays put, so only the far side moves. A height of 30 at a ratio of 1.5 expects a pitch
  // of 20; a measured 22 makes the height 33.
  set_target_breadth(band, top, pitch * request.height_to_pitch);

  EQPX_TRY(
      find_tetragon_corners_from_sides(width, height, band.sides, SideOffset::kCrop, band.crop));
  band.extent = BandGeometry::kComplete;
  return Status::kOk;
}

}  // namespace eqpx::codeline
