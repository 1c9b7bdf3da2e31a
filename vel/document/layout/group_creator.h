// Splits a run of words into groups at the horizontal gaps between them.
#pragma once

#include <vector>

#include "vel/document/layout/lines.h"

namespace tavex::vel::document {

// A group ends at a gap of `factor` or more mean character widths of the two words beside it.
// Null pointers and words without text stay in the current group and are not measured.
class GroupCreator {
 public:
  Groups<Element*> getGroups(const std::vector<Element*>& elements, float factor) const;
  // The same over positions in `document`; throws for one outside its element list.
  Groups<std::size_t> getGroups(const std::vector<std::size_t>& positions, float factor,
                                const Document& document) const;
};

}  // namespace tavex::vel::document
