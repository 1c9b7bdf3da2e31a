/*
 * Links components that stand whole pitches apart into chains of cells, and reads cells with the
 * network. Components first pass a row check, which also records whether the network is sure of
 * them; a pair that is sure may then link with more slack. Linking walks the components in the
 * order given, so they must run from left to right, and stores each link's steps and pixels in
 * both of its cells. Callers fill a link of several steps by placing cells from the rows and
 * neighbours and then splitting the link.
 */
#include "engine/codeline/band/cells.h"

#include "engine/core/text.h"
#include "engine/text/network/alphabets.h"
#include "engine/text/network/char_classifier.h"

namespace eqpx::codeline {
namespace {

constexpr double kMaxRowDeviation = 0.15;  // Pitches.
constexpr double kSureLinkSlack = 0.25;    // Pitches.
constexpr int kMaxChains = 20;

// The pitches between two components; 0 if they are no whole number apart.
int link_steps(const Component& from, const Component& to, double pitch, int max_steps) {
  const int distance = to.position - from.position;
  // With a pitch of 20, two sure components may be off by less than 5 pixels, any other pair by
  // less than 2. A distance of 43 is thus two steps for the sure pair and no link otherwise.
  const double slack = from.sure && to.sure ? kSureLinkSlack * pitch : pitch / 10;
  for (int steps = 1; steps <= max_steps; ++steps) {
    if (std::abs(distance - steps * pitch) < slack) return steps;
  }
  return 0;
}

// The component's box, cut back on each side where it sticks well out of its cell.
Rect cell_box(const Component& component, const TextRows& rows, const ChainModel& model,
              double tenth) {
  const int position = component.position;
  const Rect cell{round_half_up(position - model.left_reach * tenth),
                  round_half_up(rows.top.across_at(position)),
                  round_half_up(position + model.right_reach * tenth),
                  round_half_up(rows.bottom.across_at(position))};
  // With a tenth of 2 the slack is 3, so a side that sticks out by 3 pixels is cut and one that
  // sticks out by 2 stays. A box smaller than the cell is not stretched.
  const int slack = round_half_up(1.5 * tenth);
  Rect box = component.box;
  for (Side side : kAllSides) {
    if (inward(side) * (at(cell, side) - at(box, side)) >= slack) at(box, side) = at(cell, side);
  }
  return box;
}

void complete_short_cells(Chain& chain, double ratio) {
  for (int i = 1; i + 1 < count_of(chain); ++i) {
    if (chain[i].prev_steps + chain[i].next_steps > 3) continue;
    const Rect& before = chain[i - 1].box;
    const Rect& after = chain[i + 1].box;
    const double slack = ratio * (before.bottom - before.top + after.bottom - after.top) / 2;
    // The lower top and the higher bottom bound the rows that both neighbours cover, so one tall
    // neighbour cannot stretch the cell. With a ratio of 0, one missing pixel is enough.
    const int top = std::max(before.top, after.top);
    const int bottom = std::min(before.bottom, after.bottom);
    Rect& box = chain[i].box;
    if (box.top - top > slack) box.top = top;
    if (bottom - box.bottom > slack) box.bottom = bottom;
  }
}

}  // namespace

Vector<Component> components_on_rows(ImageView band, int slot, const BandComponents& found,
                                     PitchAnchor anchor, double pitch) {
  Vector<Component> components;
  for (const Rect& box : found.boxes) {
    const int position = anchor == PitchAnchor::kCentre ? centre_pixel(box).x : box.right;
    const double deviation = std::max(std::abs(box.top - found.rows.top.across_at(position)),
                                      std::abs(box.bottom - found.rows.bottom.across_at(position)));
    // Tested before the network is asked, so a box off the rows costs no classification.
    if (deviation > kMaxRowDeviation * pitch) continue;
    const double margin = classify_char_with_net(slot, band, box, kBandSampling).margin;
    components.push_back({box, position, margin > kSureMargin});
  }
  return components;
}

int pitches_in(int distance, double pitch) {
  // Rounds to the nearest step in integers: 41 pixels at a pitch of 20 give 51 / 20 = 2. The lower
  // bound of 1 keeps a tiny pitch from dividing by zero.
  return (distance + truncate(0.5 * pitch)) / std::max(round_half_up(pitch), 1);
}

Vector<Chain> link_chains(std::span<const Component> components, const TextRows& rows,
                          const ChainModel& model) {
  Vector<Chain> chains;
  bool linked = false;
  for (int i = 1; i < count_of(components); ++i) {
    const Component& from = components[i - 1];
    const Component& to = components[i];
    const double pitch = model.pitch.across_at(to.position);
    const int steps = link_steps(from, to, pitch, model.max_steps);
    if (steps == 0) {
      linked = false;
      continue;
    }
    // A full chain hands its last component on to the next.
    if (!linked || count_of(chains.back()) == model.max_cells) {
      if (count_of(chains) == kMaxChains) break;
      // The box stays empty here because the code below sets it for the first cell of a link in
      // any case.
      chains.push_back({Cell{.box = {}, .position = from.position}});
      linked = true;
    }
    const int distance = to.position - from.position;
    Cell& last = chains.back().back();
    last.box = cell_box(from, rows, model, pitch / 10);
    last.next_steps = steps;
    last.next_dist = distance;
    chains.back().push_back({.box = cell_box(to, rows, model, pitch / 10),
                             .position = to.position,
                             .prev_steps = steps,
                             .prev_dist = distance});
  }
  // Waits until the chains are complete, since a cell is compared with the boxes on both sides.
  for (Chain& chain : chains) complete_short_cells(chain, model.completion_ratio);
  return chains;
}

Cell place_cell(const TextRows& rows, int position, Interval columns, double tenth,
                std::initializer_list<Cell> neighbours) {
  double above = 0;
  double below = 0;
  for (const Cell& cell : neighbours) {
    above = std::max(above, rows.top.across_at(cell.position) - cell.box.top);
    below = std::max(below, cell.box.bottom - rows.bottom.across_at(cell.position));
  }
  return {
      .box = {columns.first, round_half_up(rows.top.across_at(position) - std::min(above, tenth)),
              columns.last,
              round_half_up(rows.bottom.across_at(position) + std::min(below, tenth))},
      .position = position};
}

void split_link(Chain& chain, int index, std::initializer_list<Cell> cells, int distance) {
  // The cell at `index` needs a successor, because the loop below also rewrites the link into the
  // cell after the inserted ones.
  chain.insert(chain.begin() + index + 1, cells);
  for (int i = index; i <= index + count_of(cells); ++i) {
    chain[i].next_steps = chain[i + 1].prev_steps = 1;
    chain[i].next_dist = chain[i + 1].prev_dist = distance;
  }
}

CellReading read_cell(ImageView band, int slot, const Cell& cell, double char_height) {
  if (cell.blank) return {};
  const Rect& box = cell.box;
  // For a character height of 20 the box must be at most 9 high and at least 13 wide, as 13 * 10 /
  // 6 is 21 in integers. The network is then not asked, and the scores stay empty.
  if (is_one_of('-', kCharAlphabets[slot]) && char_height > 2 * (box.bottom - box.top) &&
      char_height < (box.right - box.left) * 10 / 6) {
    return {'-', '-', 1, 0, {}};
  }
  const CharReading reading = classify_char_with_net(slot, band, box, kBandSampling);
  const double best_score = argmax_with_value(reading.scores).value;
  // The second score is derived from the margin, so that `margin()` gives back the network's own
  // value.
  return {reading.best, reading.second, best_score, best_score - reading.margin, reading.scores};
}

}  // namespace eqpx::codeline
