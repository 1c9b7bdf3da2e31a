/*
 * Finds the rows and columns of the single text line in an ID-card field. The field is made 1-bit
 * and its black pixels are counted by row; edge profiles then suggest a band, which later steps
 * refine in place through the same FieldLine. A dash may recentre it, fit_height brings it towards
 * the expected line height, and reach_for_marks adds accents and descenders. Margins and the
 * widening of the columns come last, as they depend on the final rows. A caller that passes
 * `binarized` gets just the 1-bit image and the default line.
 */
#include "engine/zones/id_card/field_lines.h"

#include <algorithm>
#include <cstdlib>

#include "engine/binarize/binarize.h"
#include "engine/core/bits.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/measure/counts.h"
#include "engine/records/settings/find_text_settings.h"
#include "engine/text/lines/guided_detection.h"
#include "engine/zones/common/zone_colour.h"
#include "engine/zones/id_card/edge_candidates.h"

namespace eqpx {
namespace {

constexpr int kPairTolerancePercent = 19;
constexpr int kTextRowPixels = 11;  // Black pixels from which a row is text, not specks.

ZoneColorFlags ink_flags(int mode) {
  // Modes outside 1 to 6 fall back to the neutral colour.
  return single_color_flag(mode >= 1 && mode <= 6 ? mode : kNeutralZoneColor);
}

Status binarize_field(const FieldLineRequest& request, ImageView field, Image& bitonal) {
  find_text_settings_type settings;
  EQPX_TRY(CFindText_LoadSettings(nullptr, Bag::kDefaults, settings));
  const int lh = request.line_height;
  // A line height of 40 allows characters of up to 60 pixels, and from 28, or from 20 with the low
  // minimum.
  settings.max_height = lh * 150 / 100;
  settings.min_height = request.low_min_height ? lh / 2 : lh * 70 / 100;
  if (request.use_recognition) {
    // The finder draws only what it reads: the rest must be white already.
    EQPX_TRY(image_create(bitonal, field.format().as_bitonal(), kWhite));
    settings.find_alt_char_pieces = true;
    settings.max_comp_page_ratio = 1;
    // The line finder gets its heights as pixels at 200 dpi: at 300 dpi, 60 becomes 40 and 28
    // becomes 18. A resolution of 0 is raised to 1 to keep the division valid.
    const int dpi = std::max(field.y_dpi(), 1);
    settings.min_height = settings.min_height * 200 / dpi;
    settings.max_height = settings.max_height * 200 / dpi;
    return find_text_lines_in_band(nullptr, bitonal, {}, request.accept_dashes, field, settings);
  }
  BinarizerSettings binarizer;
  EQPX_TRY(load_binarizer_settings(request.store, request.bag, binarizer,
                                   {.cleanup_slider = 3, .contrast_slider = 3}));
  binarizer.binarize.step_in = 0;
  binarizer.binarize.do_adv_clarity = false;
  return binarize_image(field, corners_of(field.bounds()), binarizer, bitonal);
}

// The candidates count with a weight of 100 when they stand out from the first row searched.
void choose_band(const RowProfiles& profiles, int f, FieldLine& line) {
  const int s = f / 10;
  // Tops are sought in the upper half and bottoms in the lower half, with second edges more than a
  // tenth of the height away.
  const std::array<EdgePeak, 2> tops = find_edge_candidates(profiles.top_edges, 1, f / 2, s);
  const std::array<EdgePeak, 2> bottoms = find_edge_candidates(profiles.bottom_edges, -1, f / 2, s);
  const auto weight = [](const EdgePeak& edge) { return edge.beats_start ? 100 : 0; };
  line.top = tops[0].row, line.bottom = bottoms[0].row;
  // Starting at -1 lets a pair of weight 0 win. Equal weights keep the earlier pair, and the
  // strongest edges come first.
  int best = -1;
  for (const auto& [top, bottom] :
       {std::pair{tops[0], bottoms[0]}, std::pair{tops[1], bottoms[0]},
        std::pair{tops[0], bottoms[1]}, std::pair{tops[1], bottoms[1]}}) {
    if (top.row < 0 || bottom.row < 0) continue;
    // The percentage is truncated: with `f` at 50, a band 9 rows off gives 18 and passes, while 10
    // rows off gives 20 and is skipped.
    if (std::abs(bottom.row - top.row + 1 - f) * 100 / f > kPairTolerancePercent) continue;
    if (weight(top) + weight(bottom) > best) {
      best = weight(top) + weight(bottom);
      line.top = top.row, line.bottom = bottom.row;
    }
  }
  const double ratio = static_cast<double>(line.bottom - line.top + 1) / f;
  if (ratio < 0.8 || ratio > 1.2) line.top = tops[0].row, line.bottom = bottoms[0].row;
}

// A dash of a field that may hold only one: the line is centred on it.
void centre_on_dash(const FieldLineRequest& request, Image& bitonal, int min_height,
                    FieldLine& line) {
  region_list_type regions;
  // If the regions cannot be found, the band stays as it was.
  if (failed(find_connected_regions(bitonal, regions))) return;
  const int width = bitonal.width(), height = bitonal.height();
  const int big = request.line_height * 150 / 100, dpi = bitonal.x_dpi();
  const Rect area{request.left_start, request.top_start, width - request.right_margin,
                  height - request.bottom_margin};
  int centre = (request.top_start + height - request.bottom_margin) / 2;
  bool chosen = false;
  for (const region_type& region : regions) {
    const double ratio = static_cast<double>(region.height()) / region.width();
    // A dash is flat, more than half filled, clear of the borders and in proportion to the line.
    // At 200 dpi, with a line height of 40 and `min_height` 28, a solid bar of 40 by 10 passes:
    // its ratio is 0.25, and it needs a width of 28 and a height of 9.
    const bool dash = ratio > 0.085 && ratio < 0.41 && region.pixel_count * 2 > region.area() &&
                      region.top != 0 && region.left != 0 && region.bottom < height - 1 &&
                      region.right < width - 1 && region.height() * 2 < height &&
                      region.right - region.left < big * dpi / 200 &&
                      region.bottom - region.top < big * dpi / 200 &&
                      region.width() >= min_height * dpi / 200 &&
                      region.height() >= min_height * dpi / 600;
    if (!dash) continue;
    bitonal_set_runs(bitonal, region.runs);  // Removed from the field.
    if (!rects_intersect(region, area)) continue;
    const int own = (region.top + region.bottom) / 2;
    // `centre` starts at the middle of the area, so the lowest dash below that middle decides;
    // dashes higher up are erased but do not move the line.
    if (own > centre) centre = own, chosen = true;
  }
  if (!chosen) return;
  const int lh = request.line_height;
  line.top = centre - lh / 2, line.bottom = centre + lh / 2;
  if (line.top < 0) line.top = 0, line.bottom = lh;
  if (line.bottom >= height) line.bottom = height - 1, line.top = line.bottom - lh;
}

// The first empty row after text, scanning from `from` by `step` for `count` rows, and the score.
std::pair<int, int64_t> scan_cut(const Vector<int>& black, int from, int step, int count,
                                 int width) {
  // Text rows add their ink, and speck rows cost a full width. With a width of 200, rows of 50,
  // 60, 3 and 0 score -90 and cut at the fourth. Empty rows before the text are passed over.
  int64_t score = 0;
  bool text = false;
  for (int i = 0, r = from; i < count && r >= 0 && r < count_of(black); ++i, r += step) {
    if (black[r] >= kTextRowPixels) {
      score += black[r];
      text = true;
    } else if (black[r] > 0) {
      score -= width;
    } else if (text) {
      return {r, score};
    }
  }
  return {-1, score};
}

void fit_height(const FieldLineRequest& request, const Vector<int>& black,
                const Vector<int64_t>& darkness, int width, FieldLine& line) {
  const int lh = request.line_height, last = count_of(black) - 1;
  // A band that is too low grows row by row towards the darker neighbour, downwards on a tie,
  // until it is high enough or fills the field.
  if (line.bottom - line.top + 1 < lh) {
    while (line.bottom - line.top + 1 < lh) {
      const bool down_free = line.bottom<last, up_free = line.top> 0;
      if (!down_free && !up_free) break;
      bool down = line.top == 0 || !up_free;
      if (down_free && up_free && line.top != 0 && line.bottom != last) {
        down = darkness[line.bottom + 1] >= darkness[line.top - 1];
      }
      if (line.bottom == last) down = false;
      (down ? line.bottom : line.top) += down ? 1 : -1;
    }
    return;
  }
  if (line.bottom - line.top + 1 == lh) return;
  // A band that is too high is scanned inwards from both edges, over about 120 percent of the line
  // height, for an empty row where a second line of text could be split off.
  const int w = lh * 120 / 100, half = lh / 2;
  const auto [top_cut, top_score] =
      scan_cut(black, line.top, 1, std::min(line.top + w, last) - line.top, width);
  const auto [bottom_cut, bottom_score] =
      scan_cut(black, line.bottom, -1, line.bottom - std::max(line.bottom - w, 0) + 1, width);
  // If just one scan meets a gap, the text on that side is kept. With no gap at all, the side with
  // the better score keeps one line height.
  if (top_cut >= 0 && bottom_cut < 0) {
    line.bottom = top_cut;
  } else if (bottom_cut >= 0 && top_cut < 0) {
    line.top = bottom_cut;
  } else if (top_cut < 0) {
    if (top_score > bottom_score) {
      line.bottom = line.top + lh;
    } else {
      line.top = line.bottom - lh;
    }
  } else {
    // With two gaps, a run of at most half the line height is dropped in favour of a taller one.
    // If both are taller, the one nearer the middle of the field stays, the upper on a tie; if
    // both are short, the band is unchanged.
    const int dt = top_cut - line.top, db = line.bottom - bottom_cut;
    const int middle = count_of(black) / 2;
    if (db <= half) {
      if (dt > half) line.bottom = top_cut;
    } else if (dt <= half) {
      line.top = bottom_cut;
    } else if (std::abs((line.bottom + bottom_cut) / 2 - middle) >=
               std::abs((line.top + top_cut) / 2 - middle)) {
      line.bottom = top_cut;
    } else {
      line.top = bottom_cut;
    }
  }
}

// The window of `lh` rows with the most ink.
void inkiest_window(const Vector<int>& black, int lh, FieldLine& line) {
  int64_t best = -1;
  // The topmost of equal windows wins, and a field with fewer rows than `lh` leaves the line
  // untouched.
  for (int top = 0; top + lh <= count_of(black); ++top) {
    int64_t sum = 0;
    for (int r = top; r < top + lh; ++r) sum += black[r];
    if (sum > best) best = sum, line.top = top, line.bottom = top + lh - 1;
  }
}

// Takes in the faint rows of marks above the line and of descenders below it, backing off two rows
// from the ink of a neighbouring line that such a walk runs into.
void reach_for_marks(const FieldLineRequest& request, const Vector<int>& black, int width,
                     FieldLine& line) {
  // For a line height of 40 and a width of 300, the walk covers up to 8 rows, each with fewer than
  // 30 black pixels.
  const int reach = request.line_height / 5, faint = width / 10;
  const int last = count_of(black) - 1;
  if (request.accents) {
    const int limit = std::max(line.top - reach, 0);
    bool moved = false;
    for (int r = line.top - 1; r >= limit; --r) {
      if (black[r] < faint) {
        line.top = r, moved = true;
        continue;
      }
      if (moved) line.top = std::max(line.top + 2, limit);
      break;
    }
  }
  if (request.descenders) {
    // `start` keeps the back-off from cutting into the line: after a single step down, going back
    // two rows would end above it.
    const int start = line.bottom, limit = std::min(line.bottom + reach, last);
    bool moved = false;
    for (int r = line.bottom + 1; r <= limit; ++r) {
      if (black[r] < faint) {
        line.bottom = r, moved = true;
        continue;
      }
      if (moved) line.bottom = std::max(line.bottom - 2, start);
      break;
    }
  }
}

bool column_has_ink(ImageView bitonal, int x, int top, int bottom) {
  for (int y = std::max(top, 0); y <= std::min(bottom, bitonal.height() - 1); ++y) {
    if (is_black(bitonal.row(y), x)) return true;
  }
  return false;
}

}  // namespace

Status locate_id_card_text_lines(const FieldLineRequest& request, ImageView colour_field,
                                 ImageView field, Image* binarized, FieldLine& line) {
  const int width = field.width(), height = field.height();
  line = {0, height - 1, request.left_start, width - request.right_margin - 1};
  Image bitonal;
  EQPX_TRY(binarize_field(request, field, bitonal));
  if (binarized) {
    *binarized = std::move(bitonal);
    return Status::kOk;
  }
  const Rect columns{std::clamp(request.left_start, 0, width - 1), 0,
                     std::clamp(width - request.right_margin, 0, width - 1), height - 1};
  Vector<int> black(height, 0);
  calc_horz_projection_bw(bitonal, columns, black);
  Vector<int64_t> darkness(height, 0);
  // The sum reads one gray byte a pixel, so fit_height can compare rows that hold no black pixels.
  for (int y = 0; y < height; ++y) {
    const uint8_t* gray = field.row(y);
    for (int x = columns.left; x <= columns.right; ++x) darkness[y] += 255 - gray[x];
  }
  int64_t ink = 0;
  for (int count : black) ink += count;
  const int f = std::max(height - 1, 1);

  // Text found by reading it spans the field already.
  if (!(request.use_recognition && ink > 0)) {
    RowProfiles profiles;
    EQPX_TRY(zone_row_transition_profiles(field.bounds(), ink_flags(request.ink.mode), 0, width, 0,
                                          bitonal, colour_field, profiles));
    choose_band(profiles, f, line);
  }
  const int min_height =
      request.low_min_height ? request.line_height / 2 : request.line_height * 70 / 100;
  const int area_width = width - request.right_margin - request.left_start;
  // Dashes are considered only in a sparse field: with 200 columns and a line height of 40, below
  // 2000 black pixels.
  if (request.accept_dashes && ink < int64_t{area_width} * request.line_height / 4) {
    centre_on_dash(request, bitonal, min_height, line);
    // Erased dashes must leave the row counts, while `ink` keeps the earlier total, so a field
    // that held only a dash still counts as inked below.
    calc_horz_projection_bw(bitonal, columns, black);
  }
  // A band over the full height is left alone, as when recognition has drawn the ink and
  // choose_band was skipped.
  if (ink > 0 && !(line.top == 0 && line.bottom == height - 1)) {
    fit_height(request, black, darkness, width, line);
  } else if (ink == 0) {
    inkiest_window(black, request.line_height, line);
  }
  reach_for_marks(request, black, width, line);

  const int last = height - 1;
  // A line that sticks out is shifted with its height, not cut.
  if (line.top < 0) line.bottom -= line.top, line.top = 0;
  if (line.bottom > last) line.top -= line.bottom - last, line.bottom = last;
  // Line heights of 32 to 47 also give 2 rows; 64 gives 4.
  const int margin = request.line_height < 32 ? 2 : request.line_height / 16;
  line.top = std::max(0, line.top - margin);
  line.bottom = std::min(last, line.bottom + margin);

  // The columns must lie in the image before column_has_ink reads them. Each edge then moves
  // outwards until its column is empty, so a character crossing the margin is taken in whole.
  line.left = std::clamp(line.left, 0, width - 1);
  line.right = std::clamp(line.right, 0, width - 1);
  while (line.left > 0 && column_has_ink(bitonal, line.left, line.top, line.bottom)) --line.left;
  while (line.right < width - 1 && column_has_ink(bitonal, line.right, line.top, line.bottom)) {
    ++line.right;
  }
  return Status::kOk;
}

}  // namespace eqpx
