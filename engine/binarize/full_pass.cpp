/*
 * Turns a gray or colour image into a cleaned 1-bit picture. First the measuring area is settled
 * and edges are marked, in single colour planes if wanted and then in the weighted gray, with the
 * marks merged. Composing then draws edge pixels by their marks and flat ones by a brightness
 * threshold, cleans the result and redraws its border. Both stages share the edges and the levels,
 * so marking has to come first.
 */
#include "engine/binarize/full_pass.h"

#include "engine/binarize/brightness.h"
#include "engine/core/bits.h"
#include "engine/imaging/bitonal/edge_smoothing.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/pixel_rows.h"
#include "engine/imaging/tone/local_contrast.h"

namespace eqpx::binarization {
namespace {

// The rows and columns in which edges cannot be told.
constexpr PerSide<int> kBorder{.left = 4, .right = 3, .top = 4, .bottom = 4};

// Whether a coarse sample of the mask inside the outline has both white and black pixels.
bool divides_page(ImageView mask, const PageArea& area) {
  bool white = false;
  bool black = false;
  const Interval rows = area.rows(mask.height());
  for (int y = rows.first; y <= rows.last; y += 8) {
    const Interval columns = area.columns(y, mask.width());
    for (int byte = columns.first / 8 + 1; byte < columns.last / 8; byte += 2) {
      // A byte with both colours sets both flags, so a single one on the mask's boundary is
      // enough.
      white |= mask.row(y)[byte] != kBlack;
      black |= mask.row(y)[byte] != kWhite;
    }
  }
  return white && black;
}

// Gives the flat pixels of `marks` the marks of `more`.
void merge_marks(ImageView more, MutableImageView marks) {
  // Marks already present win, so the order of merging decides where two channels disagree.
  const int width = marks.width();
  for (int y = 0; y < marks.height(); ++y) {
    const uint8_t* source = more.row(y);
    uint8_t* row = marks.row(y);
    for (int x = 0; x < width; ++x) row[x] = row[x] == kFlat ? source[x] : row[x];
  }
}

// Edges go by their marks and flat pixels by the threshold of their place.
void threshold_flat_areas(ImageView gray, ImageView marks, const PageArea& area,
                          const BrightnessThresholds& thresholds, MutableImageView output) {
  const int width = gray.width();
  Vector<uint8_t> limits(width, static_cast<uint8_t>(thresholds.main));
  Vector<uint8_t> white(width);
  for (int y = 0; y < gray.height(); ++y) {
    if (!area.picture_mask.empty()) {
      for (int x = 0; x < width; ++x) {
        limits[x] = area.is_picture(x, y) ? thresholds.picture : thresholds.main;
      }
    }
    const uint8_t* levels = gray.row(y);
    const uint8_t* mark = marks.row(y);
    const uint8_t* limit = limits.data();
    uint8_t* out = white.data();
    for (int x = 0; x < width; ++x) {
      // A level equal to its limit is white, and a dark edge is black however bright its pixel.
      const bool bright = (mark[x] == kBrightEdge) | ((mark[x] == kFlat) & (levels[x] >= limit[x]));
      out[x] = bright ? kWhite : kBlack;
    }
    imaging::pack_bits(white, output.row(y));
  }
}

void threshold_border(ImageView gray, int threshold, MutableImageView output) {
  const int width = gray.width();
  for (int y = 0; y < gray.height(); ++y) {
    const bool whole_row = y < kBorder.top || y >= gray.height() - kBorder.bottom;
    for (int x = 0; x < width; ++x) {
      // Jumps over the interior: at width 100, columns 0 to 3 are followed by 97 to 99. The
      // maximum keeps `x` from moving back in images narrower than seven pixels.
      if (x == kBorder.left && !whole_row) x = std::max(x, width - kBorder.right);
      set_pixel(output.row(y), x, gray.row(y)[x] >= threshold);
    }
  }
}

}  // namespace

void FullPass::choose_area(ImageView source) {
  // Comes before the mask tests, which sample inside the outline. It shrinks this pass's own copy,
  // and a second call would shrink it again.
  area_.outline = set_inset_tetragon(area_.outline, settings_.binarize.step_in, source.x_dpi());
  const auto fits = [&](ImageView mask) { return is_absent_or_like(mask, source, 1); };
  // A mask of one colour within the outline separates nothing, so it is dropped and a single
  // threshold serves the whole page.
  if (!fits(area_.picture_mask) || !divides_page(area_.picture_mask, area_))
    area_.picture_mask = {};
  if (!fits(area_.scanner_mask) || !settings_.binarize.avoid_scanner_bkg) area_.scanner_mask = {};
}

// Print can differ from its paper in hue alone, and then shows in a single channel.
Status FullPass::mark_color_edges(ImageView source, Image& merged) {
  struct Plane {
    GrayWeights weights;
    const binarize_channel_settings& limits;
    // Refers into `levels_`, so a level chosen for the plane reaches the caller's result.
    int& edge_level;
  };
  const binarize_settings_type& settings = settings_.binarize;
  // The order matters for merging: green marks take precedence over red, and red over blue.
  const Plane planes_by_rank[] = {
      {{.blue = 0, .green = 1, .red = 0}, settings.green, levels_.green_edge},
      {{.blue = 0, .green = 0, .red = 1}, settings.red, levels_.red_edge},
      {{.blue = 1, .green = 0, .red = 0}, settings.blue, levels_.blue_edge},
  };
  // Marks count only for the choices that the contrast slider makes: red, with green, with both.
  const bool counts = settings.red.analyze && (settings.green.analyze || !settings.blue.analyze);
  for (const Plane& plane : planes_by_rank) {
    if (!plane.limits.analyze) continue;
    const Image gray = make_gray(source, plane.weights);
    ChannelEdges edges;
    EQPX_TRY(binarize_channel({gray, plane.limits}, area_, settings_, plane.edge_level, edges));
    // The plane has been processed by now even if its marks are dropped, because that fills in its
    // edge level. Red with blue but without green is such a case.
    if (!counts) continue;
    if (merged.empty()) {
      merged = std::move(edges.marks);
    } else {
      merge_marks(edges.marks, merged);
    }
  }
  return Status::kOk;
}

Status FullPass::mark_edges(ImageView source) {
  const binarize_settings_type& settings = settings_.binarize;
  choose_area(source);
  Image color_marks;
  if (source.is_color()) {
    if (settings.analyze_color) EQPX_TRY(mark_color_edges(source, color_marks));
    // Held in a member because the views in `edges_` may point at these pixels until the picture
    // is composed.
    source = gray_ = make_gray(source, gray_weights(settings));
  }
  const Channel channel{source, settings.gray, settings.darken_oversaturated};
  EQPX_TRY(binarize_channel(channel, area_, settings_, levels_.gray_edge, edges_));
  // Colour marks fill in only where the gray channel found nothing.
  if (!color_marks.empty()) merge_marks(color_marks, edges_.marks);
  return Status::kOk;
}

Status FullPass::compose(Image& output) {
  const binarize_settings_type& settings = settings_.binarize;
  const BrightnessThresholds thresholds =
      is_given(levels_.threshold)
          ? BrightnessThresholds{levels_.threshold, levels_.threshold}
          : auto_brightness_threshold(edges_.smooth, edges_.marks, area_, settings);
  // Stored before the small text step, which reads it from here.
  levels_.threshold = thresholds.main;

  output = make_image(edges_.strokes.format(), kWhite);
  threshold_flat_areas(edges_.smooth, edges_.marks, area_, thresholds, output);
  if (settings.kill_small_diagonals) {
    const ThinStrokes hatching{settings.min_comp_size, settings.min_slant_length,
                               settings.min_aspect_ratio, 45};
    EQPX_TRY(remove_thin_strokes_at_angle(output, hatching));
  }
  // Without smoothing the sharp and the smooth image are the same, and there would be no detail to
  // bring back.
  if (settings.protect_small_text && settings.smooth_image) EQPX_TRY(restore_small_text(output));
  // Overwrites whatever the earlier steps left along the border, using the main threshold even on
  // pictures. The two filters that follow therefore work on the final border.
  threshold_border(edges_.smooth, thresholds.main, output);
  if (settings.sand_1x1) filter_bitonal_by_row_pairs(output);
  if (settings.fill_1x1) apply_bitonal_table_op(output);
  return Status::kOk;
}

// Smoothing thickens strokes and closes small counters, so the sharp image decides within them.
Status FullPass::restore_small_text(MutableImageView output) const {
  Image sharp = make_image(output.format(), kWhite);
  const LocalContrast contrast{edges_.contrast, static_cast<uint8_t>(levels_.threshold),
                               settings_.binarize.edge_aggressiveness};
  EQPX_TRY(threshold_local_contrast(edges_.sharp, contrast, sharp));
  // Columns beyond the last whole byte keep the smoothed result: at width 101, the first 96 are
  // treated.
  const int whole_bytes = output.width() / 8;
  for (int y = 0; y < output.height(); ++y) {
    const uint8_t* outside_strokes = edges_.strokes.row(y);
    const uint8_t* detail = sharp.row(y);
    uint8_t* row = output.row(y);
    for (int i = 0; i < whole_bytes; ++i) {
      // White bits are 1, so the stroke bits select the source: the smoothed result outside
      // strokes, the sharp one within. Strokes 11110000, row 10101010 and detail 00001100 give
      // 10101100.
      row[i] = (row[i] & outside_strokes[i]) | (detail[i] & ~outside_strokes[i]);
    }
  }
  return Status::kOk;
}

}  // namespace eqpx::binarization
