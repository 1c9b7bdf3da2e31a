// The outline of a band from border to border of the image, and the rectangle that it is to be
// straightened into.
#pragma once

#include "engine/codeline/band/band_edges.h"
#include "numeric/target_rectangle.h"

namespace eqpx::codeline {

struct BandRequest {
  BandLine line;
  int orientation = EQPX_BAND_UNDECIDED;
  BandBoxes boxes;  // All candidates of the image.
  SmallChars small;
  double tolerance = 0;        // A third of the characters' size, in pixels.
  double end_inset = 0;        // From the image's borders, in character heights.
  double height_to_pitch = 1;  // The proportion wanted of the straightened characters.
};

struct BandGeometry {
  enum Extent {
    kNoEdges,
    kSidesOnly,  // The band's middle is outside the image.
    kComplete,
  };

  Extent extent = kNoEdges;
  Axis axis = Axis::kHorizontal;
  int quarter_turns = 0;  // Anticlockwise, to set the band upright.

  // In the image. The crop curves lie half a band beyond the long edges.
  tetragon_sides_type sides{};
  tetragon_type tetragon{};
  tetragon_type crop{};
  bool curved = false;

  TargetRectangle target;
  double char_height = 0;  // In the target.
  double tolerance = 0;
};

// kImageProcessing if an edge misses the image, or the orientation does not go with the axis.
Status build_band_geometry(ImageView image, const BandRequest& request, BandGeometry& band);

}  // namespace eqpx::codeline
