/*
 * Runs the complete search: regions are sorted by size, grouped once per wanted angle into one
 * list per direction, and the lists are then joined, cleaned, ordered, measured and completed with
 * leftover components. The steps build on each other: remove_specks reads the line's stroke width,
 * so measuring has to come earlier, and it measures each component once however many lines share
 * it. The results refer to the caller's regions, which must therefore outlive them.
 */
#include "engine/text/lines/line_search.h"

#include <tuple>
#include <utility>

#include "engine/text/lines/leftovers.h"
#include "engine/text/lines/line_cleanup.h"
#include "engine/text/lines/line_gaps.h"
#include "engine/text/lines/line_grouping.h"
#include "engine/text/lines/small_components.h"
#include "engine/text/lines/stroke_width.h"

namespace eqpx::textlines {
namespace {

constexpr int kMinSizeThreshold = 7;  // Pixels.

// Shrinks with the resolution, but does not grow with it.
int size_threshold(int min_comp_dim, int dpi) {
  // With a setting of 10, 600 dpi gives 20, which is capped at 10, and 200 dpi gives 6, which is
  // raised to 7. The floor also lifts settings below 7.
  const int64_t scaled = std::min<int64_t>(int64_t{min_comp_dim} * dpi / 300, min_comp_dim);
  return static_cast<int>(std::max<int64_t>(scaled, kMinSizeThreshold));
}

// Bit 0 of the setting stands for horizontal lines and bit 1 for vertical ones.
bool is_searched(Axis direction, const find_text_settings_type& settings) {
  return settings.direction & (direction == Axis::kHorizontal ? 1 : 2);
}

// A line that was found both ways up holds its members twice.
void remove_duplicate_members(LineList& lines, int id_count) {
  // Remembers for each component id the last line that held it, so the table needs no reset
  // between lines. The second time an id turns up in the same line, the exchange returns that line
  // and the member goes; the same id in another line is kept. Ids must lie below id_count.
  Vector<const LineCandidate*> seen_in(id_count);
  for (LineCandidate& line : lines) {
    std::erase_if(line.members, [&](const Component& member) {
      return std::exchange(seen_in[member.id()], &line) == &line;
    });
  }
}

// Horizontal lines go from the top down; vertical ones from the left, each read upwards.
void put_in_reading_order(PageLines& lines) {
  std::ranges::sort(lines.horizontal, {}, [](const LineCandidate& line) {
    return std::tuple(line.box.top, line.box.left, line.box.right);
  });
  // A larger bottom sorts first, as reading starts at the lower end. The members follow the same
  // rule, with the id settling ties.
  std::ranges::sort(lines.vertical, {}, [](const LineCandidate& line) {
    return std::tuple(line.box.left, -line.box.bottom, line.box.top);
  });
  for (LineCandidate& line : lines.vertical) {
    std::ranges::sort(line.members, {}, [](const Component& member) {
      return std::tuple(-member.box.bottom, member.box.left, member.id());
    });
  }
}

void measure_line_stroke_widths(PageLines& lines, int id_count) {
  Vector<int> measured(id_count);
  for (Axis direction : kBothAxes) {
    for (LineCandidate& line : lines[direction]) {
      for (Component& member : line.members) {
        int& width = measured[member.id()];
        // Zero can stand for "not yet measured" because the estimate is at least 1.
        if (width == 0) width = estimate_stroke_width(*member.region);
        member.stroke_width = width;
      }
      line.update_line_statistics(direction);
    }
  }
}

// What is far smaller than a dot of the line's pen cannot be print.
void remove_specks(LineList& lines, Axis direction) {
  for (LineCandidate& line : lines) {
    // With a stroke width of 5, members under 9 pixels go; with 3, those under 4; below 3, none.
    const int min_pixels = line.stroke_width > 4 ? 9 : line.stroke_width >= 3 ? 4 : 0;
    line.remove_members(direction, [&](const Component& member) {
      return member.region->pixel_count < min_pixels;
    });
  }
  std::erase_if(lines, [](const LineCandidate& line) { return line.members.empty(); });
}

}  // namespace

PageLines find_text_lines_in_components(ImageView page, const region_list_type& regions,
                                        const find_text_settings_type& settings) {
  const Components components =
      sort_by_size(regions, size_threshold(settings.min_comp_dim, page.x_dpi()));
  PageLines lines;
  // Without upside_down the angles are 0 and 90; with it, 180 and 270 add their lines to the same
  // two lists.
  for (int angle = 0; angle < (settings.upside_down ? 360 : 180); angle += 90) {
    if (!is_searched(direction_of_angle(angle), settings)) continue;
    group_components_into_lines(page, components, angle, settings, lines);
  }

  for (Axis direction : kBothAxes) {
    // Grouping has joined lines within one angle only; here those from opposite angles meet.
    join_overlapping_lines(lines[direction], direction, settings);
    remove_contained_lines(lines[direction]);
  }
  if (is_searched(Axis::kHorizontal, settings) && is_searched(Axis::kVertical, settings)) {
    resolve_direction_conflicts(lines);
  }
  for (Axis direction : kBothAxes) {
    remove_unsupported_weak_lines(lines[direction], direction, page.x_dpi(), settings);
    remove_duplicate_members(lines[direction], components.id_count);
  }
  put_in_reading_order(lines);
  measure_line_stroke_widths(lines, components.id_count);
  if (settings.break_on_gaps) {
    split_lines_at_gaps(page, settings.line_gap_perc_thr, lines.horizontal);
  }

  // Separate loops, because attaching leftovers is given the lists of both directions: shared
  // marks must be gone from both first. Trimming and speck removal come last so that they also see
  // the leftovers.
  for (Axis direction : kBothAxes) drop_shared_small_components(lines[direction], direction);
  for (Axis direction : kBothAxes) attach_leftover_components(components, direction, lines);
  for (Axis direction : kBothAxes) {
    trim_border_slivers(lines[direction], direction, page.bounds());
    remove_specks(lines[direction], direction);
  }
  return lines;
}

void paint_members(const PageLines& lines, uint8_t level, MutableImageView image) {
  for (Axis direction : kBothAxes) {
    for (const LineCandidate& line : lines[direction]) {
      for (const Component& member : line.members) {
        image_paint_runs(image, member.region->runs, Rgb::gray(level));
      }
    }
  }
}

}  // namespace eqpx::textlines
