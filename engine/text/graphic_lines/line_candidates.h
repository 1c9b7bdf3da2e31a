// Joins segments into lines, and accepts those that are long, thin and straight.
#pragma once

#include "engine/records/settings/text_settings.h"
#include "engine/text/graphic_lines/ruled_lines.h"

namespace eqpx::graphiclines {

// Lines of `min_length` pixels are reported, but kept only from the settings' `min_line_length`.
Candidates build_line_candidates(const Vector<line_segment_type>& segments,
                                 const Crossings& crossings, int min_length,
                                 const find_lines_settings_type& settings);

// Keeps those of `crossing` that connect two long lines of `lines` close to each other, such as the
// sides of a flat box.
void flag_line_connectors(const Candidates& lines, int min_line_length, Candidates& crossing);

}  // namespace eqpx::graphiclines
