// The settings that suit photographs, as opposed to scans, and the tokens that describe the camera.
#pragma once

#include "engine/api/operations/token_context.h"

namespace eqpx {

void apply_camera_settings(TokenContext& context);

}  // namespace eqpx
