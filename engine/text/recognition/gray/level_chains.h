// Links the readings of one character at consecutive levels into a chain. A character that survives
// many thresholds outscores one that appears at a few.
#pragma once

#include <span>

#include "engine/text/recognition/gray/zone_char.h"

namespace eqpx::textread {

// The readings of a chain within the levels where it is strong, from the highest level down.
using Chain = std::span<zone_char_type* const>;

class LevelChains {
 public:
  // Gives every reading its chain's index, score, mark and best level. `levels` must outlive this.
  LevelChains(std::span<ZoneChars> levels, std::string_view diacritic_list);

  // The reading of `character`'s chain that is nearest to `common_level` among those that are about
  // as confident as its best, so that the characters of a line come out equally bold.
  zone_char_type reading_near(const zone_char_type& character, int common_level) const;

 private:
  struct Voted {
    Vector<zone_char_type*> readings;
    Chain strong;
  };

  Vector<Voted> chains_;
};

}  // namespace eqpx::textread
