/*
 * Folds the characters of one threshold into the list gathered so far, by column overlap and by
 * score. First an incoming character may replace several gathered ones that it covers, then one or
 * more incoming characters may replace a single gathered one, and those that overlap nothing are
 * inserted. Last, boxes that nearly coincide are reduced to one. The scores must have been voted
 * on beforehand, since every contest here rests on them.
 */
#include "engine/text/recognition/gray/char_merge.h"

#include "engine/core/text.h"
#include "engine/text/recognition/chars/char_set.h"

namespace eqpx::textread {
namespace {

constexpr int kNone = -1;
constexpr double kLeastProtectedScore = 0.1;
constexpr double kFragmentPenalty = 0.4;
constexpr double kMarkFragmentPenalty = 0.5;
constexpr double kSameBoxOverlap = 0.9;

// What is left of a character when a lower threshold breaks it up.
struct Fragments {
  char whole;
  std::string_view pieces;
};

constexpr Fragments confusable_char_pairs[] = {
    {'0', "|1I'-.()"}, {'1', "-"},        {'|', "-"},      {'2', "|1I.-,"}, {'3', "|1IJ"},
    {'4', "|1I"},      {'5', ",J"},       {'6', "-"},      {'7', "-|1I"},   {'8', "23|1I-"},
    {'9', "3-|1I,"},   {'A', "-"},        {'B', "|1IRPE"}, {'C', "-"},      {'D', "C1I|"},
    {'E', "|1I-FL"},   {'H', "|1I"},      {'K', "-"},      {'L', "-|1I"},   {'M', "|1I-"},
    {'N', "|1I-V"},    {'O', "|1I'-.()"}, {'P', "|1IF-"},  {'R', "-AFP"},   {'S', ","},
    {'T', "|1I.-"},    {'U', "-J|1I"},    {'V', "|1I"},    {'W', "|1I"},    {'X', "-"},
    {'a', "-"},        {'d', "-"},        {'n', "-"},      {'y', "-"},      {',', "."},
    {'-', "|1I"},
};

// A whole that scores 0.1 or less is not protected, nor is one that has no row in the table.
bool is_fragment_of(const zone_char_type& whole, const zone_char_type& piece) {
  const Fragments* row = std::ranges::find(confusable_char_pairs, whole.ch, &Fragments::whole);
  return whole.score > kLeastProtectedScore && row != std::end(confusable_char_pairs) &&
         is_one_of(piece.ch, row->pieces);
}

// For each of `chars`, the index of the first of `others` that overlaps it most, or kNone.
Vector<int> best_overlaps(const ZoneChars& chars, const ZoneChars& others) {
  Vector<int> best(chars.size(), kNone);
  for (size_t i = 0; i < chars.size(); ++i) {
    double most = 0;
    for (int j = 0; j < count_of(others); ++j) {
      if (const double overlap = column_overlap(chars[i], others[j]); overlap > most) {
        most = overlap;
        best[i] = j;
      }
    }
  }
  return best;
}

// Keeps the order of `chars`. With kNone as the index it returns those that overlap nothing in the
// other list.
ZoneChars group_naming(int index, const ZoneChars& chars, const Vector<int>& named) {
  ZoneChars group;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (named[i] == index) group.push_back(chars[i]);
  }
  return group;
}

// Dashes and bars are read by their geometry and always score well, so they count as the weakest.
double mean_score(const ZoneChars& group) {
  // The group must not be empty. With an 'r' at 0.6 and a dash at 1.2, the dash counts as 0.6 too,
  // so the mean is 0.6 and not 0.9.
  const double lowest = std::ranges::min(group, {}, &zone_char_type::score).score;
  double sum = 0;
  for (const zone_char_type& c : group) sum += is_one_of(c.ch, "-|") ? lowest : c.score;
  return sum / count_of(group);
}

void join_fragments(const ZoneChars& incoming, ZoneChars& gathered) {
  Vector<int> named = best_overlaps(gathered, incoming);
  for (int index = 0; index < count_of(incoming); ++index) {
    const ZoneChars group = group_naming(index, gathered, named);
    // A tie goes to the incoming character, and a single overlap is left to take_better_readings.
    if (group.size() < 2 || incoming[index].score < mean_score(group)) continue;
    const auto first = std::ranges::find(named, index) - named.begin();
    gathered[first] = incoming[index];
    // Going backwards keeps the positions still to be visited valid. `named` is erased in step
    // because it must stay parallel to `gathered` for the next incoming character.
    for (auto i = std::ssize(gathered) - 1; i > first; --i) {
      if (named[i] != index) continue;
      gathered.erase(gathered.begin() + i);
      named.erase(named.begin() + i);
    }
  }
}

bool replaces(const zone_char_type& rival, const zone_char_type& holder) {
  double score = rival.score;
  if (is_fragment_of(holder, rival)) {
    score -= kLowMarks.has(rival.ch) ? kMarkFragmentPenalty : kFragmentPenalty;
  }
  // Ties are common, since all readings of one chain share a score. The more confident reading
  // then wins, or the incoming one if they are equal, but a dash already held stays.
  if (score != holder.score) return score > holder.score;
  return holder.ch != '-' && rival.conf >= holder.conf;
}

// A wide letter is often two that have run together.
double splitting_bonus(const zone_char_type& wide) {
  // An unsure capital gets no bonus. For an 'm' that scores 1.0, an 'r' and an 'n' with a mean of
  // 0.8 reach 1.05 and replace it.
  if (is_upper(wide.ch) && wide.conf <= 0.5) return 0;
  return to_lower(wide.ch) == 'm' ? 0.25 : to_lower(wide.ch) == 'w' ? 0.1 : 0;
}

bool group_replaces(const ZoneChars& group, const zone_char_type& holder) {
  if (group.size() < 2) return !group.empty() && replaces(group.front(), holder);
  double score = mean_score(group) + splitting_bonus(holder);
  for (const zone_char_type& piece : group) {
    // The penalty is taken in full for each fragment, not averaged: two bars with a mean of 1.0
    // count as only 0.2 against an 'H'.
    if (is_fragment_of(holder, piece)) score -= kFragmentPenalty;
  }
  return score > holder.score;
}

void take_better_readings(const ZoneChars& incoming, ZoneChars& gathered) {
  const Vector<int> named = best_overlaps(incoming, gathered);
  // The result is built apart because `named` holds indices into `gathered`, which must not shift
  // meanwhile.
  ZoneChars merged;
  for (int index = 0; index < count_of(gathered); ++index) {
    const ZoneChars group = group_naming(index, incoming, named);
    if (group_replaces(group, gathered[index])) {
      merged.insert(merged.end(), group.begin(), group.end());
    } else {
      merged.push_back(gathered[index]);
    }
  }
  for (const zone_char_type& newcomer : group_naming(kNone, incoming, named)) {
    // Inserting before the first character that starts further right keeps the list in reading
    // order.
    const auto is_after = [&](const zone_char_type& c) { return c.left > newcomer.left; };
    merged.insert(std::ranges::find_if(merged, is_after), newcomer);
  }
  gathered = std::move(merged);
}

void drop_duplicates(ZoneChars& chars) {
  for (int i = 0; i < count_of(chars); ++i) {
    for (int j = i + 1; j < count_of(chars);) {
      // The overlap is a share of the narrower box, so a thin box inside a wide one is a duplicate
      // too. On equal scores the earlier character stays.
      if (column_overlap(chars[i], chars[j]) <= kSameBoxOverlap) {
        ++j;
      } else if (chars[j].score <= chars[i].score) {
        chars.erase(chars.begin() + j);
      } else {
        chars.erase(chars.begin() + i);
        // Another character has moved into place i and must be compared with all that follow it.
        j = i + 1;
      }
    }
  }
}

}  // namespace

void resolve_char_candidates(const ZoneChars& incoming, ZoneChars& gathered) {
  if (incoming.empty()) return;
  // Joining comes first, while the pieces are still separate entries; the later steps match an
  // incoming character with one gathered character only.
  join_fragments(incoming, gathered);
  take_better_readings(incoming, gathered);
  drop_duplicates(gathered);
}

}  // namespace eqpx::textread
