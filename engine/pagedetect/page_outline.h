// What the fitting stages work out about one side of a sheet, besides its result record.
#pragma once

#include "engine/records/page_result.h"
#include "engine/records/settings/page_detect_settings.h"
#include "engine/rectify/page_geometry.h"

namespace eqpx {

// Opposite sides of a page must be farther apart than this.
inline constexpr int kMinPagePixels = 24;

inline constexpr int kDroppedLabel = -1;

// The corner deviation of a page whose corners could not be measured.
inline constexpr double kUnmeasuredDeviation = -999999;

struct page_tetragons_type {
  bool found = false;
  tetragon_type tetragon{};       // Through the middle of the edge points.
  tetragon_type crop_tetragon{};  // Around them.
};

struct PageOutline {
  // These two follow the page into its target rectangle when it is rectangularised.
  page_tetragons_type fit;
  edges_struct edges;

  // These two stay in the photograph. The points are kept only with rectangularisation detection.
  page_tetragons_type lms;
  edges_struct edges_copy;

  rect_param_typeB rect;
};

// What was read on the page before it was found, and must move with it. Either may be null.
struct PageContents {
  barcode_list_type* barcodes = nullptr;
  text_line_list_type* text_lines = nullptr;
};

constexpr bool is_usable_tetragon(const tetragon_type& t) {
  return t.top_left.x < t.top_right.x - kMinPagePixels &&
         t.bottom_left.x < t.bottom_right.x - kMinPagePixels &&
         t.top_left.y < t.bottom_left.y - kMinPagePixels &&
         t.top_right.y < t.bottom_right.y - kMinPagePixels;
}

inline TargetRequest target_request(const page_detect_settings_type& settings) {
  const double smaller = settings.document_smaller_dim;
  const double larger = settings.document_larger_dim;
  return {settings.auto_deskew, smaller > 0 && larger > 0 ? smaller / larger : -1,
          settings.document_max_aspect_diff};
}

inline void add_extra_corners(const tetragon_type& t, edges_struct& edges) {
  for (const auto corner : kCorners) add_extra_edge(t.*corner, edges);
}

}  // namespace eqpx
