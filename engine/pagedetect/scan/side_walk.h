// Walks along one row or column from an image border to the first pixel that is not background.
#pragma once

#include <optional>
#include <span>

#include "engine/rectify/background_model.h"

namespace eqpx::pagedetect {

// Neighbourhoods are wider than they are high, so a row can be crossed in longer strides.
inline constexpr int kRowStride = 4;
inline constexpr int kColumnStride = 2;

// Two independent refinements serve photographs. The double check takes a change for the page
// only if no background follows it soon. The local search learns the background anew just before
// each change, so that gradual changes of light and texture do not count.
struct WalkRules {
  BackgroundTest test;
  bool local_search = false;
  bool double_check = false;
  int check_distance = 0;        // Pixels behind a change in which to probe; 0 without the check.
  int check_step = 1;            // Pixels between probes.
  std::span<const int> streaks;  // Columns that a row's walk passes over; may be empty.
};

// Positions on the line. The neighbourhoods of `start` and `first` lie inside the image.
struct WalkRange {
  int start = 0;  // If this pixel is page, the page reaches the border.
  int first = 0;  // Where the crossing of the background begins,
  int stop = 0;   // and where it gives up.
};

struct WalkResult {
  std::optional<int> edge;     // The outermost page pixel.
  bool at_border = false;      // The page covered the start pixel.
  std::optional<int> reached;  // How far the crossing got, if there was one.
};

// Walks inwards from `side` on row or column `line`. What the local search learns at the start,
// because `relearn` says it is due or because the start pixel is unlike `model`, replaces `model`.
WalkResult walk_to_page(ImageView image, Side side, int line, const WalkRange& range,
                        const WalkRules& rules, bool relearn, BackgroundModel& model);

}  // namespace eqpx::pagedetect
