// A band cut out of the image as a straight strip, and the way back from the strip into the image.
#pragma once

#include "engine/codeline/band/band_geometry.h"
#include "engine/rectify/source_mapping.h"

namespace eqpx::codeline {

struct BandStrip {
  Image picture;        // Gray or colour, lying as the band does in the image.
  int enlargement = 1;  // A thin strip has its pixels repeated.
  int quarter_turns = 0;
  double char_height = 0;  // Pixels of `picture`.
  double tolerance = 0;
  SourceMap to_image;  // From the strip before its enlargement.

  // The corners of a box of the upright strip, before enlargement.
  tetragon_type unenlarged(const Rect& box) const;

  // The same in the image. The corners keep the names that they have in the upright strip.
  Status map_to_image(const Rect& box, tetragon_type& corners) const;
};

Status straighten_band(ImageView image, const BandGeometry& band, BandStrip& strip);

// `side` of the band moved parallel to itself until it just holds the characters, of which there is
// at least one.
tetragon_side_type side_around(const tetragon_sides_type& sides, Side side,
                               std::span<const tetragon_type> characters);

// A point that cannot be mapped ends the work on a band, but not the call.
inline Status forgive_geometry(Status status) {
  return status == Status::kImageProcessing ? Status::kOk : status;
}

}  // namespace eqpx::codeline
