/*
 * Takes the placement of a page through optional scaling, straightening and filling to a finished
 * image. Scaling comes first and adapts the placement with it, so that the later steps work in the
 * coordinates of the scaled image. Straightening then interpolates, shears or copies, depending on
 * the parameters, and the fill beyond the page's sides is painted on the straightened result. Work
 * is done on separate images and handed to the result at the end, which lets the result be the
 * source.
 */
#include "engine/imaging/rotate/deskew.h"

#include <cstring>
#include <utility>

#include "engine/imaging/pixel_rows.h"
#include "engine/imaging/rotate/resample.h"
#include "engine/imaging/rotate/shear.h"
#include "engine/imaging/scale/fixed_ratio.h"
#include "engine/imaging/scale/scale.h"
#include "engine/imaging/tone/convert.h"

namespace eqpx {
namespace {

constexpr int kFilledRowsInsidePage = 3;

// The eye takes its detail from green, so blue and red can be turned at half the size.
Status interpolate_fast(ImageView source, const AreaRotation& rotation, Rgb fill,
                        MutableImageView page) {
  ColorPlanes planes = split_color_planes(source);
  for (int c = 0; c < 3; ++c) {
    AreaRotation own = rotation;
    // The planes are in the order of pixel_bytes: blue, green, red.
    own.fill = imaging::pixel_bytes(fill)[c];
    ImageFormat format = page.format().as_gray();
    if (c != 1) {
      EQPX_TRY(reduce_image_by_2(planes[c], planes[c], PartialBlocks::kKeep));
      // A halved plane is turned by the same angle, but its origin halves with it. A page 101 wide
      // gets planes of 51, rounded up so that its last column is covered.
      own.source_x /= 2;
      own.source_y /= 2;
      format = format.sized((page.width() + 1) / 2, (page.height() + 1) / 2);
    }
    Image turned = make_image(format);
    EQPX_TRY(rotate_image_area(planes[c], own, turned));
    planes[c] = std::move(turned);
  }
  merge_color_planes_half(planes, page);
  return Status::kOk;
}

Status rotate_image_by_angle(ImageView source, const deskew_settings_type& settings, double angle,
                             double_point_type origin, Rgb fill, MutableImageView page) {
  const bool cubic = settings.resample_method == ResampleMethod::kCubic;
  // AreaRotation counts its angle in the opposite sense. It also holds a pointer to the gamma
  // table inside `settings`, which therefore has to outlive the rotation.
  const AreaRotation rotation{
      .angle = static_cast<float>(-angle),
      .source_x = static_cast<float>(origin.x),
      .source_y = static_cast<float>(origin.y),
      .interpolation = cubic ? Interpolation::kCubic : Interpolation::kBilinear,
      .gamma = settings.gamma_lut ? &*settings.gamma_lut : nullptr};
  if (settings.do_fast_rotation && source.channels() > 1) {
    return interpolate_fast(source, rotation, fill, page);
  }
  return rotate_image_area(source, rotation, fill, page);
}

void copy_cropped(ImageView source, const deskew_params_type& params, MutableImageView page) {
  const auto [left, first_row] = plain_crop_origin(params, source.is_bitonal());
  // Where the lower left corner of the page falls in the source; the copy goes no further down
  // than this.
  const double_point_type bottom =
      inverse_transform_point(params.motion(), {0, page.height() - 1.0});
  // Otherwise the byte count below would be negative.
  if (left >= source.width()) return;
  const int first_byte = source.is_bitonal() ? left / 8 : left * source.channels();
  // A gray source 1000 wide, cropped from column 900 into a page 300 wide, yields 100 bytes for
  // each row. The rest of the page keeps the fill painted before.
  const int bytes = std::min(source.row_bytes() - first_byte, page.row_bytes());
  const int last_row =
      std::min({round_half_up(bottom.y), source.height() - 1, first_row + page.height() - 1});
  for (int y = first_row; y <= last_row; ++y) {
    std::memcpy(page.row(y - first_row), source.row(y) + first_byte, bytes);
  }
}

Rgb choose_fill(const deskew_settings_type& settings, Rgb background,
                const scanner_bands_type& bands) {
  // The configured colour wins unless the scanner's background is asked for. The colour of the
  // bands is used just when they are preserved and the outside is not filled; otherwise it is the
  // background.
  if (!settings.fill_color_scanner_bkg) return settings.fill_color;
  return bands.preserve_bands && !settings.fill_outside_page ? bands.color : background;
}

// A 1-bit source comes out gray.
Status scale_to_dpi(ImageView source, int dpi, PagePlacement& placement, Image& scaled) {
  if (source.x_dpi() <= 0) return return_error(Status::kBadDpi);
  // The horizontal resolution sets the factor for both axes: from 200 to 300 dpi it is 1.5.
  const double factor = 1.0 * dpi / source.x_dpi();
  // `source` is just a view, so the gray copy is stored in `scaled` to stay alive while it is
  // being read.
  if (source.is_bitonal()) source = scaled = make_gray(source);
  EQPX_TRY(scale_image(source, factor, factor, scaled));
  scaled.set_dpi(dpi, dpi);
  // The placement has to follow the pixels, or the crop would be cut at the old coordinates.
  scale_detection_state(placement.params, factor);
  scale_tetragon(placement.page, factor, factor);
  scale_tetragon(placement.crop, factor, factor);
  return Status::kOk;
}

// A crop along the page's own edges leaves nothing outside it, unless bands were put back.
bool needs_outside_fill(const deskew_settings_type& settings, const deskew_params_type& params,
                        const scanner_bands_type& bands) {
  const bool cropped_to_page =
      settings.auto_crop && params.angle == params.page_angle && !bands.preserve_bands;
  return settings.fill_outside_page && params.deskew_type != DeskewType::kCropOnly &&
         !cropped_to_page;
}

// Maps the page's corners by the same motion as its pixels. Shears move a point differently from a
// true rotation, so they are rebuilt here from the same parameters and crop as in
// rotate_crop_image.
tetragon_type straightened_corners(const PagePlacement& placement) {
  if (placement.params.deskew_type != DeskewType::kShear) {
    return tetragon_rotate_by_angle(placement.params, placement.page);
  }
  const imaging::TwoShears shears(placement.params, placement.crop);
  return map_corners(placement.page, [&](double_point_type p) { return shears.map(p); });
}

// Fills each column beyond the top or the bottom side, row by row.
void fill_beyond(MutableImageView image, const tetragon_type& page, Side side, Rgb fill) {
  const auto [from, to] = side_ends(page, side);
  const int width = image.width();
  // Turns a row into its distance from the border and, being its own inverse, a distance back into
  // a row.
  const auto from_border = [&](int y) { return is_near(side) ? y : image.height() - 1 - y; };
  Vector<int> filled_rows(width);
  for (int x = 0; x < width; ++x) {
    const int row = interpolate_rounded(x, transposed(from), transposed(to));
    // The row on the side itself counts as the first of the three.
    filled_rows[x] = from_border(row) + kFilledRowsInsidePage;
  }
  // The side is straight, so the columns that reach a row lie together at one end.
  const bool from_left = filled_rows.front() >= filled_rows.back();
  // Puts the longest column first, so that `count` can only shrink as the depth grows. Filled rows
  // of 5, 4, 3 and 2 give spans of 4, 4, 3, 2 and 1 columns.
  if (!from_left) std::ranges::reverse(filled_rows);
  for (int depth = 0, count = width; depth < image.height() && count > 0; ++depth) {
    while (count > 0 && filled_rows[count - 1] <= depth) --count;
    const int first = from_left ? 0 : width - count;
    imaging::paint_span(image, from_border(depth), first, first + count - 1, fill);
  }
}

}  // namespace

Status rotate_crop_image(ImageView source, const deskew_settings_type& settings,
                         const deskew_params_type& params, const tetragon_type& crop, Rgb fill,
                         Image& result) {
  if (!imaging::has_bit_pixels(source) && !imaging::has_byte_pixels(source)) {
    return return_error(Status::kImageParam);
  }
  const bool interpolated = params.deskew_type == DeskewType::kInterpolated;
  if (interpolated && source.is_bitonal()) {
    // Interpolation needs gray levels, so a 1-bit source makes the detour through gray and is cut
    // back at the middle.
    EQPX_TRY(rotate_crop_image(make_gray(source), settings, params, crop, fill, result));
    return threshold_image_fixed(result, imaging::kMidGray, result);
  }
  Image page;
  EQPX_TRY(image_create(page, source.format().sized(params.rot_width, params.rot_height)));
  if (interpolated) {
    EQPX_TRY(rotate_image_by_angle(source, settings, params.angle, crop.top_left, fill, page));
  } else {
    // Painted first because the source may not cover the whole page.
    imaging::paint_image(page, fill);
    if (params.deskew_type == DeskewType::kShear) {
      EQPX_TRY(imaging::TwoShears(params, crop).apply(source, page));
    } else {
      copy_cropped(source, params, page);
    }
    // Comes after the fill so that the fill is mapped too. The interpolating branch has already
    // passed the table to the rotation, and mapping there again would apply it twice.
    if (settings.gamma_lut) apply_tone_table(page, *settings.gamma_lut, page.bounds());
    imaging::make_opaque(page);
  }
  // Nothing is assigned before this point, so `source` may be a view of `result`.
  result = std::move(page);
  return Status::kOk;
}

Point plain_crop_origin(const deskew_params_type& params, bool bitonal) {
  const double_point_type top = inverse_transform_point(params.motion(), {0, 0});
  const double_point_type bottom =
      inverse_transform_point(params.motion(), {0, params.rot_height - 1.0});
  // Takes the further left of the two corners, so that a slanting left side is not cut into. An
  // origin beyond the image is moved to 0.
  const int left = std::max(round_half_up(std::min(top.x, bottom.x)), 0);
  // Column 37 becomes 32 in a 1-bit image, which lets the copy move whole bytes.
  return {bitonal ? left / 8 * 8 : left, std::max(round_half_up(top.y), 0)};
}

void fill_outside_page(MutableImageView image, const tetragon_type& page, Rgb fill) {
  if (image.empty()) return;
  const int last_column = image.width() - 1;
  const int right_overlap = image.is_bitonal() ? 2 : 1;
  for (int y = 0; y < image.height(); ++y) {
    // Includes the side's own pixel and one more inside: a side at column 10 paints 0 to 11. On
    // the right, a side at 500 paints from 499, or from 498 in a 1-bit image.
    const int left = interpolate_rounded(y, page.top_left, page.bottom_left) + 1;
    const int right = interpolate_rounded(y, page.top_right, page.bottom_right) - right_overlap;
    // The clamps keep the spans inside the row. A side that lies beyond the image leaves an empty
    // span, which paint_span ignores.
    imaging::paint_span(image, y, 0, std::min(left, last_column), fill);
    imaging::paint_span(image, y, std::max(right, 0), last_column, fill);
  }
  fill_beyond(image, page, Side::kTop, fill);
  fill_beyond(image, page, Side::kBottom, fill);
}

// Angles need no change, since an equal factor on both axes turns no line.
void scale_detection_state(deskew_params_type& params, double factor) {
  params.shift_x *= factor;
  params.shift_y *= factor;
  scale_int_rounded(params.rot_width, factor);
  scale_int_rounded(params.rot_height, factor);
  scale_tetragon(params.tetragon, factor, factor);
}

Status deskew_image(ImageView source, const deskew_settings_type& settings, PagePlacement placement,
                    Rgb background, const scanner_bands_type& bands, Image& result) {
  Image scaled;
  // Without a positive target, or at the source's own resolution, `scaled` stays empty and the
  // source is used directly.
  if (settings.target_dpi > 0 && settings.target_dpi != source.x_dpi()) {
    EQPX_TRY(scale_to_dpi(source, settings.target_dpi, placement, scaled));
  }
  const Rgb fill = choose_fill(settings, background, bands);
  Image page;
  EQPX_TRY(rotate_crop_image(scaled.empty() ? source : scaled, settings, placement.params,
                             placement.crop, fill, page));
  if (needs_outside_fill(settings, placement.params, bands)) {
    // The page has been through the gamma table by now, so the fill must be mapped as well to
    // match the fill painted earlier.
    fill_outside_page(page, straightened_corners(placement),
                      settings.gamma_lut ? mapped_color(fill, *settings.gamma_lut) : fill);
  }
  // Scaling made the 1-bit source gray, and the result has to return to its depth.
  if (source.is_bitonal() && !page.is_bitonal()) {
    return threshold_image_fixed(page, imaging::kMidGray, result);
  }
  result = std::move(page);
  return Status::kOk;
}

}  // namespace eqpx
