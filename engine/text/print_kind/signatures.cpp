/*
 * Decides which hand print is a signature by its width, its proportions and the number of rows
 * crossed by many strokes. Components are first judged one by one, which sets their flags afresh;
 * the search of a group reads those flags, so it must come later. Where they do not settle the
 * matter, the group is redrawn with its small breaks closed, and the connected regions of that
 * picture are put to the same test.
 */
#include "engine/text/print_kind/signatures.h"

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/measure/shape.h"
#include "engine/text/print_kind/classification.h"

namespace eqpx::printkind {
namespace {

constexpr int kMinComplexRows = 5;

// The pixel at `gap` is filled when there is ink at one of the places `beyond` it.
struct Bridge {
  Point gap;
  std::array<Point, 3> beyond;
};

// Places are relative to an ink pixel and lead right or down, so a break is closed from its left
// or upper end: ink at (4, 7) and (6, 8) fills (5, 7).
constexpr Bridge kBridges[] = {
    {{1, 0}, {{{2, -1}, {2, 0}, {2, 1}}}},
    {{1, 1}, {{{2, 1}, {2, 2}, {1, 2}}}},
    {{0, 1}, {{{-1, 2}, {0, 2}, {1, 2}}}},
};

// Over 0.4 inch wide, and not much taller than wide.
bool has_signature_shape(const Rect& box, int complex_rows, int dpi) {
  // At 200 dpi the box must be wider than 80 pixels, and one 100 wide may be at most 142 high.
  return complex_rows >= kMinComplexRows && box.width() > dpi * 80 / 200 &&
         box.height() * 70 < box.width() * 100;
}

// A picture of the group's box with its members, and their gaps of one pixel, in black.
Image draw_bridged(const ImageFormat& page, const HandPrintGroup& group,
                   const PrintComponents& components) {
  const Point origin{group.box.left, group.box.top};
  Image ink = make_image(page.sized(group.box.width(), group.box.height()), kWhite);
  for (int member : group.members) bitonal_clear_runs(ink, components[member].region->runs, origin);

  // Ink is looked up in `ink` and gaps are filled in the copy, so a filled pixel cannot give rise
  // to another bridge.
  Image bridged = image_create_copy(ink);
  const Rect page_interior{1, 1, page.width - 3, page.height - 3};
  const auto bridge_from = [&](int x, int y) {
    const auto is_ink = [&](Point p) {
      return ink.bounds().contains(x + p.x, y + p.y) && is_black(ink.row(y + p.y), x + p.x);
    };
    for (const Bridge& bridge : kBridges) {
      if (std::ranges::any_of(bridge.beyond, is_ink)) {
        // If a place beyond lies in the picture, so does the gap before it, and no further bounds
        // check is needed.
        set_black(bridged.row(y + bridge.gap.y), x + bridge.gap.x);
      }
    }
  };
  for (int member : group.members) {
    for (const run_type& run : components[member].region->runs) {
      for (int x = run.first; x <= run.last; ++x) {
        if (page_interior.contains(x, run.row)) bridge_from(x - origin.x, run.row - origin.y);
      }
    }
  }
  return bridged;
}

// `scrawl` is a region of the group's picture.
void mark_parts(const region_type& scrawl, const HandPrintGroup& group,
                PrintComponents& components) {
  for (int member : group.members) {
    print_component_type& component = components[member];
    // One pixel is enough, since the ink of a component is connected and so falls into a single
    // region.
    run_type probe = component.region->runs.front();
    probe.row -= group.box.top;
    probe.last = probe.first -= group.box.left;
    if (overlap_strictly(component.box(), scrawl.moved(group.box.left, group.box.top)) &&
        run_lists_touch({&probe, 1}, scrawl.runs)) {
      component.signature = true;
    }
  }
}

}  // namespace

void mark_signature_components(const SignatureSearch& search, PrintComponents& components) {
  for (print_component_type& component : components) {
    component.signature =
        component.code == PrintCode::kHand &&
        has_signature_shape(component.box(), component.complex_rows, search.page.x_dpi);
  }
}

Status find_signature(const SignatureSearch& search, const HandPrintGroup& group,
                      PrintComponents& components, bool& found) {
  found = false;
  // Also takes back the flags of members that passed alone: at 200 dpi a group up to 40 pixels
  // high holds no signature.
  if (group.box.height() <= search.page.x_dpi / 5) {
    for (int member : group.members) components[member].signature = false;
    return Status::kOk;
  }
  found = std::ranges::any_of(group.members, [&](int i) { return components[i].signature; });
  // A flagged member settles `found`, but with `mark_all_parts` the other pieces of the signature
  // still have to be marked.
  if (found && !search.mark_all_parts) return Status::kOk;

  const Image picture = draw_bridged(search.page, group, components);
  region_list_type regions;
  EQPX_TRY(find_connected_regions(picture, regions));
  for (const region_type& region : regions) {
    const int complex_rows =
        count_busy(region_run_profiles(region, picture).rows, search.max_simple_runs);
    if (!has_signature_shape(region, complex_rows, search.page.x_dpi)) continue;
    found = true;
    if (!search.mark_all_parts) break;
    mark_parts(region, group, components);
  }
  return Status::kOk;
}

}  // namespace eqpx::printkind
