#include "engine/binarize/speck_census.h"

#include <functional>

#include "engine/binarize/dot_matrix.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/imaging/scale/bitonal_scale.h"

namespace eqpx::binarization {
namespace {

// Removes the specks, and counts the blocks over which several were scattered. Specks in a row are
// a dotted line.
int speck_block_count(MutableImageView image, const binarize_settings_type& settings) {
  const int across = (image.width() - 1) / settings.block_step + 1;
  const int down = (image.height() - 1) / settings.block_step + 1;
  Vector<SpeckCell> cells(static_cast<size_t>(across) * down);
  remove_2x2_specks(image, Connectivity::kEight, {cells, settings.block_step, across});
  return static_cast<int>(std::ranges::count_if(cells, [&](const SpeckCell& cell) {
    const int spread = std::min(cell.extent.width(), cell.extent.height()) - 1;
    return (cell.count < settings.speck_line_min || spread > settings.speck_spread) &&
           std::min(cell.count, settings.max_speck_count - 1) >= settings.min_speck_count;
  }));
}

// Replaces each byte of `image` by `combine` of it and the byte of `other`, as far as both reach.
template <class Combine>
void combine_bytes(ImageView other, MutableImageView image, Combine combine) {
  const int bytes = std::min(other.row_bytes(), image.row_bytes());
  for (int y = 0; y < std::min(other.height(), image.height()); ++y) {
    std::transform(image.row(y), image.row(y) + bytes, other.row(y), image.row(y), combine);
  }
}

// Turns what is left after despeckling `before` into a picture of the specks.
void keep_removed(ImageView before, MutableImageView after) {
  combine_bytes(before, after, [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(~(a ^ b)); });
}

}  // namespace

Status classify_specks(ImageView page, int picture_percent, const binarize_settings_type& settings,
                       SpeckCensus& census) {
  census = {};
  const int64_t all_blocks = page.bounds().area() / settings.block_step / settings.block_step;
  const int64_t blocks = (100 - picture_percent) * all_blocks / 100;
  if (blocks < 1) return Status::kOk;
  const auto score = [&](MutableImageView image) {
    return int64_t{settings.speck_score_coeff} * speck_block_count(image, settings) / blocks;
  };

  // The filter for specks of 2 x 2 finds larger ones at half the resolution.
  Image small = image_create_copy(page);
  const bool has_small_specks = score(small) > settings.small_speck_thr;
  Image halved;
  EQPX_TRY(halve_bitonal_image(small, halved));
  Image large = image_create_copy(halved);
  const bool has_large_specks = score(large) > settings.large_speck_thr;
  if (!has_small_specks && !has_large_specks) return Status::kOk;

  bool dot_matrix = false;
  EQPX_TRY(detect_dot_matrix_print(page, settings.dot_matrix, dot_matrix));
  census.kind = dot_matrix ? PrintSurface::kDotMatrix : PrintSurface::kSpeckled;
  if (dot_matrix) return Status::kOk;

  keep_removed(halved, large);
  EQPX_TRY(enlarge_bitonal_image(large, 2, census.specks, page.width(), page.height()));
  combine_bytes(page, census.specks, std::bit_or<uint8_t>());
  keep_removed(page, small);
  combine_bytes(small, census.specks, std::bit_and<uint8_t>());
  return Status::kOk;
}

}  // namespace eqpx::binarization
