#include "engine/text/network/font_detector.h"

#include <algorithm>

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/text/network/char_classifier.h"
#include "engine/text/network/char_region.h"

namespace eqpx {
namespace {

// Blackens the ink among the columns [start, end) of a white 1-bit row, a byte at a time.
template <int kChannels>
void threshold_span(const uint8_t* levels, int start, int end, int threshold, uint8_t* bits) {
  int x = start;
  const auto threshold_singly = [&](int stop) {
    for (; x < stop; ++x) {
      if (is_ink_below(levels, x, kChannels, threshold)) set_black(bits, x);
    }
  };
  threshold_singly(std::min((start + 7) / 8 * 8, end));
  for (; x + 8 <= end; x += 8) {
    unsigned ink = 0;
    for (int bit = 0; bit < 8; ++bit) {
      ink = ink << 1 | is_ink_below(levels, x + bit, kChannels, threshold);
    }
    bits[x / 8] = static_cast<uint8_t>(~ink);
  }
  threshold_singly(end);
}

Status threshold_band(ImageView band, const FontSearch& search, Image& bitonal) {
  EQPX_TRY(image_create(bitonal, band.format().as_bitonal(), kWhite));
  const auto threshold_row = band.channels() == 1   ? threshold_span<1>
                             : band.channels() == 3 ? threshold_span<3>
                                                    : threshold_span<4>;
  const int rows =
      std::min({band.height(), count_of(search.row_starts), count_of(search.row_ends)});
  for (int y = 0; y < rows; ++y) {
    threshold_row(band.row(y), std::clamp(search.row_starts[y], 0, band.width()),
                  std::min(search.row_ends[y], band.width()), search.threshold, bitonal.row(y));
  }
  return Status::kOk;
}

void keep_if_matched(const FontTest& test, const SlotScores& scores, const Rect& box,
                     Vector<FontMatch>& matches) {
  const Ranking ranking = argmax_scores(scores[test.slot]);
  if (kCharAlphabets[test.slot][ranking.best] == kMatchLabel && ranking.margin > test.min_margin &&
      count_of(matches) < test.capacity) {
    matches.push_back({box, ranking.margin});
  }
}

}  // namespace

Status recognize_text_line(MutableImageView band, const FontSearch& search, FontMatches& matches) {
  matches = {};
  Image thresholded;
  if (!band.is_bitonal()) EQPX_TRY(threshold_band(band, search, thresholded));
  const MutableImageView bitonal = band.is_bitonal() ? band : MutableImageView(thresholded);
  filter_components_by_table(bitonal);
  region_list_type regions;
  EQPX_TRY(find_connected_regions(bitonal, regions));

  const CharShapeLimits limits{.min_side = search.min_side};
  const NetworkQuery query{.slot_mask = slot_bit(search.first.slot) |
                                        (search.second ? slot_bit(search.second->slot) : 0),
                           .averaging = kFontDetectorSampling.averaging};
  const NetworkRegistry registry = char_networks();
  SlotScores scores;
  for (const region_type& region : regions) {
    if (!is_char_like_region(limits, bitonal, region)) continue;
    const CharGrid grid = sample_char_candidate(band, bitonal, region, search.threshold);
    run_char_network(grid, registry, query, scores);
    keep_if_matched(search.first, scores, region, matches.first);
    if (search.second) keep_if_matched(*search.second, scores, region, matches.second);
  }
  return Status::kOk;
}

}  // namespace eqpx
