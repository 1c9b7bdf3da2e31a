// Finds the components of an upright 1-bit band that are single characters, and the two lines that
// their tops and bottoms follow.
#pragma once

#include <optional>

#include "engine/codeline/band/band_frame.h"

namespace eqpx::codeline {

// A network's margin above which a component is surely one character.
inline constexpr double kSureMargin = 0.9;

struct BandFont {
  int slot = 0;
  // In character heights.
  double min_height = 0;
  double min_width = 0;
  double usual_max_width = 0;  // A wider component must convince the network.
};

struct SegmentationRequest {
  BandFont font;
  double char_height = 0;  // Pixels.
  double tolerance = 0;    // Of the line fits, in pixels.
  int min_chars = 0;
  int max_chars = 0;
};

struct TextRows {
  BandLine top;
  BandLine bottom;
};

struct BandComponents {
  Vector<Rect> boxes;  // By their right edges.
  TextRows rows;
  int median_height = 0;
};

// `found` is left empty if the characters are too few or not on a level line.
Status find_band_components(ImageView band, const SegmentationRequest& request,
                            std::optional<BandComponents>& found);

}  // namespace eqpx::codeline
