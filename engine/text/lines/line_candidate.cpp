/*
 * Sorts a page's regions into large and small components and keeps the figures of a line in step
 * with its members. A line can grow cheaply through attach(), which widens only the box and the
 * character height, or be worked out afresh by update_line_statistics(). The latter reads the
 * members' stroke widths, so these must have been measured, and lie between 0 and kMaxStrokeWidth,
 * before it runs.
 */
#include "engine/text/lines/line_candidate.h"

#include <array>
#include <numeric>

#include "engine/text/lines/stroke_width.h"

namespace eqpx::textlines {
namespace {

constexpr int kMinSmallPixels = 3;
constexpr int kMaxSpeckSide = 3;  // Pixels. Such members say nothing about the stroke width.
constexpr int kThickStroke = 5;

using StrokeHistogram = std::array<int, kMaxStrokeWidth + 1>;

// The first width, from `from` on, at which the running count reaches `count`.
int width_reaching(const StrokeHistogram& histogram, int from, int count) {
  for (int width = from; width < kMaxStrokeWidth; ++width) {
    count -= histogram[width];
    if (count <= 0) return width;
  }
  return kMaxStrokeWidth;
}

// The median, except that hairlines are not allowed to outvote real strokes.
int typical_stroke_width(const StrokeHistogram& histogram) {
  int total = std::accumulate(histogram.begin(), histogram.end(), 0);
  // Half of one would round down to a count of 0, which is reached at width 0 whatever the
  // histogram holds.
  if (total == 1) total = 2;
  const int median = width_reaching(histogram, 0, total / 2);
  if (median == 0) return 1;
  if (median > 2) return median;
  const int hairlines = histogram[1];
  // Six strokes of width 1 and four of width 5 have a median of 1. As thick strokes exist, the
  // hairlines are left out, and half of the other four is reached at 5.
  if (std::accumulate(histogram.begin() + kThickStroke, histogram.end(), 0) > 0) {
    return width_reaching(histogram, 2, (total - hairlines) / 2);
  }
  // Of nine strokes, three hairlines are enough for a width of 1. The test for zero matters below
  // three strokes, where a third rounds down to 0.
  return hairlines > 0 && hairlines >= total / 3 ? 1 : 2;
}

}  // namespace

Components sort_by_size(const region_list_type& regions, int size_threshold) {
  Components components{.id_count = count_of(regions)};
  for (const region_type& region : regions) {
    // With a threshold of 10, a dash of 12 by 1 pixels is large, but a solid square of 5 by 5 is
    // small despite its 25 pixels. The components point to their regions, so the regions must
    // outlive them.
    if (std::min(region.pixel_count, std::max(region.width(), region.height())) >= size_threshold) {
      components.large.push_back({region, &region, ComponentSize::kLarge});
    } else if (region.pixel_count >= kMinSmallPixels) {
      components.small.push_back({region, &region, ComponentSize::kSmall});
    }
  }
  return components;
}

void LineCandidate::insert(const Component& component) {
  const auto next = std::ranges::find_if(
      members, [&](const Component& member) { return member.box.left >= component.box.left; });
  members.insert(next, component);
}

void LineCandidate::attach(const Component& component) {
  // The first member replaces the box, so that nothing an empty line held before gets into it.
  // This has to come before the insertion, which ends the emptiness.
  box = members.empty() ? component.box : box.united_with(component.box);
  char_height = std::max(char_height, component.box.height());
  insert(component);
}

void LineCandidate::update_line_statistics(Axis direction) {
  const auto height_of = [&](const Component& member) {
    return levelled(member.box, direction).height();
  };
  // A line without members ends up with an empty box, a character height of -1, a main count of 0
  // and a stroke width of 1.
  box = members.empty() ? Rect{} : members.front().box;
  char_height = -1;
  StrokeHistogram strokes{};
  for (const Component& member : members) {
    box = box.united_with(member.box);
    char_height = std::max(char_height, height_of(member));
    if (std::max(member.box.width(), member.box.height()) > kMaxSpeckSide) {
      ++strokes[member.stroke_width];
    }
  }
  // Needs a pass of its own, since the tallest member is known only after the first.
  main_count = static_cast<int>(std::ranges::count_if(
      members, [&](const Component& member) { return height_of(member) >= char_height / 2; }));
  stroke_width = typical_stroke_width(strokes);
}

}  // namespace eqpx::textlines
