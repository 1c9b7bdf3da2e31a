// Fits the baseline, the cap line, the x-line and the descender line through a line's characters.
#pragma once

#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

// Only characters that read well count, and those far from the rest are left out.
baseline_fit_type fit_line_baselines(const Chars& chars, const CharSet& admitted);

// The rows at which the four lines pass the middle of a character.
struct Levels {
  double cap;
  double x;
  double base;
  double descender;
};

inline Levels levels_at(const char_candidate_type& record, const baseline_fit_type& fit) {
  const double drop = static_cast<double>(fit.slope) * record.centre_x();
  return {fit.cap_line + drop, fit.x_line + drop, fit.baseline + drop, fit.descender_line + drop};
}

}  // namespace eqpx::textread
