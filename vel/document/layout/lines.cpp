#include "vel/document/layout/lines.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace tavex::vel::document {
namespace {

float centre(int from, int to) { return static_cast<float>(std::int64_t{from} + to) * 0.5f; }

}  // namespace

std::vector<Line> chainLines(std::span<const Rectangle> rectangles) {
  std::vector<std::pair<float, std::size_t>> from_the_top;
  from_the_top.reserve(rectangles.size());
  for (const Rectangle& box : rectangles) {
    from_the_top.emplace_back(centre(box.top, box.bottom), from_the_top.size());
  }
  std::sort(from_the_top.begin(), from_the_top.end());

  std::vector<Line> lines;
  float last_bottom = 0;
  for (const auto& [centre_y, position] : from_the_top) {
    const Rectangle& box = rectangles[position];
    if (lines.empty() || centre_y > last_bottom) lines.emplace_back();
    lines.back().emplace_back(centre(box.left, box.right), position);
    last_bottom = static_cast<float>(box.bottom);
  }
  for (Line& line : lines) std::sort(line.begin(), line.end());
  return lines;
}

std::vector<Line> getLineElementIndices(const Document& document) {
  return chainLines(stackedRectangles(document, /*normalized=*/true));
}

std::vector<Rectangle> stackedRectangles(const Document& document, bool normalized) {
  std::vector<Rectangle> rectangles;
  rectangles.reserve(document.getElements().size());
  for (const Element& element : document.getElements()) {
    rectangles.push_back(element.getRectangle(&document, normalized, /*stacked=*/true));
  }
  return rectangles;
}

void addAsFields(Document& document, std::span<const int> positions, std::size_t number) {
  for (const int position : positions) {
    const Element& word = document.getElement(position);
    document.addField(word.getPageIndex(), word.getRectangle(), std::to_wstring(number),
                      word.getToken(), 1.0f);
  }
}

}  // namespace tavex::vel::document
