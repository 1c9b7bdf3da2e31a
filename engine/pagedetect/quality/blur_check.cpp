/*
 * Judges the sharpness and exposure of a page by splitting it into a grid of tiles and letting the
 * tiles vote. The verdicts are cleared first, then the page is drawn in from its borders, a colour
 * image is turned to gray, and the tiles are measured and counted. All tiles vote on saturation,
 * but those that are not blank alone decide about blur. From these also come the blur score, a
 * median of their soft shares, and the spread around it.
 */
#include "engine/pagedetect/quality/blur_check.h"

#include <cstdlib>

#include "engine/imaging/tone/convert.h"
#include "engine/pagedetect/quality/blur_tile.h"

namespace eqpx {
namespace {

using pagedetect::blur_tile_type;

// A page that fills the image gets this many tiles, and one seen in perspective up to one more.
constexpr int kColumnsPerImage = 3;
constexpr int kRowsPerImage = 4;

tetragon_type step_in(const tetragon_type& page, double distance) {
  const auto& [tl, tr, bl, br] = page;
  return {{tl.x + distance, tl.y + distance},
          {tr.x - distance, tr.y + distance},
          {bl.x + distance, bl.y - distance},
          {br.x - distance, br.y - distance}};
}

// Rounds the page's width to the nearest whole number of tiles. With 3 tiles in 3000 pixels a tile
// is 1000 wide, so a page of 2400 gives 2900 / 1000 = 2 and one of 2500 gives 3. The tile is at
// least 1 to keep the division valid when the margins use up the image.
int tiles_across(const tetragon_type& page, int64_t image_pixels, int tiles_per_image) {
  const double page_pixels =
      std::max(page.top_right.x - page.top_left.x, page.bottom_right.x - page.bottom_left.x);
  const int64_t half_tile = image_pixels / (2 * tiles_per_image);
  const int64_t tile = std::max<int64_t>(image_pixels / tiles_per_image, 1);
  return std::clamp(truncate((page_pixels + half_tile) / tile), 1, tiles_per_image + 1);
}

Vector<blur_tile_type> measure_tiles(ImageView gray, const page_detect_settings_type& settings,
                                     const tetragon_type& area) {
  // The area was stepped in on both sides, so the image loses the same amount; a page that fills
  // it then still gets the full grid.
  const int64_t margins = int64_t{2} * settings.blur_illum_step_in_dist;
  const int columns = tiles_across(area, gray.width() - margins, kColumnsPerImage);
  const int rows = tiles_across(transposed(area), gray.height() - margins, kRowsPerImage);
  Vector<blur_tile_type> tiles;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const tetragon_type tile = tetragon_grid_cell(columns, rows, column, row, area);
      tiles.push_back(pagedetect::measure_blur_tile(gray, settings, tile));
    }
  }
  return tiles;
}

// Of an even count this takes the higher middle value: 10, 20, 30, 40 gives 30. It reorders the
// values and needs at least one.
int upper_median(Vector<int>& values) {
  const auto middle = values.begin() + count_of(values) / 2;
  std::ranges::nth_element(values, middle);
  return *middle;
}

void judge_page(const Vector<blur_tile_type>& tiles, const page_detect_settings_type& settings,
                page_detect_result_type& result) {
  // The limit is rounded down and must be exceeded: at 30 percent of 12 tiles it is 3, so four
  // tiles are needed.
  const auto prevails = [&](bool blur_tile_type::*verdict, int64_t among, int percent) {
    return std::ranges::count(tiles, true, verdict) > among * percent / 100;
  };
  result.image_oversaturated = prevails(&blur_tile_type::oversaturated, count_of(tiles),
                                        settings.oversaturation_count_perc_threshold);
  result.image_undersaturated = prevails(&blur_tile_type::undersaturated, count_of(tiles),
                                         settings.undersaturation_count_perc_threshold);

  Vector<int> softness;
  for (const blur_tile_type& tile : tiles) {
    if (!tile.blank) softness.push_back(tile.soft_percent);
  }
  result.image_blurry = softness.empty() || prevails(&blur_tile_type::blurry, count_of(softness),
                                                     settings.blur_count_perc_threshold);
  // Without this return the medians below would read from an empty list.
  if (softness.empty()) return;
  result.image_blur_score = upper_median(softness);
  // The values are overwritten with their distances from the score: 20, 30, 70 has the score 30,
  // leaves 10, 0, 40 and so gives a spread of 10.
  for (int& percent : softness) percent = std::abs(percent - result.image_blur_score);
  result.image_blur_spread = upper_median(softness);
}

}  // namespace

Status check_blur_and_saturation(ImageView image, const page_detect_settings_type& settings,
                                 const tetragon_type& page, page_detect_result_type& result) {
  // Cleared before the first return, so that no result of an earlier call remains when the check
  // is skipped.
  result.image_blur_score = result.image_blur_spread = 0;
  result.image_blurry = result.image_oversaturated = result.image_undersaturated = false;
  if (!settings.do_blur_check && !settings.do_illumination_check) return Status::kOk;
  if (!image.is_gray() && !image.is_color()) return return_error(Status::kImageParam);

  const tetragon_type area = step_in(page, settings.blur_illum_step_in_dist);
  // Written as a negated test so that coordinates that are not numbers also end here.
  if (!(area.top_right.x - area.top_left.x > 1 && area.bottom_right.y - area.top_right.y > 1)) {
    return Status::kOk;
  }
  // Declared outside the branch because `image` refers to its pixels until the tiles are measured.
  Image gray;
  if (image.is_color()) {
    gray = make_image(image.format().as_gray());
    EQPX_TRY(convert_to_gray_weighted(image, {.blue = 1, .green = 7, .red = 2}, gray));
    image = gray;
  }
  judge_page(measure_tiles(image, settings, area), settings, result);
  return Status::kOk;
}

}  // namespace eqpx
