// Searches each side of a document where its machine-readable zone says that the side must lie.
#pragma once

#include "engine/codeline/sides/mrz_formats.h"
#include "engine/codeline/sides/mrz_frame.h"
#include "engine/records/settings/band_settings.h"

namespace eqpx::sidesearch {

// All in the image.
struct MrzSides {
  // The strong lines of each side, or a predicted line for a side without any.
  PerSide<Vector<Line>> candidates;

  Outline chosen{};  // The left, right and bottom sides; the top is still open.
  Outline top_corridor{};
  Vector<tetragon_type> predictions;  // For each format, the outline that those three imply.
};

// kImageProcessing when a corridor reaches the horizon.
Status search_mrz_sides(ImageView image, const mrz_settings_type& settings, const MrzFrame& frame,
                        std::span<const MrzFormat> formats, MrzSides& found);

}  // namespace eqpx::sidesearch
