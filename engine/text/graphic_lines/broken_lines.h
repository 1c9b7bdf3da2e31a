// Adds to thin lines the dashes and crumbs that lie in line with them.
#pragma once

#include "engine/text/graphic_lines/line_mask.h"

namespace eqpx::graphiclines {

// `format` is the upright page's. A line is not continued past one of `crossing` on which it ends.
Status complete_broken_lines(const RuledLines& lines, const Candidates& crossing,
                             const ImageFormat& format, const find_lines_settings_type& settings,
                             LineMask mask);

}  // namespace eqpx::graphiclines
