// The modules of a processing call, in the order in which they run.

#pragma once

#include <span>

#include "engine/modules/framework/module.h"

namespace eqpx {

// The label of page detection, after which a preview ends.
inline constexpr std::string_view kPageDetectionLabel = "CEdgeDet.vzr";

std::span<const Module> pipeline_modules();

}  // namespace eqpx
