/*
 * Searches for line cores at all four angles, drops contained and unsupported weak lines per
 * direction, and paints the members of the rest into a fresh mask.
 */
#include "engine/text/lines/text_mask.h"

#include "engine/text/lines/line_cleanup.h"
#include "engine/text/lines/line_grouping.h"
#include "engine/text/lines/line_search.h"

namespace eqpx {

Image find_text_lines_for_binarization(ImageView page, const region_list_type& regions,
                                       int min_component_size,
                                       const find_text_settings_type& settings) {
  using namespace textlines;
  const Components components = sort_by_size(regions, min_component_size);
  PageLines lines;
  for (int angle : {0, 90, 180, 270}) {
    group_components_for_mask(page, components, angle, settings, lines);
  }
  for (Axis direction : kBothAxes) {
    remove_contained_lines(lines[direction]);
    remove_unsupported_weak_lines(lines[direction], direction, page.dpi(other(direction)),
                                  settings);
  }
  // Starts out white, so a region shows up only if a line that survived the clean-up holds it.
  Image mask = make_image(page.format(), kWhite);
  paint_members(lines, kBlack, mask);
  return mask;
}

}  // namespace eqpx
