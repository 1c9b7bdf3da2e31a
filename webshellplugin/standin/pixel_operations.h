// The stand-in processor's picture operations.
#pragma once

#include "webshellplugin/platform/image.h"

namespace webshell::standin {

// Clockwise by `quarterTurns` times 90 degrees.
platform::PlatformImage rotateQuarterTurns(const platform::PlatformImage& picture,
                                           int quarterTurns);
// 1 bit becomes black and white 8-bit grey at the mid level, 8 bits grey, 24 bits RGB; any
// other depth keeps the picture.
platform::PlatformImage convertToDepth(const platform::PlatformImage& picture, int bitsPerPixel);

}  // namespace webshell::standin
