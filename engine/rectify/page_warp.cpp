#include "engine/rectify/page_warp.h"

#include "engine/core/drawing.h"
#include "engine/rectify/source_mapping.h"

namespace eqpx {
namespace {

using Position = double_point_type;

// Mapping a point is costly, so only every so many columns are mapped and the rest interpolated.
constexpr int kExactColumnStep = 32;

// Spares the inner loop twelve conversions a pixel.
constexpr auto kLevels = [] {
  std::array<double, 256> levels;
  for (int level = 0; level < 256; ++level) levels[level] = level;
  return levels;
}();

// Fills one row from the source positions of its pixels. Those without a source stay as they are.
template <int kChannels>
void sample_bilinear(ImageView source, std::span<const Position> positions, uint8_t* out) {
  const double last_column = source.width() - 1;
  const double last_row = source.height() - 1;
  for (const auto [x, y] : positions) {
    if (x > -1 && y > -1 && x < last_column && y < last_row) {
      const int column = static_cast<int>(x);
      const int row = static_cast<int>(y);
      const double right = x - column;
      const double down = y - row;
      const uint8_t* upper = source.row(row) + column * kChannels;
      const uint8_t* lower = source.row(row + 1) + column * kChannels;
      for (int c = 0; c < std::min(kChannels, 3); ++c) {
        const double level = kLevels[upper[c]] * ((1 - right) * (1 - down)) +
                             kLevels[upper[c + kChannels]] * (right * (1 - down)) +
                             kLevels[lower[c]] * ((1 - right) * down) +
                             kLevels[lower[c + kChannels]] * (right * down);
        out[c] = clamp_to_byte(static_cast<int>(level + 0.5));
      }
    }
    out += kChannels;
  }
}

Status create_canvas(ImageView source, const WarpFrame& frame, Image& canvas) {
  if (source.is_bitonal()) return Status::kBadChannel;
  if (std::min(source.width(), source.height()) < 2) return Status::kBadWidthHeight;
  const ImageFormat format =
      frame.keep_source_size
          ? source.format()
          : source.format().sized(frame.width + frame.padding.x, frame.height + frame.padding.y);
  const bool one_level = source.is_gray() || frame.fill == Rgb::gray(frame.fill.blue);
  EQPX_TRY(image_create(canvas, format, one_level ? frame.fill.blue : kWhite));
  for (int y = 0; !one_level && y < canvas.height(); ++y) {
    image_fill_row_span(canvas, y, 0, canvas.width() - 1, frame.fill);
  }
  return Status::kOk;
}

// `locate(target, position)` replaces the row's last exact position by that of a target point.
template <class Locate>
Status locate_row(int y, Position position, Locate& locate, std::span<Position> positions) {
  const int width = count_of(positions);
  for (int x = 0, previous = 0; x < width;) {
    EQPX_TRY(locate(Position{1.0 * x, 1.0 * y}, position));
    positions[x] = position;
    const Position from = positions[previous];
    for (int i = 1; previous + i < x; ++i) {
      positions[previous + i] = {from.x + (position.x - from.x) * i / kExactColumnStep,
                                 from.y + (position.y - from.y) * i / kExactColumnStep};
    }
    previous = x;
    x += x + kExactColumnStep < width ? kExactColumnStep : 1;
  }
  return Status::kOk;
}

template <class Locate>
Status warp(ImageView source, const WarpFrame& frame, Position start, Image& result,
            Locate locate) {
  Image canvas;
  EQPX_TRY(create_canvas(source, frame, canvas));
  const auto sample_row = source.channels() == 1   ? sample_bilinear<1>
                          : source.channels() == 3 ? sample_bilinear<3>
                                                   : sample_bilinear<4>;
  Vector<Position> positions(std::clamp(frame.width, 0, canvas.width()));
  for (int y = 0; y < std::min(frame.height, canvas.height()); ++y) {
    EQPX_TRY(locate_row(y, start, locate, positions));
    sample_row(source, positions, canvas.row(y));
  }
  result = std::move(canvas);
  return Status::kOk;
}

Status project(const Homography& homography, Position point, Position& image) {
  const std::optional<Position> projected = Get2DCoordinates(homography, point.x, point.y);
  if (!projected) return Status::kImageProcessing;
  image = *projected;
  return Status::kOk;
}

// Finds the point that lies between the curved sides as `point` does between the straight ones.
Status bend(const tetragon_sides_type& straight, const CurvedPage& page, Position point,
            Position& position) {
  const std::optional<PagePosition> place = side_position(straight, point);
  if (!place) return Status::kNoIntersection;
  return map_target_point_curvature(page, *place, position, position);
}

}  // namespace

Status rectangularize_image_projective(ImageView source, const WarpFrame& frame,
                                       const Homography& homography, Image& result) {
  return warp(source, frame, {}, result, [&](Position point, Position& position) {
    return project(homography, point, position);
  });
}

Status rectangularize_image_sides(ImageView source, const WarpFrame& frame,
                                  const tetragon_sides_type& sides, const tetragon_type& target,
                                  Image& result) {
  const tetragon_sides_type straight = set_linear_boundary_sides(target);
  const CurvedPage curved = {source.width(), source.height(), sides};
  return warp(source, frame, centre_of(target), result, [&](Position point, Position& position) {
    return bend(straight, curved, point, position);
  });
}

Status rectangularize_image_curvature(ImageView source, const WarpFrame& frame,
                                      const tetragon_sides_type& sides, const tetragon_type& page,
                                      const rect_param_typeB& rect, Image& result) {
  const tetragon_sides_type straight = set_linear_boundary_sides(page);
  const CurvedPage curved = {source.width(), source.height(), sides};
  return warp(source, frame, centre_of(rect.target_tetragon), result,
              [&](Position point, Position& position) {
                EQPX_TRY(project(rect.homography, point, point));
                return bend(straight, curved, point, position);
              });
}

}  // namespace eqpx
