/*
 * Groups components into rows of text by where their bottoms lie. The constructor sorts them by
 * bottom row, which the binary search in ending_from needs, and ranks the bottoms of the tall ones
 * by how often they occur. collect_lines tries these rows in turn, links neighbours into lines and
 * then looks below for descenders; attach_loose_components adds what lies nearby. These steps
 * share the taken marks, which keep a component from being handed out twice. exclude overwrites
 * the marks, so it has to run before lines are collected.
 */
#include "engine/text/lines/baseline_search.h"

#include <cstdlib>
#include <functional>
#include <span>
#include <tuple>

namespace eqpx::textlines {
namespace {

constexpr int kSettingsDpi = 200;  // Of the distances above and below a line.
constexpr int kMaxEdgePasses = 3;

// The entries whose bottom row is `row` or lower on the page.
template <class Entry>
std::span<Entry> ending_from(Vector<Entry>& entries, int64_t row) {
  return {std::ranges::partition_point(entries, [&](const Entry& e) { return e.box.bottom < row; }),
          entries.end()};
}

// Heights must differ by less than a factor of two: 20 and 39 pass, 20 and 40 do not. With a
// distance factor of 2 the first pair must lie less than 40 pixels apart.
bool are_neighbours(const Rect& a, const Rect& b, int distance_factor) {
  const int lower = std::min(a.height(), b.height());
  const int distance = std::min(std::abs(a.left - b.right), std::abs(a.right - b.left));
  return std::max(a.height(), b.height()) < 2 * lower &&
         distance < int64_t{lower} * distance_factor;
}

// Drops the tallest members until enough of the rest are half as tall as the tallest one left.
template <class Group>
void prune_outsized(Group& group, int min_components) {
  // Heights 60, 20, 20, 20 with a minimum of 3: one exceeds 30, so the 60 goes; then three exceed
  // 10 and the rest stays. A group that falls below the minimum ends the loop and is dropped by
  // the caller.
  while (count_of(group) >= min_components) {
    const auto tallest =
        std::ranges::max_element(group, {}, [](auto e) { return e->box.height(); });
    const int half = (*tallest)->box.height() / 2;
    const auto is_main = [&](auto e) { return e->box.height() > half; };
    if (std::ranges::count_if(group, is_main) >= min_components) return;
    group.erase(tallest);
  }
}

}  // namespace

BaselineSearch::BaselineSearch(const Vector<Component>& components, int dpi,
                               const find_text_settings_type& settings)
    : settings_(settings), dpi_(dpi) {
  for (const Component& component : components) {
    (component.box.height() < settings.min_comp_height ? low_ : tall_).push_back({component});
  }
  const auto by_bottom = [](const Entry& e) {
    return std::tuple(e.box.bottom, e.box.left, e.box.top, e.id());
  };
  std::ranges::sort(tall_, {}, by_bottom);
  std::ranges::sort(low_, {}, by_bottom);

  Vector<std::pair<int, int>> count_and_row;
  for (const Entry& entry : tall_) {
    if (count_and_row.empty() || count_and_row.back().second != entry.box.bottom) {
      count_and_row.emplace_back(0, entry.box.bottom);
    }
    ++count_and_row.back().first;
  }
  // Pairs compare by count first, so among equally frequent rows the one lower on the page comes
  // first.
  std::ranges::sort(count_and_row, std::greater());
  for (const auto& [count, row] : count_and_row) baselines_.push_back(row);
}

void BaselineSearch::collect_lines(int min_components, LineList& lines) {
  for (int baseline : baselines_) collect_lines_at_baseline(baseline, min_components, lines);
}

void BaselineSearch::collect_lines_at_baseline(int baseline, int min_components, LineList& lines) {
  const int64_t first_row = baseline - int64_t{dpi_} * settings_.dist_above_line / kSettingsDpi;
  const int64_t last_row = baseline + int64_t{dpi_} * settings_.dist_below_line / kSettingsDpi;
  Group pool;
  int lowest_bottom = 0;
  for (Entry& entry : ending_from(tall_, first_row)) {
    if (entry.box.bottom > last_row) break;
    // Taken entries count here too, so that add_descenders starts right below the window whoever
    // owns its last rows.
    lowest_bottom = entry.box.bottom;
    if (!entry.taken) pool.push_back(&entry);
  }

  const bool strong = min_components >= kStrongLineComponents;
  while (!pool.empty()) {
    // Takes at least one entry out of the pool, so the loop ends. Members of a rejected group are
    // not marked and stay free for other baselines.
    Group group = grow_group(pool);
    if (strong) prune_outsized(group, min_components);
    if (count_of(group) < min_components) continue;

    LineCandidate& line = lines.emplace_back();
    line.strong = strong;
    for (Entry* entry : group) {
      line.attach(*entry);
      entry->taken = true;
    }
    add_descenders(lowest_bottom, line);
  }
}

// Takes from the pool its first entry and all that are linked to it through neighbours.
BaselineSearch::Group BaselineSearch::grow_group(Group& pool) const {
  Group group = {pool.front()};
  pool.erase(pool.begin());
  // The group grows while it is walked, so neighbours of neighbours join too. What stays in the
  // pool is packed to the front in its old order.
  for (size_t i = 0; i < group.size(); ++i) {
    const Rect member = group[i]->box;
    size_t kept = 0;
    for (Entry* entry : pool) {
      if (are_neighbours(member, entry->box, settings_.dist_factor)) {
        group.push_back(entry);
      } else {
        pool[kept++] = entry;
      }
    }
    pool.resize(kept);
  }
  return group;
}

void BaselineSearch::add_descenders(int below_row, LineCandidate& line) {
  // A copy, since line.box grows below while the limits must stay those of the core. For a
  // character height of 20, reach is 24 and slack is 6: a descender starts more than 6 rows above
  // the core's bottom and ends less than 24 below it.
  const Rect core = line.box;
  const int reach = 6 * line.char_height / 5;
  const int slack = 3 * line.char_height / 10;
  for (Entry& entry : ending_from(tall_, below_row + 1)) {
    const Rect& box = entry.box;
    if (box.bottom >= core.bottom + reach) break;
    if (entry.taken || box.right < core.left - reach || box.left > core.right + reach) continue;
    if (box.top <= core.top - slack || box.top >= core.bottom - slack) continue;
    // A descender does not count towards the character height.
    line.insert(entry);
    line.box = line.box.united_with(box);
    entry.taken = true;
  }
}

// One pass over the free components within the rows of the line, which grows meanwhile.
template <class Predicate>
bool BaselineSearch::attach_free_components(LineCandidate& line, Predicate fits) {
  const int64_t above = int64_t{2} * settings_.dist_above_line;
  const int64_t below = int64_t{2} * settings_.dist_below_line;
  const size_t before = line.members.size();
  for (Vector<Entry>* entries : {&tall_, &low_}) {
    // The start is found once per pass, while the limits inside the loop follow the growing box,
    // so what a risen top newly admits may have to wait for the next pass.
    for (Entry& entry : ending_from(*entries, line.box.top - above)) {
      if (entry.box.bottom > line.box.bottom + below) break;
      if (entry.taken || entry.box.top < line.box.top - above || !fits(entry.box)) continue;
      line.attach(entry);
      entry.taken = true;
    }
  }
  return line.members.size() > before;
}

void BaselineSearch::attach_loose_components(LineCandidate& line) {
  // A reference, so both conditions below see the line grow; tallest and reach stay as measured at
  // the start.
  const Rect& box = line.box;
  int tallest = 0;
  for (const Component& member : line.members) tallest = std::max(tallest, member.box.height());
  const int64_t reach = int64_t{box.height()} * settings_.horz_allowed_mult;
  const auto continues_line = [&](const Rect& r) {
    return r.right >= box.left - reach && r.left <= box.right + reach && r.height() > tallest / 4;
  };
  // Ends because a pass that reports success has taken at least one entry, and taken entries are
  // passed over.
  while (attach_free_components(line, continues_line)) {
  }

  // Lower pieces, such as dashes, must lie much closer.
  const auto lies_at_line = [&](const Rect& r) {
    const bool shares_rows = box.bottom >= r.top && r.bottom >= box.top;
    const bool shares_columns = box.right >= r.left && r.right >= box.left;
    return r.left >= box.left - line.char_height && r.right <= box.right + line.char_height &&
           r.height() > 1 && (shares_rows || shares_columns);
  };
  for (int pass = 0; pass < kMaxEdgePasses; ++pass) {
    if (!attach_free_components(line, lies_at_line)) break;
  }
}

}  // namespace eqpx::textlines
