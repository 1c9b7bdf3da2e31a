/*
 * Follows each character down through the levels and lets its readings vote on a shared score,
 * mark and best level. A chain starts at the highest level where the character is not yet claimed
 * and goes on while the next level has one matching reading. The vote also narrows the chain to
 * its strong stretch, from which reading_near later picks a level close to the rest of the line.
 * The readings themselves stay in the caller's lists and are changed there through pointers.
 */
#include "engine/text/recognition/gray/level_chains.h"

#include <cstdlib>

#include "engine/text/recognition/language/diacritics.h"
#include "engine/text/recognition/reading_quality.h"

namespace eqpx::textread {
namespace {

constexpr double kVotingConfidence = 0.1;
constexpr double kVoteWorth = 0.1;
constexpr double kGoodShareOfBest = 0.8;

// Null unless exactly one of `others` overlaps the box.
zone_char_type* sole_overlap(const Rect& box, ZoneChars& others) {
  zone_char_type* found = nullptr;
  for (zone_char_type& other : others) {
    if (column_overlap(box, other) == 0) continue;
    if (found) return nullptr;
    found = &other;
  }
  return found;
}

// The same character one level down, if the two overlap each other and nothing else.
zone_char_type* continuation_of(const zone_char_type& reading, std::span<ZoneChars> levels) {
  if (reading.level == 0) return nullptr;
  zone_char_type* below = sole_overlap(reading, levels[reading.level - 1]);
  // The second check looks back up: if the lower reading overlaps two characters above, they have
  // run together and the chain must end.
  return below && below->ch == reading.ch && sole_overlap(*below, levels[reading.level]) ? below
                                                                                         : nullptr;
}

// The unbroken stretch around `centre` of the readings that pass the test.
template <class Test>
Chain stretch_around(Chain chain, Chain::iterator centre, Test passes) {
  // The centre itself is not tested, so the stretch holds at least one reading.
  auto first = centre;
  while (first != chain.begin() && passes(*first[-1])) --first;
  auto end = centre + 1;
  while (end != chain.end() && passes(**end)) ++end;
  return {first, end};
}

Chain::iterator most_confident(Chain chain) {
  return std::ranges::max_element(chain, {}, &zone_char_type::conf);
}

struct Mark {
  char code = kNoMark;
  double confidence = -1;
};

Mark vote_on_mark(Chain chain, std::string_view diacritic_list) {
  Mark best;
  for (const zone_char_type* reading : chain) {
    // Of equally confident marks the one from the higher level stays. If none qualifies, the
    // result is kNoMark with a confidence of -1.
    if (reading->mark != kNoMark &&
        reading->mark_conf > std::max(kWeakConfidence, best.confidence) &&
        lists_diacritic(diacritic_list, reading->ch, reading->mark)) {
      best = {reading->mark, reading->mark_conf};
    }
  }
  return best;
}

// Returns the strong part of the chain.
Chain vote(Chain chain, std::string_view diacritic_list) {
  const auto peak = most_confident(chain);
  const double best = (*peak)->conf;
  Chain strong = chain;
  // A chain that is weak throughout is kept whole, as there is no strong part to single out.
  if (best >= kWeakConfidence) {
    strong = stretch_around(chain, peak, [](const auto& c) { return c.conf >= kWeakConfidence; });
  }

  const Mark mark = vote_on_mark(strong, diacritic_list);
  const auto has_mark = [&](const zone_char_type& c) {
    return mark.code == kNoMark || c.mark == mark.code;
  };
  const int middle = (strong.front()->level + strong.back()->level) / 2;
  const auto chosen = std::ranges::min_element(strong, {}, [&](const zone_char_type* c) {
    // False sorts before true, so readings with the voted mark and over 0.8 of the best confidence
    // come first, and among them the one nearest the middle. For strong levels 12 down to 5 the
    // middle is 17 / 2 = 8.
    return std::pair(!(has_mark(*c) && c->conf > kGoodShareOfBest * best),
                     std::abs(c->level - middle));
  });
  strong = stretch_around(strong, chosen, has_mark);

  const auto votes = std::ranges::count_if(
      chain, [](const zone_char_type* c) { return c->conf > kVotingConfidence; });
  for (zone_char_type* reading : chain) {
    // Votes come from the whole chain, not just its strong part. A best of 0.7 with six votes
    // gives 1.3 and beats a single reading at 0.9, which gives 1.0.
    reading->score = best + kVoteWorth * static_cast<double>(votes);
    reading->best_level = (*chosen)->level;
    reading->mark = mark.code;
    reading->mark_conf = mark.confidence;
  }
  return strong;
}

bool is_about_as_confident(double confidence, double best) {
  if (best > kStrongConfidence) return confidence > kStrongConfidence;
  return best < kWeakConfidence || confidence >= kWeakConfidence;
}

}  // namespace

LevelChains::LevelChains(std::span<ZoneChars> levels, std::string_view diacritic_list) {
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    for (zone_char_type& first : *level) {
      // A reading already reached from a higher level belongs to that chain.
      if (first.chain >= 0) continue;
      Voted& chain = chains_.emplace_back();
      for (zone_char_type* reading = &first; reading; reading = continuation_of(*reading, levels)) {
        reading->chain = count_of(chains_) - 1;
        chain.readings.push_back(reading);
      }
      // `strong` is a view into `readings`, so the chain must be complete before the vote and
      // unchanged after it.
      chain.strong = vote(chain.readings, diacritic_list);
    }
  }
}

zone_char_type LevelChains::reading_near(const zone_char_type& character, int common_level) const {
  const Chain strong = chains_[character.chain].strong;
  const double best = (*most_confident(strong))->conf;
  // The levels in a chain fall by one at each step, so the difference is an index: from a front at
  // level 12, best level 9 is entry 3. The voted level always lies in the strong part.
  const zone_char_type* nearest = strong[strong.front()->level - character.best_level];
  for (const zone_char_type* reading : strong) {
    if (is_about_as_confident(reading->conf, best) &&
        std::abs(reading->level - common_level) < std::abs(nearest->level - common_level)) {
      nearest = reading;
    }
  }
  zone_char_type result = *nearest;
  // The box was read at this level, so the cut has to be made there too.
  result.best_level = result.level;
  return result;
}

}  // namespace eqpx::textread
