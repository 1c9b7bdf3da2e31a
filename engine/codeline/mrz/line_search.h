// Finds where the lines of a machine-readable zone lie, from the boxes of likely characters.
#pragma once

#include "engine/codeline/band/candidates.h"
#include "engine/records/settings/band_settings.h"

namespace eqpx::codeline {

using MrzThresholds = decltype(mrz_settings_type::mrz_thr);

struct ZoneLocation {
  Vector<BandLine> lines;   // Parallel. The best first, then its neighbours; none if not found.
  double max_distance = 0;  // Of a character's centre from its line, in pixels.
  MrzThresholds next_thresholds{};  // Those that found the most first.
};

// The finder's first list holds all characters, its second the fillers.
FontSearch mrz_fonts(ImageView image, const mrz_settings_type& settings);

// The same thresholds from the darkest up, with one among them that no background pattern reaches.
MrzThresholds thresholds_below_background(MrzThresholds thresholds);

// Tries one threshold after the other until a line of `min_chars` characters shows.
Status locate_mrz_lines(CandidateFinder& finder, const MrzThresholds& thresholds, int min_chars,
                        ZoneLocation& zone);

}  // namespace eqpx::codeline
