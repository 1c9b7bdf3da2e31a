#include "vel/document/page_item.h"

#include <cstdint>
#include <stdexcept>

#include "vel/document/conversions.h"
#include "vel/document/document.h"
#include "vel/document/errors.h"

namespace tavex::vel::document {
namespace {

int rescale(int coordinate, int page_size, int normalized_size) {
  const float share = static_cast<float>(coordinate) / static_cast<float>(page_size);
  const float scaled = share * static_cast<float>(normalized_size);
  return truncateToInt(scaled + 0.5f);
}

Rectangle normalize(const Rectangle& rectangle, const Page& page) {
  return {rescale(rectangle.left, page.getWidth(), Page::NORMALIZED_WIDTH),
          rescale(rectangle.top, page.getHeight(), Page::NORMALIZED_HEIGHT),
          rescale(rectangle.right, page.getWidth(), Page::NORMALIZED_WIDTH),
          rescale(rectangle.bottom, page.getHeight(), Page::NORMALIZED_HEIGHT)};
}

Rectangle moveDown(Rectangle rectangle, std::int64_t distance) {
  rectangle.top = clampToInt(rectangle.top + distance);
  rectangle.bottom = clampToInt(rectangle.bottom + distance);
  return rectangle;
}

std::int64_t heightOfPagesBefore(const Document& document, int page_index) {
  if (!isPositionIn(page_index, document.getPages())) {
    throw std::runtime_error(errors::kInvalidDocument);
  }
  std::int64_t height = 0;
  for (int page = 0; page < page_index; ++page) height += document.getPage(page).getHeight();
  return height;
}

}  // namespace

Rectangle PageItem::getRectangle(const Document* document, bool normalized, bool stacked) const {
  if (!normalized && !stacked) return rectangle_;
  if (document == nullptr) throw std::runtime_error(errors::kInvalidDocument);
  if (!normalized) return moveDown(rectangle_, heightOfPagesBefore(*document, page_index_));

  const Rectangle scaled = normalize(rectangle_, document->getPage(page_index_));
  return stacked ? moveDown(scaled, std::int64_t{Page::NORMALIZED_HEIGHT} * page_index_) : scaled;
}

}  // namespace tavex::vel::document
