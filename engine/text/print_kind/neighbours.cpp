/*
 * Finds neighbours by casting rays over a map that names the owner of each ink pixel. The map is
 * painted once, from the codes that the components have at that moment. Three rays to a side give
 * up to three hits, and of those with a fitting size the one with the smallest gap is chosen. The
 * second neighbour is sought with the first one transparent to the rays, so the first must be
 * known by then.
 */
#include "engine/text/print_kind/neighbours.h"

#include <climits>
#include <cstdlib>

namespace eqpx::printkind {
namespace {

constexpr int kMinReach = 30;  // Pixels.
constexpr int kSimilarSizeRatio = 3;
constexpr int kAnySizeRatio = 10;

// The first component met on each of three rays: along both edges of a box and through its middle.
using Hits = std::array<int, 3>;

class NeighbourSearch {
 public:
  NeighbourSearch(const Rect& page, const PrintComponents& components)
      : page_(page), components_(components), owners_(page.area(), kNoComponent) {
    for (int i = 0; i < count_of(components); ++i) {
      // Leaving these out of the map lets rays pass through them to the component behind.
      if (components[i].code == PrintCode::kUnclassified) continue;
      for (const run_type& run : components[i].region->runs) {
        std::fill_n(&owners_[offset(run.first, run.row)], run.length(), i);
      }
    }
  }

  Neighbour nearest(int index, Side side) const {
    const Hits hits = cast_rays(index, side, reach(index, side, 2), kNoComponent);
    return choose(index, side, hits, kSimilarSizeRatio);
  }

  Neighbour second(int index, Side side, int nearest) const {
    const Hits hits = cast_rays(index, side, reach(index, side, 4), nearest);
    const Neighbour similar = choose(index, side, hits, kSimilarSizeRatio);
    // Size is relaxed only when none of the three hits is similar, so a similar one wins even over
    // a nearer one.
    return similar ? similar : choose(index, side, hits, kAnySizeRatio);
  }

 private:
  ptrdiff_t offset(int x, int y) const { return ptrdiff_t{y} * page_.width() + x; }

  // From the middle of the box: `heights` times its height to the sides, four widths up and down.
  int reach(int index, Side side, int heights) const {
    // Half the box is added because rays start at its middle: for its nearest, a box 40 wide and
    // 20 high looks 2 * 20 + 20 = 60 pixels to the sides.
    const Rect& box = components_[index].box();
    return std::max(kMinReach, is_vertical(side) ? heights * box.height() + box.width() / 2
                                                 : 4 * box.width() + box.height() / 2);
  }

  Hits cast_rays(int index, Side side, int reach, int excluded) const {
    const Rect& box = components_[index].box();
    const Interval along = box.along(other(axis_of(side)));
    const Interval across = box.along(axis_of(side));
    const int start = (along.first + along.last) / 2;
    // Stops at the page's edge, so that no ray leaves the map or, going sideways, runs on into
    // another row.
    const int length = std::min(reach, std::abs(at(page_, side) - start));
    const ptrdiff_t step = -inward(side) * (is_vertical(side) ? offset(1, 0) : offset(0, 1));
    const auto first_on = [&](int ray) {
      const int* origin = &owners_[is_vertical(side) ? offset(start, ray) : offset(ray, start)];
      for (int distance = 0; distance <= length; ++distance) {
        const int owner = origin[distance * step];
        // Rays start inside the component's own box, so its own ink must not stop them.
        if (owner != kNoComponent && owner != index && owner != excluded) return owner;
      }
      return kNoComponent;
    };
    return {first_on(across.first), first_on((across.first + across.last) / 2),
            first_on(across.last)};
  }

  // The closest hit whose size is within `size_ratio` of the component's.
  Neighbour choose(int index, Side side, const Hits& hits, int size_ratio) const {
    const Rect& box = components_[index].box();
    const Interval own = box.along(axis_of(side));
    Neighbour chosen;
    int least_gap = INT_MAX;
    for (int hit : hits) {
      if (hit == kNoComponent) continue;
      const Rect& hit_box = components_[hit].box();
      const Interval theirs = hit_box.along(axis_of(side));
      // Negative when the boxes overlap in this direction, which makes such a hit closer than a
      // separate one.
      const int gap = inward(side) * (at(box, side) - at(hit_box, opposite(side)));
      // With a length of 20 and a ratio of 3, lengths from 6 to 60 pass. A chosen component that
      // another ray hits again has the same gap and is passed over.
      if (gap >= least_gap || theirs.length() < own.length() / size_ratio ||
          theirs.length() > own.length() * size_ratio) {
        continue;
      }
      const int shared = std::min(own.last, theirs.last) - std::max(own.first, theirs.first);
      chosen = {hit, std::max(0, shared) * 100 / std::min(own.length(), theirs.length())};
      least_gap = gap;
    }
    return chosen;
  }

  Rect page_;
  const PrintComponents& components_;
  Vector<int> owners_;  // Of each pixel.
};

}  // namespace

void find_component_neighbours(const Rect& page, PrintComponents& components) {
  if (components.empty()) return;
  const NeighbourSearch search(page, components);
  for (int i = 0; i < count_of(components); ++i) {
    for (Side side : kAllSides) {
      components[i].nearest[side] = search.nearest(i, side);
      components[i].second[side] = search.second(i, side, components[i].nearest[side].index);
    }
  }
}

}  // namespace eqpx::printkind
