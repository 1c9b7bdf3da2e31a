/*
 * Cuts a band out of the image as a straight strip and maps boxes found in the strip back into the
 * image. straighten_band lets frame_strip choose scale, offset and size, warps the pixels, repeats
 * those of a thin strip, and records what the way back needs. map_to_image undoes these steps in
 * reverse: enlargement, then quarter turns, then the warp. The band's geometry must have reached
 * kComplete, since its crop corners are filled in only then.
 */
#include "engine/codeline/band/band_strip.h"

#include "engine/imaging/scale/fixed_ratio.h"
#include "engine/imaging/tone/convert.h"
#include "engine/rectify/page_warp.h"

namespace eqpx::codeline {
namespace {

constexpr int kMinUndoubledBreadth = 40;  // Pixels.
constexpr int kMinUntripledBreadth = 20;

// The extent of the crop tetragon in the frame of the target.
Status measure_crop(ImageView image, const BandGeometry& band, Extent& box) {
  edges_struct edges;
  set_edges_from_tetragon(band.crop, edges);
  EQPX_TRY(rectangularize_edges(
      {.sides = band.sides, .page = band.tetragon, .target = band.target.target_tetragon}, edges));
  // The box starts inside out, with left and top at the far borders and right and bottom at 0, for
  // edges_bounding_box to widen.
  box = {1.0 * image.width(), 1.0 * image.height(), 0, 0};
  edges_bounding_box(edges, box);
  return Status::kOk;
}

// A strip is never larger than the image.
double scale_to_fit(ImageView image, const TargetRectangle& target, const Extent& box) {
  const int last_column = image.width() - 1;
  const int last_row = image.height() - 1;
  if (box.left >= 0 && box.top >= 0 && box.right <= last_column && box.bottom <= last_row) return 1;
  const double width = std::max<double>(box.right - box.left, target.target_width);
  const double height = std::max<double>(box.bottom - box.top, target.target_height);
  // A crop that sticks out but is small enough needs no scaling, as frame_strip shifts it into
  // place.
  if (width <= last_column && height < last_row) return 1;
  // In an image of 1000 by 800, a crop of 1200 by 100 is limited by its width: 998 / 1200, about
  // 0.83.
  return std::min((last_column - 1) / width, (last_row - 1) / height);
}

// Places the target so that the strip starts at the origin.
Status frame_strip(ImageView image, const BandGeometry& band, rect_param_typeB& rect,
                   WarpFrame& frame) {
  Extent box;
  EQPX_TRY(measure_crop(image, band, box));
  static_cast<TargetRectangle&>(rect) = band.target;
  const double scale = rect.target_scale = scale_to_fit(image, band.target, box);
  // At scale 1, a crop starting at -30 and a target starting at 10 give an offset of 30, which
  // brings the crop to 0. A right end at 500 then makes the frame 530 wide, if the image is that
  // wide.
  rect.target_offset_x = -std::min(box.left * scale, rect.target_tetragon.top_left.x);
  rect.target_offset_y = -std::min(box.top * scale, rect.target_tetragon.top_left.y);
  frame.width = std::min(truncate(box.right * scale + rect.target_offset_x), image.width());
  frame.height = std::min(truncate(box.bottom * scale + rect.target_offset_y), image.height());
  frame.fill = Rgb::gray(kWhite);

  edges_struct no_edges;
  determine_target_size(rect, no_edges);
  // Taken after the scale and offsets are set and determine_target_size has run, since it reads
  // the target tetragon in `rect`.
  const auto homography = determine_HT_transform(band.tetragon, rect.target_tetragon);
  if (!homography) return Status::kImageProcessing;
  rect.homography = *homography;
  return Status::kOk;
}

}  // namespace

tetragon_type BandStrip::unenlarged(const Rect& box) const {
  // Whole-number division: at an enlargement of 3, a left edge at 25 becomes 8.
  return corners_of({box.left / enlargement, box.top / enlargement, box.right / enlargement,
                     box.bottom / enlargement});
}

Status BandStrip::map_to_image(const Rect& box, tetragon_type& corners) const {
  // After an odd number of quarter turns the upright width is the picture's height. A picture of
  // 60 by 400 enlarged twice is 200 wide and 30 high when upright.
  const Axis lie = quarter_turns % 2 == 0 ? Axis::kHorizontal : Axis::kVertical;
  const int upright_width = picture.extent(lie) / enlargement;
  const int upright_height = picture.extent(other(lie)) / enlargement;
  tetragon_type mapped = map_corners(unenlarged(box), [&](double_point_type corner) {
    return rotate_point(upright_width, upright_height, angle_back(quarter_turns), corner);
  });
  // `to_image` expects points of the strip as it lies, so the rotation comes first. A failure
  // returns before `corners` is touched.
  for (auto corner : kCorners) EQPX_TRY(map_point_to_rectangularized(to_image, mapped.*corner));
  corners = mapped;
  return Status::kOk;
}

Status straighten_band(ImageView image, const BandGeometry& band, BandStrip& strip) {
  rect_param_typeB rect;
  WarpFrame frame;
  EQPX_TRY(frame_strip(image, band, rect, frame));

  // `expanded` holds the pixels that `source` views, so it must live until the warp is done.
  const Image expanded = image.is_bitonal() ? make_gray(image) : Image();
  const ImageView source = image.is_bitonal() ? ImageView(expanded) : image;
  Image& picture = strip.picture;
  EQPX_TRY(band.curved ? rectangularize_image_curvature(source, frame, band.sides, band.tetragon,
                                                        rect, picture)
                       : rectangularize_image_projective(source, frame, rect.homography, picture));

  const int breadth = std::min(frame.width, frame.height);
  // A breadth of 25 is doubled to 50 and one of 15 tripled to 45; from 40 on the strip stays as it
  // is.
  strip.enlargement = breadth >= kMinUndoubledBreadth ? 1 : breadth >= kMinUntripledBreadth ? 2 : 3;
  if (strip.enlargement == 2) EQPX_TRY(double_image(picture, picture));
  if (strip.enlargement == 3) EQPX_TRY(triple_image(picture, picture));

  strip.quarter_turns = band.quarter_turns;
  strip.char_height = band.char_height * rect.target_scale * strip.enlargement;
  strip.tolerance = band.tolerance * strip.enlargement;
  // Describes the strip before its enlargement, so boxes must pass through `unenlarged` first.
  strip.to_image = {.projective = true,
                    .curved = band.curved,
                    .homography = rect.homography,
                    .linear_sides = set_linear_boundary_sides(band.tetragon),
                    .page = {image.width(), image.height(), band.sides}};
  return Status::kOk;
}

tetragon_side_type side_around(const tetragon_sides_type& sides, Side side,
                               std::span<const tetragon_type> characters) {
  const tetragon_side_type through_origin{at(sides, side).a, at(sides, side).b, 0, 0};
  // Starts at the infinity that any finite corner replaces. Without characters the offset would
  // stay infinite.
  double offset = inward(side) * HUGE_VAL;
  for (const tetragon_type& character : characters) {
    for (auto corner : kCorners) {
      const double_point_type p = oriented(axis_of(side), character.*corner);
      // The offset at which the side would pass through this corner. For a straight side of slope
      // 0.1 and a corner at (200, 95) it is 75. A near side keeps the smallest such offset, a far
      // side the largest.
      const double through_corner = p.y - side_at(through_origin, p.x);
      offset = is_near(side) ? std::min(offset, through_corner) : std::max(offset, through_corner);
    }
  }
  return {through_origin.a, through_origin.b, offset, offset};
}

}  // namespace eqpx::codeline
