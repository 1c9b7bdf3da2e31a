// Finds the row of magnetic-ink characters that is a cheque's code line.
#pragma once

#include "engine/codeline/band/candidates.h"
#include "engine/records/settings/band_settings.h"

namespace eqpx::codeline {

using CheckThresholds = decltype(check_settings_typeQPX::check_micr_thr);

struct CodeLineSearch {
  CheckThresholds thresholds{};
  bool both_directions = false;  // Or only along the image's longer side.
  int min_chars = 0;
};

struct CodeLineLocation {
  BandLine line;
  Vector<band_box_type> chars;        // Those on the line; none if there is no code line.
  Vector<band_box_type> candidates;   // All that were known when the line was found.
  double tolerance = 0;               // A third of the candidates' size, in pixels.
  CheckThresholds next_thresholds{};  // Those that gave the longest line first.
};

FontSearch code_line_font(ImageView image, const check_settings_typeQPX& settings);

// Tries one threshold after the other until a whole line shows, and keeps the longest.
Status locate_code_line(CandidateFinder& finder, const CodeLineSearch& search,
                        CodeLineLocation& best);

}  // namespace eqpx::codeline
