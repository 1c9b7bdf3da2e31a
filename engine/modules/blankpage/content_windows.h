// The content windows of the blank tests: squares of about an inch, at half-inch steps, each of
// which may hold only so many content pixels and content runs before the page is not blank.

#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/image.h"
#include "engine/records/settings/blank_page_settings.h"

namespace eqpx {

class ContentWindows {
 public:
  // Each item counts in the 2 x 2 cells of half an inch that it touches.
  ContentWindows(const ImageBase& image, const blank_page_settings_type& settings)
      : cell_(std::max(1, image.x_dpi() / 2)),
        columns_(image.width() / cell_ + 2),
        pixels_(size_t{1} * (image.height() / cell_ + 2) * columns_),
        runs_(pixels_.size()),
        pixel_limit_(int64_t{settings.min_count_black} * image.x_dpi() / 300 * image.x_dpi() / 300),
        run_limit_(int64_t{image.x_dpi()} * settings.min_count_edge / 300) {}

  // True once a window holds more than it may.
  bool add_pixels(int x, int y, int count) { return add(pixels_, pixel_limit_, x, y, count); }
  bool add_runs(int x, int y, int count) { return add(runs_, run_limit_, x, y, count); }

 private:
  bool add(Vector<int64_t>& grid, int64_t limit, int x, int y, int count) {
    const size_t cell = size_t{1} * (y / cell_) * columns_ + x / cell_;
    bool over = false;
    for (const size_t at : {cell, cell + 1, cell + columns_, cell + columns_ + 1}) {
      grid[at] += count;
      over = over || grid[at] > limit;
    }
    return over;
  }

  int cell_;
  int columns_;
  Vector<int64_t> pixels_;
  Vector<int64_t> runs_;
  int64_t pixel_limit_;
  int64_t run_limit_;
};

// The shortest run of content that counts, in pixels.
inline int shortest_counted_run(int x_dpi, const blank_page_settings_type& settings) {
  const int64_t scaled = int64_t{x_dpi} * settings.run;
  return scaled < 600 ? 1 : static_cast<int>(scaled / 300);
}

// Content within an inch of a corner of the measured area, where a page's corners may be torn or
// folded, is left out when the settings say so.
class CornerZones {
 public:
  CornerZones(const tetragon_type& area, int x_dpi, bool active) : active_(active) {
    radius_squared_ = static_cast<uint32_t>(x_dpi) * static_cast<uint32_t>(x_dpi);
    int i = 0;
    for (auto corner : kCorners) {
      corners_[i++] = {static_cast<int>((area.*corner).x), static_cast<int>((area.*corner).y)};
    }
  }

  bool contains(int x, int y) const {
    if (!active_) return false;
    return std::ranges::any_of(corners_, [&](Point corner) {
      const int dx = x - corner.x;
      const int dy = y - corner.y;
      return static_cast<uint32_t>(dx * dx + dy * dy) <= radius_squared_;
    });
  }

 private:
  bool active_;
  uint32_t radius_squared_ = 0;
  std::array<Point, 4> corners_;
};

}  // namespace eqpx
