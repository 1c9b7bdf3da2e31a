// Finds the edges of one 8-bit channel of a page, and which side of them each pixel is on.
#pragma once

#include "engine/binarize/binarize.h"
#include "engine/binarize/page_area.h"

namespace eqpx::binarization {

struct ChannelEdges {
  Image marks;            // A Mark for each pixel.
  Image strokes;          // 1-bit: black on the dark side of edges.
  uint32_t contrast = 0;  // As LocalContrast has it.
  ImageView sharp;        // The channel, darkened if it was overexposed.
  ImageView smooth;       // What was thresholded: `sharp`, blurred if the settings ask for it.
  Image darkened;         // These two hold the views' pixels unless they are the caller's.
  Image blurred;
};

struct Channel {
  ImageView gray;
  const binarize_channel_settings& limits;
  bool darken_oversaturated = false;
};

// `edge_level` is the contrast from which an edge counts: given or automatic on entry, and the one
// used on return.
Status binarize_channel(const Channel& channel, const PageArea& area, BinarizerSettings& settings,
                        int& edge_level, ChannelEdges& edges);

}  // namespace eqpx::binarization
