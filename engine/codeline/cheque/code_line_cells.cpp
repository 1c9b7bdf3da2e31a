/*
 * Builds the cells of a code line from its linked components and then fills in what has none. The
 * order matters: long steps inside each chain are split first, then the gaps between chains are
 * closed, and the trend in spacing is measured on the result before the two ends are extended.
 * Each added cell is placed by the pitch, tightened on its ink, and takes the right edge of its
 * box as its position. Chains that grow too long make the whole result empty.
 */
#include "engine/codeline/cheque/code_line_cells.h"

#include "engine/codeline/band/cell_refinement.h"
#include "engine/records/network_slots.h"

namespace eqpx::codeline {
namespace {

constexpr int kMinPitchSteps = 6;
constexpr int kMinTrendCells = 6;
constexpr int kMaxChainCells = 80;
constexpr int kMaxCells = 256;
constexpr int kMaxBlankRun = 8;  // So many blank cells end the line.

// Linking stops a chain at 80 cells, so only added cells can bring it above the limit.
bool is_overfull(const Chain& chain) { return count_of(chain) > kMaxChainCells; }

double refine_pitch(std::span<const Component> components, double expected) {
  int distance = 0;
  int steps = 0;
  for (int i = 1; i < count_of(components); ++i) {
    const int gap = components[i].position - components[i - 1].position;
    // Wider gaps are left out, since a small error in the expected pitch could miscount their
    // steps. For an expected 20, gaps of 20, 21, 41, 20 and 20 make 122 pixels over 6 steps, a
    // pitch of 20.33.
    if (const int pitches = pitches_in(gap, expected); pitches == 1 || pitches == 2) {
      distance += gap;
      steps += pitches;
    }
  }
  return steps >= kMinPitchSteps ? static_cast<double>(distance) / steps : expected;
}

// By how many pixels the spacing grows from one cell to the next.
double spacing_trend(std::span<const Chain> chains) {
  int growth = 0;
  int count = 0;
  for (const Chain& chain : chains) {
    for (const Cell& cell : std::span(chain).first(chain.size() - 1)) {
      // Leaves out the ends of the linked chains and the cells added beyond them, which know the
      // distance on one side only.
      if (cell.prev_dist <= 0 || cell.next_dist <= 0) continue;
      growth += cell.next_dist - cell.prev_dist;
      ++count;
    }
  }
  return count >= kMinTrendCells ? static_cast<double>(growth) / count : 0;
}

// Adds the cells that have no component.
struct CellPlacer {
  ImageView band;
  TextRows rows;
  double pitch = 0;

  // Tightens the cell on the ink between two columns.
  Cell refined(Cell cell, double tenth, double from, double to) const {
    refine_char_cell(band,
                     {.tenth = tenth,
                      .ink_threshold = truncate(0.075 * pitch),
                      .columns = {round_half_up(from), round_half_up(to)},
                      .vertical_reach = truncate(0.5 * tenth),
                      .left_reach = round_half_up(3 * tenth),
                      .right_reach = round_half_up(2 * tenth)},
                     cell);
    // Tightening may have moved the box, and the next cells are measured from its right edge.
    cell.position = cell.box.right;
    return cell;
  }

  void split_long_steps(Chain& chain) const {
    const double tenth = pitch / 10;
    for (int i = 0; i + 1 < count_of(chain); ++i) {
      // Copies, because splitting the link inserts into the vector and may move its elements.
      const Cell before = chain[i];
      const Cell after = chain[i + 1];
      if (before.next_steps < 2) continue;
      // A link of 3 steps over 62 pixels gives 20. The first cell is placed 20 after `before` and
      // the second 20 before `after`, so the remainder falls between the two.
      const int spacing = before.next_dist / before.next_steps;
      const auto ending_at = [&](int right) {
        return place_cell(rows, right, {round_half_up(right - 7 * tenth), right}, tenth,
                          {before, after});
      };
      const int right = before.position + spacing;
      const Cell first =
          refined(ending_at(right), tenth, before.position + tenth, right + 2 * tenth);
      if (before.next_steps == 2) {
        split_link(chain, i, {first}, spacing);
        continue;
      }
      const Cell second = refined(ending_at(after.position - spacing), tenth,
                                  first.position + tenth, after.box.left - tenth);
      split_link(chain, i, {first, second}, spacing);
    }
  }

  static void append(Chain& chain, Cell cell) {
    // The old last cell keeps a `next_dist` of 0, and so the trend does not count it.
    cell.prev_dist = cell.position - chain.back().position;
    chain.push_back(cell);
  }

  // A cell of `width` tenths, `step` pixels before column `from`, beside the chain's first.
  Cell place_before(const Chain& chain, double from, double step, double width) const {
    const int right = round_half_up(from - step);
    // Cut off at the band's left edge, which makes the cell narrower; `extend_left` takes a very
    // narrow one as the sign to stop.
    const int left = std::max(0, round_half_up(right - width * step / 10));
    return place_cell(rows, right, {left, right}, step / 10, {chain.front()});
  }

  void prepend(Chain& chain, Cell cell, double tenth) const {
    // The search ends a tenth before the first cell's box, so that its ink is not taken in.
    cell = refined(cell, tenth, cell.box.left - 2 * tenth, chain.front().box.left - tenth);
    cell.next_dist = chain.front().position - cell.position;
    chain.insert(chain.begin(), cell);
  }

