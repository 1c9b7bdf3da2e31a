// A page's corners from its sides, and the placing of its target rectangle and edge points.
#pragma once

#include "engine/core/status.h"
#include "engine/records/barcode.h"
#include "engine/records/page_edges.h"
#include "engine/records/text_line.h"
#include "numeric/page_mapping.h"
#include "numeric/target_rectangle.h"

namespace eqpx {

// The label of the first tube, which points made from a known outline carry.
inline constexpr int kFirstTubeLabel = 11;

// How one side of a page is to be rectangularised.
struct rect_param_typeB : TargetRectangle {
  // Applied by determine_target_size: the scale first.
  double target_scale = 0;
  double target_offset_x = 0;
  double target_offset_y = 0;

  // From the corner and aspect optimiser; degrees unless said.
  double camera_pitch = 0;
  double camera_roll = 0;
  double focal_length = 0;
  double max_corner_deviation = 0;
  double perimeter_scale = 0;
  double top_side_angle = 0;  // Radians.

  Homography homography{};  // From the target to the page.
};

enum class SideOffset { kFitted, kCrop };

// On failure the corners not yet reached stay as they were.
Status find_tetragon_corners_from_sides(int width, int height, const tetragon_sides_type& sides,
                                        SideOffset offset, tetragon_type& corners);

// Replaces the points of each side by its two corners.
void set_edges_from_tetragon(const tetragon_type& corners, edges_struct& edges);

struct Extent {
  double left;
  double top;
  double right;
  double bottom;
};

// Widens `box` to hold the side points that are in use and all extra points.
void edges_bounding_box(const edges_struct& edges, Extent& box);

// Scales and shifts the target and all edge points, and measures the target anew.
void determine_target_size(rect_param_typeB& rect, edges_struct& edges);

// Move what was found on the photographed page into the target. They work out the map's homography
// themselves. kImageProcessing at the first point that cannot be mapped.
Status rectangularize_edges(RectangularizationMap map, edges_struct& edges);
Status rectangularize_barcodes(RectangularizationMap map, barcode_list_type& barcodes);
Status rectangularize_text_lines(RectangularizationMap map, text_line_list_type& text_lines);

}  // namespace eqpx
