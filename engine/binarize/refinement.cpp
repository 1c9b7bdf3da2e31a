/*
 * Raises the edge level of a page whose background is speckled, so that specks drop out while
 * little text is lost. The strokes found so far are copied, cleared outside the measuring area and
 * classified; unless they prove speckled, the level stays as it is. Otherwise text and specks are
 * told apart, and the contrast of each is gathered from the gray image as cumulative percentages.
 * Comparing the two distributions gives the new level, with which the caller thresholds again.
 */
#include "engine/binarize/refinement.h"

#include <numeric>

#include "engine/binarize/speck_census.h"
#include "engine/core/bits.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/measure/counts.h"
#include "engine/imaging/measure/histograms.h"
#include "engine/text/lines/text_mask.h"
#include "engine/text/orientation/orientation_votes.h"

namespace eqpx::binarization {
namespace {

constexpr int kRiseReach = 3;  // Pixels.
constexpr int kNearlyAllPercent = 99;

// For each contrast level, the percentage of some pixels that have no more contrast than that.
using ContrastDistribution = std::array<int, kMaxLevel + 1>;

int min_component_size(const binarize_settings_type& settings, int dpi) {
  // The setting with the nearest nominal resolution is used: 300 dpi falls between 250 and 349 and
  // takes the one for 300.
  if (dpi >= 350) return settings.min_comp_dim_400;
  if (dpi >= 250) return settings.min_comp_dim_300;
  return dpi >= 150 ? settings.min_comp_dim_200 : settings.min_comp_dim_100;
}

// Whitens the pixels that have the colour `covered` in the mask, if there is one.
void whiten_under(ImageView mask, uint8_t covered, MutableImageView image) {
  if (mask.empty()) return;
  for (int y = 0; y < image.height(); ++y) {
    // Sets each bit whose mask bit equals that of `covered`. For black, a mask byte of 11110000
    // gives 00001111, which whitens the last four pixels.
    for (int i = 0; i < image.row_bytes(); ++i) image.row(y)[i] |= ~(mask.row(y)[i] ^ covered);
  }
}

int picture_percent(ImageView mask) {
  if (mask.empty()) return 0;
  // Dividing by the height first keeps the product small. With 400000 black pixels in 1000 rows of
  // 800, this is 400 * 100 / 800, or 50.
  return count_black_in_area(mask, mask.bounds()) / mask.height() * 100 / mask.width();
}

// Text is what the direction networks take for characters or, if that is little, what forms lines.
Status find_text_mask_for_binarization(ImageView analysed, BinarizerSettings& settings,
                                       Image& mask) {
  region_list_type regions;
  EQPX_TRY(find_connected_regions(analysed, regions));
  if (settings.binarize.text_by_auto_orientation) {
    // These changes stay in the caller's settings after the call.
    settings.orientation.min_acceptance_count = settings.binarize.num_text_comp;
    settings.orientation.try_other_polarity = false;
    int found = 0;
    EQPX_TRY(recognize_orientation_samples(analysed, regions, settings.orientation, mask, found));
    // On sparse pages half of the regions suffice: with a minimum of 50 and 60 regions, 30 are
    // enough.
    if (found >= std::min(settings.orientation.min_comp_count, count_of(regions) / 2)) {
      return Status::kOk;
    }
  }
  const int min_size = min_component_size(settings.binarize, analysed.x_dpi());
  mask = find_text_lines_for_binarization(analysed, regions, min_size, settings.find_text);
  return Status::kOk;
}

// By how much the brightest pixel nearby exceeds this one.
int rise_at(ImageView gray, int x, int y) {
  // Reads a square of 7 by 7 pixels, so the caller must stay three pixels away from every side.
  // The pixel itself is included, which keeps the result from being negative.
  uint8_t brightest = 0;
  for (int row = y - kRiseReach; row <= y + kRiseReach; ++row) {
    const uint8_t* centre = gray.row(row) + x;
    brightest =
        std::max(brightest, *std::max_element(centre - kRiseReach, centre + kRiseReach + 1));
  }
  return brightest - gray.row(y)[x];
}

// Of the pixels that are black in `mask`.
ContrastDistribution text_contrast_distribution(ImageView gray, ImageView mask,
                                                const PageArea& area, int step) {
  Histogram rises{};
  const Interval rows = area.rows(gray.height());
  for (int y = rows.first + kRiseReach; y <= rows.last - kRiseReach; y += step) {
    const Interval columns = area.columns(y, gray.width());
    const uint8_t* bits = mask.row(y);
    // Skipping the outer bytes gives rise_at its margin at the sides. The step counts whole bytes
    // here but single rows above.
    for (int byte = columns.first / 8 + 1; byte < columns.last / 8 - 1; byte += step) {
      if (bits[byte] == kWhite) continue;
      for (int x = 8 * byte; x < 8 * byte + 8; ++x) {
        if (is_black(bits, x)) ++rises[rise_at(gray, x, y)];
      }
    }
  }
  ContrastDistribution percents;
  std::partial_sum(rises.begin(), rises.end(), percents.begin());
  // Without any sampled pixels the percentages stay 0 instead of being divided by zero.
  if (const int total = percents.back(); total > 0) {
    for (int& count : percents) count = static_cast<int>(int64_t{count} * 100 / total);
  }
  return percents;
}

// The highest contrast to give up: as much as the allowed loss of text permits, but less if all
// specks are gone sooner.
int highest_dropped_level(const ContrastDistribution& text, const ContrastDistribution& specks,
                          int start, int allowed_loss) {
  // Climbs while the text loss is allowed, then descends if the specks are gone. Say the start is
  // 20 and the allowed loss 4, with text at 10 percent at level 20, 12 at 26, 14 at 30 and 16 at
  // 31, and specks at 97 at 25 and 100 from 26 on. The climb ends at 30; the descent stops at 26,
  // below which specks return, and gives 25.
  const auto loss_at = [&](int level) { return text[level] - text[start]; };
  int level = start;
  while (level < kMaxLevel && text[level + 1] < kNearlyAllPercent &&
         loss_at(level + 1) <= allowed_loss) {
    ++level;
  }
  const int specks_gone = specks[level];
  if (specks_gone < kNearlyAllPercent) return level;
  for (;; --level) {
    if (text[level] > 0 && loss_at(level) < allowed_loss / 2) return level;
    // At the start this returns one level less, which the caller's increment turns back into the
    // start.
    if (level == start || specks[level - 1] < specks_gone) return level - 1;
  }
}

}  // namespace

Status raise_contrast_above_specks(ImageView gray, ImageView strokes, const PageArea& area,
                                   BinarizerSettings& settings, int& edge_level) {
  const binarize_settings_type& own = settings.binarize;
  // A copy, because the caller still needs the full strokes if the level does not change.
  Image analysed = image_create_copy(strokes);
  whiten_outside_tetragon(analysed, area.outline);
  whiten_under(area.scanner_mask, kWhite, analysed);
  whiten_under(area.picture_mask, kBlack, analysed);

  SpeckCensus census;
  EQPX_TRY(classify_specks(analysed, picture_percent(area.picture_mask), own, census));
  if (census.kind != PrintSurface::kSpeckled) return Status::kOk;

  Image text_mask;
  EQPX_TRY(find_text_mask_for_binarization(analysed, settings, text_mask));
  const ContrastDistribution text = text_contrast_distribution(gray, text_mask, area, own.step);
  const ContrastDistribution specks =
      text_contrast_distribution(gray, census.specks, area, own.step);
  const int dropped = highest_dropped_level(text, specks, edge_level, own.allowed_text_loss_perc);
  // The first level above the dropped ones, capped by the gray channel's limit whichever channel
  // is being treated.
  edge_level = clamp_to_byte(std::min(dropped + 1, own.gray.max_allowed_contrast));
  return Status::kOk;
}

}  // namespace eqpx::binarization
