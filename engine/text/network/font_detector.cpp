/*
 * Finds the characters of one or two fonts in a band by scoring each character-like region with
 * the detector networks. A gray or colour band is first reduced to one level per pixel and
 * thresholded to 1 bit; a 1-bit band is used directly, and so changed by the speck filter.
 * Connected regions of a suitable shape are then sampled to grids, which are scored or looked up
 * among remembered verdicts. A region whose best label is the match label, by enough margin, joins
 * the matches.
 */
#include "engine/text/network/font_detector.h"

#include <algorithm>
#include <cstring>

#include "engine/core/bits.h"
#include "engine/core/cloned.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/imaging/pixel_rows.h"
#include "engine/text/network/char_classifier.h"
#include "engine/text/network/char_region.h"

namespace eqpx {
namespace {

// Ink is black in the columns [start, end) of each row, and all else white.
Status threshold_band(ImageView levels, const FontSearch& search, Image& bitonal) {
  EQPX_TRY(image_create(bitonal, levels.format().as_bitonal(), kWhite));
  const int width = levels.width();
  // Empty spans leave no rows, so everything stays white here, whereas ink_levels takes two empty
  // spans to mean the whole band.
  const int rows =
      std::min({levels.height(), count_of(search.row_starts), count_of(search.row_ends)});
  // Levels run from 0 to 255: a threshold above 256 acts as 256, and one below 1 finds no ink.
  if (search.threshold <= 0) return Status::kOk;
  // A threshold of 128 makes 127 the highest ink level. Comparing with the level just below lets
  // 256 fit a byte as 255, and the return above keeps 0 from wrapping round to 255.
  const auto highest_ink = static_cast<uint8_t>(std::min(search.threshold, 256) - 1);
  Vector<uint8_t> pixels(width);
  uint8_t* const out = pixels.data();
  for (int y = 0; y < rows; ++y) {
    const int start = std::clamp(search.row_starts[y], 0, width);
    const int end = std::clamp(search.row_ends[y], start, width);
    if (start == end) continue;
    // Only the bytes that the span touches are packed; the rest of the row stays white.
    const int first = start / 8 * 8;
    const int last = std::min((end + 7) / 8 * 8, width);
    const uint8_t* const level = levels.row(y);
    // With a span of 13 to 30, pixels 8 to 32 are packed into bytes 1 to 3. The buffer still holds
    // earlier rows, so the pixels on both sides of the span must be whitened first.
    std::memset(out + first, kWhite, start - first);
    for (int x = start; x < end; ++x) out[x] = level[x] <= highest_ink ? kBlack : kWhite;
    std::memset(out + end, kWhite, last - end);
    imaging::pack_bits({out + first, out + last}, bitonal.row(y) + first / 8);
  }
  return Status::kOk;
}

// b0 + 4 b1 + b2 < 6 t holds just when its sixth, rounded down, is below t.
template <int kChannels>
[[gnu::always_inline]] inline void colour_levels(const uint8_t* pixels, int width,
                                                 uint8_t* levels) {
  for (int x = 0; x < width; ++x) {
    const uint8_t* pixel = pixels + kChannels * x;
    // The weights add up to 6, so the result never exceeds 255: bytes 30, 100 and 50 give 480 / 6
    // = 80.
    levels[x] =
        kChannels == 1 ? pixel[0] : static_cast<uint8_t>((pixel[0] + 4 * pixel[1] + pixel[2]) / 6);
  }
}

void gray_levels(const uint8_t* pixels, int width, uint8_t* levels) {
  colour_levels<1>(pixels, width, levels);
}

// Colour rows, which the compiler widens for AVX2; integer work, so every clone gives the same
// levels.
EQPX_CLONED_FOR_AVX2 void three_channel_levels(const uint8_t* pixels, int width, uint8_t* levels) {
  colour_levels<3>(pixels, width, levels);
}

EQPX_CLONED_FOR_AVX2 void four_channel_levels(const uint8_t* pixels, int width, uint8_t* levels) {
  colour_levels<4>(pixels, width, levels);
}

void keep_if_matched(const FontTest& test, const Ranking& ranking, const Rect& box,
                     Vector<FontMatch>& matches) {
  if (kCharAlphabets[test.slot][ranking.best] == kMatchLabel && ranking.margin > test.min_margin &&
      count_of(matches) < test.capacity) {
    matches.push_back({box, ranking.margin});
  }
}

}  // namespace

Image ink_levels(ImageView band, std::span<const int> row_starts, std::span<const int> row_ends) {
  Image levels = make_image(band.format().as_gray(), kWhite);
  const int width = band.width();
  const int channels = band.channels();
  const auto level_row = channels == 1   ? gray_levels
                         : channels == 3 ? three_channel_levels
                                         : four_channel_levels;
  const bool whole = row_starts.empty() && row_ends.empty();
  const int rows =
      whole ? band.height() : std::min({band.height(), count_of(row_starts), count_of(row_ends)});
  for (int y = 0; y < rows; ++y) {
    const int start = whole ? 0 : std::clamp(row_starts[y], 0, width);
    const int end = whole ? width : std::clamp(row_ends[y], start, width);
    level_row(band.row(y) + start * channels, end - start, levels.row(y) + start);
  }
  return levels;
}

Status recognize_text_line(MutableImageView band, const FontSearch& search, FontMatches& matches) {
  matches = {};
  Image thresholded;
  if (!band.is_bitonal()) {
    // Declared outside the branch below because `levels` may only view it, and must stay valid
    // until the threshold is applied.
    Image own_levels;
    if (search.levels.empty() && band.channels() > 1) {
      own_levels = ink_levels(band, search.row_starts, search.row_ends);
    }
    const ImageView levels = !search.levels.empty() ? search.levels
                             : band.channels() > 1  ? ImageView(own_levels)
                                                    : ImageView(band);
    EQPX_TRY(threshold_band(levels, search, thresholded));
  }
  const MutableImageView bitonal = band.is_bitonal() ? band : MutableImageView(thresholded);
  filter_components_by_table(bitonal);
  region_list_type regions;
  EQPX_TRY(find_connected_regions(bitonal, regions));

  const CharShapeLimits limits{.min_side = search.min_side};
  // These point into `regions`, which must stay unchanged until the last loop is done.
  Vector<const region_type*> candidates;
  for (const region_type& region : regions) {
    if (is_char_like_region(limits, bitonal, region)) candidates.push_back(&region);
  }
  const int capacity =
      std::min(search.first.capacity, search.second ? search.second->capacity : INT_MAX);
  // With a capacity of 50 and 60 candidates a list could fill up. Skipping a region would then let
  // in a later match that full scoring drops, so the caller is not asked.
  const bool asks_wants = search.wants && count_of(candidates) <= capacity;

  const NetworkRegistry registry = char_networks();
  SlotScores scores;
  // A verdict only tells whether the match label wins by the test's margin, which the looks at
  // a picture often settle before the last.
  std::array<Lead, char_slot::kCount> leads{};
  for (const FontTest* test : {&search.first, search.second ? &*search.second : nullptr}) {
    if (!test || test->slot < 0 || test->slot >= char_slot::kCount) continue;
    Lead& lead = leads[test->slot];
    // Two tests of one slot settle a picture only by the smaller margin.
    const double margin =
        lead.label < 0 ? test->min_margin : std::min(lead.margin, test->min_margin);
    lead = {static_cast<int>(kCharAlphabets[test->slot].find(kMatchLabel)), margin};
  }
  const auto judge = [&](const CharGrid& grid, FontWants wants) {
    // Two tests of one slot set the same bit, and that slot is scored once. A slot settled early
    // holds scores that fail its margin, so keep_if_matched still turns the region down.
    const NetworkQuery query{.slot_mask = (wants.first ? slot_bit(search.first.slot) : 0) |
                                          (wants.second ? slot_bit(search.second->slot) : 0),
                             .averaging = kFontDetectorSampling.averaging,
                             .leads = leads};
    run_char_network(grid, registry, query, scores);
    return FontVerdict{wants.first ? argmax_scores(scores[search.first.slot]) : Ranking(),
                       wants.second ? argmax_scores(scores[search.second->slot]) : Ranking()};
  };
  const FontWants all{true, search.second.has_value()};
  for (const region_type* region : candidates) {
    FontWants wants = asks_wants ? search.wants(*region) : all;
    // Guards the uses of search.second, which may be unset although FontWants asks for both by
    // default.
    wants.second = wants.second && all.second;
    if (!wants.first && !wants.second) continue;
    const CharGrid grid = sample_char_candidate(band, bitonal, *region, search.threshold);
    // Only whole verdicts are remembered.
    const bool whole = wants.first && wants.second == all.second;
    FontVerdict verdict;
    if (!search.verdicts) {
      verdict = judge(grid, wants);
    } else if (whole) {
      verdict = search.verdicts->of(grid, [&](const CharGrid& seen) { return judge(seen, all); });
    } else if (const FontVerdict* known = search.verdicts->find(grid)) {
      // A stored verdict covers both detectors, so it also answers for one.
      verdict = *known;
    } else {
      // Used but not stored: it leaves the other detector's ranking unset, which a later full
      // question would take for an answer.
      verdict = judge(grid, wants);
    }
    // A remembered verdict may hold a match that is not wanted here, so the wants are checked
    // again. Matches keep the order of the regions.
    if (wants.first) keep_if_matched(search.first, verdict.first, *region, matches.first);
    if (wants.second) keep_if_matched(*search.second, verdict.second, *region, matches.second);
  }
  return Status::kOk;
}

}  // namespace eqpx
