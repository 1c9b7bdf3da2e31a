// Shows the found page, and the region that the search was confined to, on a preview image.
#pragma once

#include "engine/core/settings_store.h"

namespace eqpx {

// Draws the front's results on `image`. For a page that reaches beyond it, draws on an enlarged
// copy and returns that; else the result is empty.
Image draw_preview(const SettingsStore& store, Image& image);

}  // namespace eqpx