  // From both sides. `tenth` follows the spacing from one gap to the next.
  void fill_gap(Chain& left, Chain& right, double& tenth) const {
    for (bool fits = true; fits && !is_overfull(left) && !is_overfull(right);) {
      const Cell last = left.back();
      const Cell first = right.front();
      const double gap = first.position - last.position;
      const int steps = truncate((0.5 * pitch + gap) / pitch);
      // Fewer than two steps means that the chains already meet, with no room for a cell.
      if (steps < 2) return;
      // With a pitch of 20, a gap of 62 is 3 steps of 20.67, less than a tenth off, so the gap's
      // own spacing is used. A gap that does not divide so well is stepped by the pitch.
      const bool even = std::abs(gap / steps - pitch) < tenth;
      const double spacing = even ? gap / steps : pitch;
      if (even) tenth = spacing / 10;

      const Interval columns{
          round_half_up(last.position + 2 * tenth),
          round_half_up(std::min(last.position + spacing, first.box.left - 2 * tenth))};
      // When less than two tenths are left before the right chain, nothing is appended and this
      // round is the last.
      fits = columns.last - columns.first >= 2 * tenth;
      if (fits) {
        append(left, refined(place_cell(rows, columns.last, columns, tenth, {last, first}), tenth,
                             last.position + tenth, last.position + spacing + 2 * tenth));
      }
      // With more than two steps, a round also adds a cell from the right, at that chain's own
      // spacing, so both sides work towards the middle.
      if (steps > 2)
        prepend(right, place_before(right, first.position, first.next_dist, 7),
                first.next_dist / 10.0);
    }
  }

  // The ends step on from where each cell was placed, not from where its ink was found, so that a
  // mark beyond the line cannot shorten every step after it until the chain overflows.
  void extend_right(Chain& chain, double trend) const {
    // Starts from the last measured spacing and lets it grow by the trend at every step.
    double step = chain.back().prev_dist + trend;
    double placed = chain.back().position;
    for (int blanks = 0; blanks < kMaxBlankRun && !is_overfull(chain); step += trend) {
      const Cell last = chain.back();
      const double tenth = step / 10;
      const int position = round_half_up(placed + step);
      const Interval columns{round_half_up(position - 7.5 * tenth),
                             std::min(position, band.width() - 1)};
      // Stops at the band's right edge, where the columns are cut short, or when a negative trend
      // has used up the step.
      if (step <= 0 || columns.last - columns.first < 2 * tenth) return;
      append(chain, refined(place_cell(rows, position, columns, tenth, {last}), tenth,
                            last.position + tenth, columns.last + 2 * tenth));
      // The position before tightening: from 100 with a step of 20 and no trend, cells are placed
      // at 120 and 140 wherever their ink lies.
      placed = position;
      // A cell with ink starts the count again, so single spaces between fields do not end the
      // line.
      blanks = chain.back().blank ? blanks + 1 : 0;
    }
  }

  void extend_left(Chain& chain, double trend) const {
    // Subtracted, because spacing that grows to the right shrinks to the left.
    double step = chain.front().next_dist - trend;
    double placed = chain.front().position;
    for (int blanks = 0; blanks < kMaxBlankRun && !is_overfull(chain); step -= trend) {
      const Cell cell = place_before(chain, placed, step, 7.5);
      if (step <= 0 || cell.box.right - cell.box.left < step / 5) return;
      placed = cell.box.right;
      prepend(chain, cell, step / 10);
      blanks = chain.front().blank ? blanks + 1 : 0;
    }
  }
};

}  // namespace

Vector<Cell> split_code_line_cells(ImageView band, const BandComponents& found,
                                   double expected_pitch) {
  const Vector<Component> components =
      components_on_rows(band, char_slot::kMicr, found, PitchAnchor::kRightEdge, expected_pitch);
  const CellPlacer placer{band, found.rows, refine_pitch(components, expected_pitch)};
  // Cells reach 8 tenths to the left of the right edge and not beyond it. The completion ratio
  // stays 0, so an inner cell with close neighbours takes their common height if it is shorter by
  // any amount.
  Vector<Chain> chains = link_chains(components, found.rows,
                                     {.pitch = {.offset = placer.pitch},
                                      .max_steps = 3,
                                      .max_cells = kMaxChainCells,
                                      .left_reach = 8});
  if (chains.empty()) return {};

  for (Chain& chain : chains) placer.split_long_steps(chain);
  // Shared by the gaps from left to right, so each starts with the spacing found in the one
  // before.
  double tenth = placer.pitch / 10;
  for (int i = 1; i < count_of(chains); ++i) placer.fill_gap(chains[i - 1], chains[i], tenth);

  const double trend = spacing_trend(chains);
  Chain& first = chains.front();
  Chain& last = chains.back();
  placer.extend_right(last, trend);
  // Tested before the blanks are trimmed, as they count towards the limit too. The trimming stops
  // at the latest at a linked component, which is not blank.
  if (is_overfull(last)) return {};
  while (last.back().blank) last.pop_back();
  placer.extend_left(first, trend);
  // Looks at the inner chains as well, since filling the gaps may have overfilled them.
  if (std::ranges::any_of(chains, is_overfull)) return {};
  first.erase(first.begin(), std::ranges::find(first, false, &Cell::blank));

  Vector<Cell> cells;
  for (const Chain& chain : chains) cells.insert(cells.end(), chain.begin(), chain.end());
  // A longer line loses its rightmost cells.
  cells.resize(std::min(count_of(cells), kMaxCells));
  return cells;
}

}  // namespace eqpx::codeline
