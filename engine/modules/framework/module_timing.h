// Times a module, if "NEXPOL.VZR_Timing.Bool" asks for it, and writes one line to the file, the
// buffer in the store or the screen, as the further settings say.

#pragma once

#include <string_view>

#include "engine/modules/framework/module_context.h"

namespace eqpx {

void module_timing_start(const ModuleContext& context);

// `image_start` puts a banner before the line. A file that cannot be opened is skipped.
void module_timing_stop(const ModuleContext& context, std::string_view label, bool image_start);

}  // namespace eqpx
