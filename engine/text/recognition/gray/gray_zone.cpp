/*
 * Turns a gray or color zone into a 1-bit image by reading it at a series of thresholds and
 * cutting each character at its own. The readings are linked into chains and voted on, then merged
 * from the highest level down, and the winners are moved towards a common level before they are
 * drawn. All this works on a copy of the line, so the caller's line changes only in the final
 * reading of the composed image.
 */
#include "engine/text/recognition/gray/gray_zone.h"

#include "engine/core/bits.h"
#include "engine/records/field_template.h"
#include "engine/text/recognition/gray/char_merge.h"
#include "engine/text/recognition/gray/level_chains.h"
#include "engine/text/recognition/recognize_text.h"

namespace eqpx {
namespace {

using namespace textread;

constexpr int kFreeTextLevels = 20;
constexpr int kFixedTextLevels = 24;

// Level 0 cuts at 1, level 19 at 115 and level 23 at 139. A higher level turns more of the gray
// into ink.
constexpr int threshold_of(int level) { return 6 * level + 1; }

// `line` is taken by value because each reading overwrites its text and boxes.
Status read_levels(text_line_type line, ImageView gray, Vector<ZoneChars>& levels) {
  line.candidate_pass = true;
  levels.resize(line.field_template.starts_with(kPositionItem) ? kFixedTextLevels
                                                               : kFreeTextLevels);
  Image bitonal;
  for (int level = count_of(levels) - 1; level >= 0; --level) {
    EQPX_TRY(threshold_image_fixed(gray, threshold_of(level), bitonal));
    EQPX_TRY(recognize_bitonal_zone(line, bitonal));
    levels[level] = collect_line_chars(line, level);
  }
  return Status::kOk;
}

// The characters of the zone, each with the level at which to cut it.
ZoneChars choose_characters(Vector<ZoneChars>& levels, std::string_view diacritic_list) {
  // This must come before the copy below: it writes the chain, score and best level into `levels`,
  // and the copies carry them along. It also keeps pointers into `levels`, which may not be
  // resized after this.
  const LevelChains chains(levels, diacritic_list);
  ZoneChars chars = levels.back();
  for (int level = count_of(levels) - 2; level >= 0; --level) {
    resolve_char_candidates(levels[level], chars);
  }
  int level_sum = 0;
  for (const zone_char_type& c : chars) level_sum += c.best_level;
  for (zone_char_type& c : chars) {
    // The sum is taken before any character changes, so all aim at the same level: 8, 9 and 12
    // give 29 / 3 = 9. With no characters the division is never reached.
    if (c.ch != '-') c = chains.reading_near(c, level_sum / count_of(chars));
  }
  return chars;
}

Image compose(ImageView gray, const ZoneChars& chars) {
  Image composed = make_image(gray.format().as_bitonal(), kWhite);
  for (const zone_char_type& c : chars) {
    const int threshold = threshold_of(c.best_level);
    for (int y = c.top; y <= c.bottom; ++y) {
      for (int x = c.left; x <= c.right; ++x) {
        // At level 9 the threshold is 55, so 54 becomes ink and 55 stays white. Ink is only added,
        // so overlapping boxes keep the ink of both, and whatever lies outside the boxes is
        // dropped.
        if (gray.row(y)[x] < threshold) set_black(composed.row(y), x);
      }
    }
  }
  return composed;
}

Status binarize_by_reading(GrayWeights weights, const text_line_type& line, ImageView zone,
                           Image& composed) {
  // It holds the pixels that `zone` views after a conversion, so it must live until the composing
  // is done.
  Image converted;
  if (zone.is_color()) {
    converted = make_image(zone.format().as_gray());
    EQPX_TRY(convert_to_gray_weighted(zone, weights, converted));
    zone = converted;
  }
  if (!zone.is_gray()) return Status::kBadChannel;
  Vector<ZoneChars> levels;
  EQPX_TRY(read_levels(line, zone, levels));
  composed = compose(zone, choose_characters(levels, line.diacritic_list));
  return Status::kOk;
}

}  // namespace

Status recognize_bitonal_zone(text_line_type& line, ImageView zone) {
  line.corners = corners_of(zone.bounds());
  line.char_height = zone.height() - 1;
  line.inverted = line.recognition_skipped = false;
  line.blank_dist_coe = 1;
  line.signature_score = -1;
  line.clear_text();
  // A line of another kind is left without text, yet that counts as success.
  return line.kind == LineKind::kMachinePrint ? recognize_text_line_bitonal(line, zone)
                                              : Status::kOk;
}

Status recognize_gray_text_zone(GrayWeights weights, bool write_back, text_line_type& line,
                                Image& composed, ImageView zone) {
  if (zone.is_bitonal()) {
    composed = image_create_copy(zone);
  } else {
    EQPX_TRY(binarize_by_reading(weights, line, zone, composed));
  }
  if (!write_back) return Status::kOk;
  line.multi_threshold_done = true;
  return recognize_bitonal_zone(line, composed);
}

}  // namespace eqpx
