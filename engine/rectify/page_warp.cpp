#include "engine/rectify/page_warp.h"

#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "engine/core/drawing.h"
#include "engine/rectify/bilinear_sampler.h"
#include "engine/rectify/source_mapping.h"

namespace eqpx {
namespace {

using Position = double_point_type;

// Mapping a point is costly, so only every so many columns are mapped and the rest interpolated.
constexpr int kExactColumnStep = 32;

// The rows of a target row's positions reach from `top` to `bottom`, those of its exact positions.
struct RowReach {
  double top = std::numeric_limits<double>::infinity();
  double bottom = -std::numeric_limits<double>::infinity();

  void add(Position exact) {
    top = std::min(top, exact.y);
    bottom = std::max(bottom, exact.y);
  }
};

// The first and the last row of `source` that sampling a row of that reach may read; none if last <
// first. An interpolated position lies between two exact ones but for rounding, which the row
// spared at either end covers; a position above -1 or below the last row has no source.
std::pair<int, int> rows_read(ImageView source, RowReach reach) {
  const int height = source.height();
  const double top = std::clamp(reach.top, -1.0, 1.0 * height);
  const double bottom = std::clamp(reach.bottom, -2.0, height - 1.0);
  return {std::max(static_cast<int>(top) - 1, 0),
          std::min(static_cast<int>(bottom) + 2, height - 1)};
}

// The pixels from `first` on, and the padding, as a new canvas has them.
void blank_row_tail(MutableImageView canvas, int y, int first, const BlankPixel& blank) {
  const int channels = canvas.channels();
  uint8_t* row = canvas.row(y);
  for (int x = first; x < canvas.width(); ++x) {
    std::memcpy(row + x * channels, blank.pixel.data(), channels);
  }
  std::memset(row + canvas.row_bytes(), blank.padding, canvas.stride() - canvas.row_bytes());
}

// Every pixel of the canvas is written by the warp: sampled, or blank.
Status create_canvas(ImageView source, const WarpFrame& frame, Image& canvas, BlankPixel& blank) {
  if (source.is_bitonal()) return Status::kBadChannel;
  if (std::min(source.width(), source.height()) < 2) return Status::kBadWidthHeight;
  const ImageFormat format =
      frame.keep_source_size
          ? source.format()
          : source.format().sized(frame.width + frame.padding.x, frame.height + frame.padding.y);
  const bool one_level = source.is_gray() || frame.fill == Rgb::gray(frame.fill.blue);
  EQPX_TRY(image_create(canvas, format));
  blank.pixel =
      one_level ? std::array<uint8_t, 4>{frame.fill.blue, frame.fill.blue, frame.fill.blue,
                                         frame.fill.blue}
                : std::array<uint8_t, 4>{frame.fill.blue, frame.fill.green, frame.fill.red, kWhite};
  blank.padding = one_level ? frame.fill.blue : kWhite;
  return Status::kOk;
}

// `locate(target, position)` replaces the row's last exact position by that of a target point.
template <class Locate>
Status locate_row(int y, Position position, Locate& locate, std::span<Position> positions,
                  RowReach& reach) {
  const int width = count_of(positions);
  reach = {};
  for (int x = 0, previous = 0; x < width;) {
    EQPX_TRY(locate(Position{1.0 * x, 1.0 * y}, position));
    positions[x] = position;
    reach.add(position);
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
  BlankPixel blank;
  EQPX_TRY(create_canvas(source, frame, canvas, blank));
  const SamplerPath path = fastest_sampler_path();
  Vector<Position> positions(std::clamp(frame.width, 0, canvas.width()));
  const int rows = std::clamp(frame.height, 0, canvas.height());
  std::optional<CorrectedRows> corrected;
  if (frame.corrections) corrected.emplace(source, *frame.corrections);
  for (int y = 0; y < rows; ++y) {
    RowReach reach;
    EQPX_TRY(locate_row(y, start, locate, positions, reach));
    ImageView sampled = source;
    if (corrected) {
      const auto [first, last] = rows_read(source, reach);
      corrected->keep_band(first, last);
      sampled = corrected->view();
    }
    sample_bilinear_row(sampled, positions, blank, canvas.row(y), path);
    blank_row_tail(canvas, y, count_of(positions), blank);
  }
  for (int y = rows; y < canvas.height(); ++y) blank_row_tail(canvas, y, 0, blank);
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
