#include "vel/document/page.h"

#include <stdexcept>
#include <utility>

#include "vel/document/conversions.h"
#include "vel/document/errors.h"

namespace tavex::vel::document {

Page::Page(int index, int width, int height) : index_(index), width_(width), height_(height) {
  if (index < 0) throw std::runtime_error(errors::kInvalidPageIndex);
  if (width <= 0 || height <= 0) throw std::runtime_error(errors::kInvalidRectangle);
}

void Page::setPageImageFileName(const std::string& name, int version) {
  constexpr int kMaxVersion = 999;  // Every lower version gets a slot.
  if (version < 0 || version > kMaxVersion) throw std::runtime_error(errors::kInvalidVersion);
  std::string copy = name;  // `name` may be one of the entries that growing the list moves.
  if (!isPositionIn(version, image_file_names_)) {
    image_file_names_.resize(static_cast<std::size_t>(version) + 1);
  }
  image_file_names_[version] = std::move(copy);
}

const std::string& Page::getPageImageFileName(int version) const {
  static const std::string kNoName;
  if (version < 0) throw std::runtime_error(errors::kInvalidVersion);
  return isPositionIn(version, image_file_names_) ? image_file_names_[version] : kNoName;
}

}  // namespace tavex::vel::document
