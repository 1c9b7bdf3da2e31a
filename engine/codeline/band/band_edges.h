// Measures a band from the ink of its character boxes: its height, and its two long edges.
// Curves and positions are in the band's frame. The boxes lie in the image and do not meet.
#pragma once

#include <optional>

#include "engine/codeline/band/band_frame.h"

namespace eqpx::codeline {

// Shrinks `height` to the extent of the ink across the line, between two positions along it.
Status band_profile_height(ImageView image, BandBoxes boxes, const BandLine& line, double from,
                           double to, double& height);

// Characters known to be smaller than the rest, such as the fillers of a machine-readable zone.
struct SmallChars {
  BandBoxes boxes;
  double size_ratio = 1;  // The others' size over theirs.
};

struct BandEdges {
  tetragon_side_type upper{};
  tetragon_side_type lower{};
  double mean_height = 0;       // Of the characters' ink.
  Vector<Interval> char_spans;  // Where each character's ink begins and ends along the band.
};

// Fits parabolas, or straight lines if the characters are few. Empty if either edge does not fit.
std::optional<BandEdges> band_fit_edges(ImageView image, BandBoxes boxes, const BandLine& line,
                                        double tolerance, const SmallChars& small = {});

// Where an edge enters, and leaves, an image that is `length` along the band and `breadth` across.
// Empty if it misses the image.
std::optional<double_point_type> edge_curve_start(int length, int breadth,
                                                  const tetragon_side_type& curve);
std::optional<double_point_type> edge_curve_end(int length, int breadth,
                                                const tetragon_side_type& curve);

}  // namespace eqpx::codeline
