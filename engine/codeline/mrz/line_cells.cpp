/*
 * Turns the components of one band into a row of cells. fit_pitch estimates the pitch along the
 * band, and the components are then linked into chains whose members lie one or two pitches apart.
 * CellPlacer adds what is missing in a fixed order: cells inside double steps, then those between
 * neighbouring chains, and last those beyond both ends. An added cell gets its place from the
 * distances stored in the cells beside it, so prev_dist and next_dist have to be kept up as chains
 * grow.
 */
#include "engine/codeline/mrz/line_cells.h"

#include "engine/codeline/band/cell_refinement.h"
#include "engine/records/network_slots.h"
#include "numeric/line_fit.h"

namespace eqpx::codeline {
namespace {

constexpr int kMinPitchFitSupport = 5;
constexpr double kMaxPitchSlope = 0.1;
constexpr int kMinPitchSamples = 6;
constexpr double kCompletionRatio = 0.2;
constexpr int kMinChainRoom = 160;  // Cells.

// A band from a photograph may still grow along its length, so the pitch is a line if one fits.
BandLine fit_pitch(std::span<const Component> components, double expected) {
  Vector<int> positions;
  Vector<int> pitches;
  int total = 0;
  for (int i = 1; i < count_of(components); ++i) {
    const int from = components[i - 1].position;
    const int to = components[i].position;
    const int steps = pitches_in(to - from, expected);
    if (steps == 1) {
      positions.push_back((from + to) / 2);
      pitches.push_back(to - from);
    } else if (steps == 2) {
      // A double step gives two samples, each with half the distance: from 100 to 140 they lie at
      // 130 and 110, both with a pitch of 20.
      positions.insert(positions.end(), {(3 * to + from) / 4, (3 * from + to) / 4});
      pitches.insert(pitches.end(), 2, (to - from + 1) / 2);
    } else {
      continue;
    }
    // A double step adds its whole length here and two samples above, so total / samples is still
    // a mean pitch.
    total += to - from;
  }
  const int samples = count_of(pitches);
  const LineFit fit = fit_line_lms_int(positions, pitches, samples / 4, expected / 10);
  if (fit.valid() && fit.support >= kMinPitchFitSupport && std::abs(fit.slope) <= kMaxPitchSlope) {
    return {.slope = fit.slope, .offset = fit.offset};
  }
  // Without a usable fit the pitch is constant: the mean from six samples on, otherwise the
  // expected one. No samples at all is covered too, so nothing is divided by zero.
  return {.offset = samples >= kMinPitchSamples ? static_cast<double>(total) / samples : expected};
}

// Adds the cells that have no component.
struct CellPlacer {
  ImageView band;
  TextRows rows;
  BandLine pitch;
  bool lenient = false;
  // For each chain by itself, not for the whole line.
  int chain_room = 0;

  // Within `bounds`; none if they leave too little of it.
  std::optional<Cell> place(int position, double tenth, Interval bounds,
                            std::initializer_list<Cell> neighbours) const {
    // Three tenths of a pitch to either side. With a pitch of 20 and position 100 that is 94 to
    // 106; if a bound cuts it off at 97, the remaining 3 are less than the 4 required and no cell
    // is placed.
    const Interval columns{std::max(bounds.first, round_half_up(position - 3 * tenth)),
                           std::min(bounds.last, round_half_up(position + 3 * tenth))};
    if (tenth <= 0 || columns.last - columns.first < 2 * tenth) return std::nullopt;
    return place_cell(rows, position, columns, tenth, neighbours);
  }

  void refine(Cell& cell, double tenth, double from, double to) const {
    const int reach = round_half_up(2.5 * tenth);
    refine_char_cell(band,
                     {.tenth = tenth,
                      .ink_threshold = truncate(0.75 * tenth),
                      .columns = {round_half_up(from), round_half_up(to)},
                      .vertical_reach = reach,
                      .left_reach = 2 * reach,
                      .right_reach = 2 * reach,
                      .lenient = lenient},
                     cell);
  }

  void split_double_steps(Chain& chain) const {
    for (int i = 0; i + 1 < count_of(chain); ++i) {
      const Cell& before = chain[i];
      if (before.next_steps != 2) continue;
      // With cells at 100 and 140 and a pitch of 20, the new one is sought from 114 to 126 and
      // refined between 109 and 131.
      const int half = before.next_dist / 2;
      const int position = before.position + half;
      const double tenth = pitch.across_at(before.position) / 10;
      Cell cell =
          place_cell(rows, position,
                     {round_half_up(position - 3 * tenth), round_half_up(position + 3 * tenth)},
                     tenth, {before, chain[i + 1]});
      refine(cell, tenth, before.position + 4.5 * tenth, position + 5.5 * tenth);
      cell.position = centre_pixel(cell.box).x;
      split_link(chain, i, {cell}, half);
    }
  }

