// The part of an image in which the binariser takes its measurements.
#pragma once

#include "engine/core/image.h"

namespace eqpx::binarization {

inline constexpr int kMaxLevel = 255;

// Any other value of a threshold or an edge level asks for an automatic choice.
constexpr bool is_given(int level) { return 0 <= level && level <= kMaxLevel; }

// The masks are 1-bit images of the page's size, or empty. They act by whole bytes.
struct PageArea {
  tetragon_type outline{};
  ImageView picture_mask{};  // Black on pictures.
  ImageView scanner_mask{};  // White on the scanner's background.

  // From the higher top corner to just above the lower bottom corner, and above `limit`.
  Interval rows(int limit) const {
    return {std::max(0, truncate(std::min(outline.top_left.y, outline.top_right.y))),
            std::min(limit, truncate(std::max(outline.bottom_left.y, outline.bottom_right.y))) - 1};
  }

  // The columns of row `y` below `limit`; empty where the row misses the outline.
  Interval columns(int y, int limit) const {
    const Interval span = tetragon_span_at_row(y, outline);
    return {std::max(0, span.first), std::min(limit - 1, span.last)};
  }

  bool is_picture(int x, int y) const {
    return !picture_mask.empty() && picture_mask.row(y)[x / 8] != kWhite;
  }
  bool is_scanner_background(int x, int y) const {
    return !scanner_mask.empty() && scanner_mask.row(y)[x / 8] != kBlack;
  }
};

// The values of a mark image, which says of each pixel what its surroundings made of it.
enum Mark : uint8_t { kFlat = 0, kDarkEdge = 128, kBrightEdge = 255 };

}  // namespace eqpx::binarization
