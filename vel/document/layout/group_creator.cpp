#include "vel/document/layout/group_creator.h"

#include <cstdint>

#include "vel/document/conversions.h"

namespace tavex::vel::document {
namespace {

bool standApart(const Element& previous, const Element& next, float factor) {
  const Rectangle& left = previous.getRectangle();
  const Rectangle& right = next.getRectangle();
  const auto width = static_cast<float>(std::int64_t{left.width()} + right.width());
  const auto characters = static_cast<float>(previous.getToken().size() + next.getToken().size());
  return std::int64_t{right.left} - left.right >= truncateToInt(width * factor / characters);
}

template <typename Word>
Groups<Word> groupByGaps(const std::vector<Word>& words, float factor, const auto& element_of) {
  Groups<Word> groups(words.empty() ? 0 : 1);
  const Element* anchor = nullptr;
  for (const Word& word : words) {
    const Element* element = element_of(word);
    if (element != nullptr && !element->getToken().empty()) {
      if (anchor != nullptr && standApart(*anchor, *element, factor)) groups.emplace_back();
      anchor = element;
    }
    groups.back().push_back(word);
  }
  return groups;
}

}  // namespace

Groups<Element*> GroupCreator::getGroups(const std::vector<Element*>& elements,
                                         float factor) const {
  return groupByGaps(elements, factor, [](const Element* element) { return element; });
}

Groups<std::size_t> GroupCreator::getGroups(const std::vector<std::size_t>& positions, float factor,
                                            const Document& document) const {
  return groupByGaps(positions, factor, [&document](std::size_t position) {
    return &document.getElement(static_cast<int>(position));
  });
}

}  // namespace tavex::vel::document
