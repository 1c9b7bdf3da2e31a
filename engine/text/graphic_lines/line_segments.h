// Cuts the long black runs of a page into the pieces from which lines are built.
#pragma once

#include "engine/records/settings/text_settings.h"
#include "engine/text/graphic_lines/ruled_lines.h"

namespace eqpx::graphiclines {

// `runs` are those of `image`. Pieces end where thick ink crosses them for long, and each has an
// uncrossed stretch of at least `min_seg_length`. They come row by row.
Vector<line_segment_type> extract_line_segments(ImageView image, const run_list_type& runs,
                                                const Crossings& crossings,
                                                const find_lines_settings_type& settings);

}  // namespace eqpx::graphiclines