  // `step` pixels after the chain's last cell. `next` is the first cell of the next chain, if any.
  bool append(Chain& chain, double step, const Cell* next) const {
    // A copy, because push_back may move the chain's cells.
    const Cell last = chain.back();
    const double tenth = step / 10;
    const int limit = next ? round_half_up(next->box.left - 2 * tenth) : band.width() - 1;
    std::optional<Cell> cell = place(round_half_up(last.position + step), tenth, {INT_MIN, limit},
                                     {last, next ? *next : last});
    if (!cell || count_of(chain) >= chain_room) return false;
    refine(*cell, tenth, last.box.right + tenth, last.position + 2 * step - 4.5 * tenth);
    // Beyond the last character a blank ends the line; between two chains it is kept as a space.
    if (!next && cell->blank) return false;
    // The next append starts from this distance, so the step follows a pitch that drifts.
    cell->prev_dist = cell->position - last.position;
    chain.push_back(*cell);
    return true;
  }

  // `step` pixels before the chain's first cell. `previous` ends the chain before, if there is one.
  bool prepend(Chain& chain, double step, const Cell* previous) const {
    const Cell first = chain.front();
    const double tenth = step / 10;
    const int limit = previous ? round_half_up(previous->box.right + 2 * tenth) : 0;
    std::optional<Cell> cell =
        place(round_half_up(first.position - step), tenth, {limit, INT_MAX}, {first});
    if (!cell || count_of(chain) >= chain_room) return false;
    cell->next_dist =
        previous ? first.box.right - cell->box.right : first.position - cell->position;
    // The mirror image of append: the window runs from 5.5 tenths before the new position to one
    // tenth before the first cell's box.
    refine(*cell, tenth, first.position - 2 * step + 4.5 * tenth, first.box.left - tenth);
    if (!previous && cell->blank) return false;
    chain.insert(chain.begin(), *cell);
    return true;
  }

  // From both sides in turn, so that an error of the pitch ends up in the middle.
  void fill_gap(Chain& left, Chain& right) const {
    for (bool from_left = true;; from_left = !from_left) {
      const Cell& last = left.back();
      const Cell& first = right.front();
      const double local_pitch = (first.next_dist + last.prev_dist) / 2.0;
      const double gap = first.position - last.position;
      // The gap in pitches, rounded to the nearest number. A gap of 85 between distances of 20 and
      // 22 has a local pitch of 21 and 4 steps; the left side then advances by (21.25 + 20) / 2,
      // about 20.6. One step or less means that the chains have met.
      const int steps = local_pitch > 0 ? truncate((0.5 * local_pitch + gap) / local_pitch) : 0;
      if (steps <= 1) return;
      if (!(from_left ? append(left, (gap / steps + last.prev_dist) / 2, &first)
                      : prepend(right, (gap / steps + first.next_dist) / 2, &last))) {
        return;
      }
    }
  }

  // Each new cell sets the distance for the one after it. The loops end at a blank cell, the edge
  // of the band, a full chain, or a distance that is not positive, which `place` refuses.
  void extend_ends(Chain& first, Chain& last) const {
    while (append(last, last.back().prev_dist, nullptr)) {
    }
    while (prepend(first, first.front().next_dist, nullptr)) {
    }
  }
};

}  // namespace

Vector<Cell> split_mrz_line_cells(ImageView band, const BandComponents& found,
                                  double expected_pitch, bool lenient) {
  const Vector<Component> components =
      components_on_rows(band, char_slot::kMrz, found, PitchAnchor::kCentre, expected_pitch);
  const CellPlacer placer{band, found.rows, fit_pitch(components, expected_pitch), lenient,
                          std::max(kMinChainRoom, 2 * count_of(found.boxes))};
  Vector<Chain> chains = link_chains(components, found.rows,
                                     {.pitch = placer.pitch,
                                      .max_steps = 2,
                                      .max_cells = placer.chain_room,
                                      .left_reach = 4,
                                      .right_reach = 4,
                                      .completion_ratio = kCompletionRatio});
  if (chains.empty()) return {};

  for (Chain& chain : chains) placer.split_double_steps(chain);
  // From left to right, so that a chain already holds the cells prepended to it when the gap on
  // its right is filled.
  for (int i = 1; i < count_of(chains); ++i) placer.fill_gap(chains[i - 1], chains[i]);
  placer.extend_ends(chains.front(), chains.back());

  Vector<Cell> cells;
  for (const Chain& chain : chains) cells.insert(cells.end(), chain.begin(), chain.end());
  return cells;
}

}  // namespace eqpx::codeline
