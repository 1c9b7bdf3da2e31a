// Settles what the searches of the single directions leave: lines found twice or in pieces, lines
// that cross each other, and short lines that stand alone.
#pragma once

#include "engine/records/settings/find_text_settings.h"
#include "engine/text/lines/line_candidate.h"

namespace eqpx::textlines {

// Joins lines that share nearly all their rows and overlap or almost meet.
void join_overlapping_lines(LineList& lines, Axis direction,
                            const find_text_settings_type& settings);

// Of two equal boxes the later one goes.
void remove_contained_lines(LineList& lines);

// Where the page's text clearly runs one way, removes the lines that cut across it. Returns the
// balance, from 1 for horizontal text to -1 for vertical text.
float resolve_direction_conflicts(PageLines& lines);

// How far, in pixels, a line may stick out of the one that supports it.
struct Leeway {
  int64_t above = 0;
  int64_t below = 0;
};

// Whether `line` continues `backer` in characters of about the same height.
bool supports(const LineCandidate& backer, const LineCandidate& line, Axis direction,
              const Leeway& leeway);

void remove_unsupported_weak_lines(LineList& lines, Axis direction, int dpi,
                                   const find_text_settings_type& settings);

// Removes thin members with which a line begins or ends at the very border of the page.
void trim_border_slivers(LineList& lines, Axis direction, const Rect& page);

}  // namespace eqpx::textlines
