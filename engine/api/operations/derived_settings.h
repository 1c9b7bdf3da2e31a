// The settings and report sections that follow from others, once all tokens and files are read.
#pragma once

#include "engine/api/operations/token_context.h"

namespace eqpx {

inline constexpr int kCameraMinDpi = 50;
inline constexpr int kLegacyMinDpi = 97;  // In the legacy scaling mode.
inline constexpr int kDefaultDpi = 200;

void derive_settings(TokenContext& context);

// The device's limits, unless settings replace them. They are written back to the store.
DpiLimits settle_dpi_limits(TokenContext& context);

}  // namespace eqpx
