/*
 * Finds the direction of the text on one side of a sheet, or on both. A side is masked to its
 * outline, split into connected regions of one colour and put to the vote; depending on settings
 * and result, the opposite colour gets a second ballot, and the two are combined. The outcome is a
 * direction with a percentage, where 0 means that the direction should not be relied on. With two
 * sides, both are read first, and then one may borrow the other's result.
 */
#include "engine/text/orientation/text_orientation.h"

#include <numeric>

#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/measure/counts.h"

namespace eqpx {
namespace {

constexpr int kCornerTolerance = 8;  // Pixels.
constexpr int kMarginRows = 16;
constexpr int kMarginBytes = 2;

// Tests the corners against the edges they belong to: on a page 1000 pixels wide, the left corners
// need x below 8 and the right ones above 992.
bool covers_image(const tetragon_type& t, ImageView page) {
  return std::max({t.top_left.x, t.bottom_left.x, t.top_left.y, t.top_right.y}) <
             kCornerTolerance &&
         std::min(t.top_right.x, t.bottom_right.x) > page.width() - kCornerTolerance &&
         std::min(t.bottom_left.y, t.bottom_right.y) > page.height() - kCornerTolerance;
}

// A margin inside the outline goes too, and with it the shadow of the page's edge.
Image copy_inside_outline(ImageView page, const tetragon_type& outline) {
  Image masked = image_create_copy(page);
  const int last_column = page.width() - 1;
  for (int y = 0; y < masked.height(); ++y) {
    const std::span<uint8_t> row(masked.row(y), masked.stride());
    const Interval span = tetragon_span_at_row(y, outline);
    if (span.first > page.width() || span.last < 0) {
      std::ranges::fill(row, kWhite);
      continue;
    }
    // Whole bytes are whitened: the one the outline crosses and two further in, on either side. An
    // outline from pixel 100 to 900 keeps bytes 15 to 109, that is pixels 120 to 879.
    const int first_kept = std::clamp(span.first, 0, last_column) / 8 + kMarginBytes + 1;
    const int end_kept = std::min(span.last, last_column) / 8 - kMarginBytes;
    if (first_kept >= end_kept) continue;
    std::ranges::fill(row.first(first_kept), kWhite);
    std::ranges::fill(row.subspan(end_kept), kWhite);
  }
  return masked;
}

bool is_mostly_dark(ImageView page) {
  const Interval rows{kMarginRows, page.height() - 1 - kMarginRows};
  const Interval bytes{kMarginBytes, page.stride() - 1 - kMarginBytes};
  if (rows.empty() || bytes.empty()) return false;
  // Four black pixels per byte is half of its eight, so a tie counts as light. The border is left
  // out of the count, and a page with nothing inside it counts as light.
  return count_black_in_rows(page, rows, bytes) > int64_t{4} * rows.length() * bytes.length();
}

RunColor first_polarity(ImageView page, const orientation_settings_type& settings) {
  const bool fixed_order = settings.invert_image ||
                           (settings.always_try_both_polarities && !settings.try_other_polarity);
  // White regions go first on a dark page, where the text is likely to be light, unless the
  // settings fix the order to black first.
  return !fixed_order && is_mostly_dark(page) ? RunColor::kWhite : RunColor::kBlack;
}

struct Ballot {
  VoteTable table{};
  OrientationDecision decision;
};

// The table is kept beside the decision because combine() may have to pool the raw votes.
Status hold_ballot(ImageView page, RunColor polarity, const orientation_settings_type& settings,
                   Ballot& ballot) {
  region_list_type regions;
  EQPX_TRY(find_connected_regions(page, regions, polarity));
  ballot.table = collect_orientation_votes(page, regions, settings);
  ballot.decision = decide_orientation(ballot.table, settings);
  return Status::kOk;
}

bool needs_second_ballot(const OrientationDecision& first,
                         const orientation_settings_type& settings) {
  // A confident result is still weak if its winning direction has fewer than min_comp_count votes.
  const bool weak = !first.confident || std::ranges::max(first.votes) < settings.min_comp_count;
  return settings.always_try_both_polarities || (settings.try_other_polarity && weak);
}

// A confident ballot overrules an unsure one; otherwise the votes are pooled.
OrientationDecision combine(const Ballot& first, const Ballot& second,
                            const orientation_settings_type& settings) {
  if (first.decision.confident != second.decision.confident) {
    return first.decision.confident ? first.decision : second.decision;
  }
  // Pooled votes are decided afresh, so the script may differ from that of both ballots. Votes of
  // 6, 2, 0, 0 and 5, 1, 0, 0 become 11, 3, 0, 0.
  VoteTable pooled = first.table;
  for (int script = 0; script < kScriptCount; ++script) {
    for (int d = 0; d < kDirectionCount; ++d) pooled[script][d] += second.table[script][d];
  }
  return decide_orientation(pooled, settings);
}

// Seen from the other side of the sheet, left and right change places.
TextOrientation mirrored(TextOrientation orientation) {
  // Right, 1, becomes 3 and left, 3, becomes 1; up and down stay, the remainder bringing 4 back to
  // 0.
  const int turns = (kDirectionCount - static_cast<int>(orientation.direction)) % kDirectionCount;
  return {static_cast<TextDirection>(turns), orientation.confidence};
}

}  // namespace

Status detect_side_orientation(const OrientationInput& side, TextOrientation& result) {
  // Cleared first, so a failure on the way leaves kUp with confidence 0.
  result = {};
  const orientation_settings_type& settings = side.settings;
  EQPX_TRY(check_orientation_input(side.page, settings));
  if (!side.page.is_bitonal()) return return_error(Status::kImageParam);
  Image masked;
  if (!covers_image(side.outline, side.page)) masked = copy_inside_outline(side.page, side.outline);
  // The view points into `masked`, which has to live as long as the ballots use it.
  const ImageView page = masked.empty() ? side.page : ImageView(masked);

  // Judged on the unmasked page, since the white that masking adds would make a dark page seem
  // lighter.
  const RunColor polarity = first_polarity(side.page, settings);
  Ballot first;
  EQPX_TRY(hold_ballot(page, polarity, settings, first));
  OrientationDecision decision = first.decision;
  if (needs_second_ballot(decision, settings)) {
    Ballot second;
    const RunColor opposite = polarity == RunColor::kBlack ? RunColor::kWhite : RunColor::kBlack;
    EQPX_TRY(hold_ballot(page, opposite, settings, second));
    decision = combine(first, second, settings);
  }

  // Set even when the decision is unsure; the confidence tells the two cases apart.
  result.direction = static_cast<TextDirection>(decision.direction());
  const int total = std::accumulate(decision.votes.begin(), decision.votes.end(), 0);
  if (total > 0 && (decision.confident || settings.force_orientation_decision)) {
    // Votes of 30, 5, 4 and 1 give 75. The winner of four directions has at least a quarter of the
    // votes, so a confidence set here is 25 or more and cannot be mistaken for 0.
    result.confidence = decision.votes[decision.direction()] * 100 / total;
  }
  return Status::kOk;
}

Status detect_text_orientation(const OrientationInput& front, const OrientationInput& back,
                               TextOrientation& front_result, TextOrientation& back_result) {
  EQPX_TRY(detect_side_orientation(front, front_result));
  EQPX_TRY(detect_side_orientation(back, back_result));
  // Both sides must have been read by now. Nothing is borrowed when both have confidence or
  // neither has.
  if (front.settings.if_not_confident_use_other_side) {
    if (front_result.confidence > 0 && back_result.confidence == 0) {
      back_result = mirrored(front_result);
    } else if (front_result.confidence == 0 && back_result.confidence > 0) {
      front_result = mirrored(back_result);
    }
  }
  return Status::kOk;
}

}  // namespace eqpx
