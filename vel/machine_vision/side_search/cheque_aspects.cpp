/*
 * Strikes out the cheque aspects whose standard size contradicts the known width or height, or
 * puts a complete non-standard size in their place. An incomplete size that matches nothing
 * changes nothing.
 */
#include "vel/machine_vision/side_search/cheque_aspects.h"

#include <algorithm>

namespace tavex::vel::machine_vision {
namespace {

struct Inches {
  double width;
  double height;
};

// The order must be that of ChequeAspects, as one index serves both.
constexpr std::array<Inches, 7> kStandardSizes = {
    {{7.25, 3}, {8.25, 3}, {8.5, 2.75}, {8.5, 3.5}, {8.5, 3.666}, {8.5, 4}, {6, 2.75}}};

}  // namespace

void remove_bad_aspects(cv::Size2d known, ChequeAspects& aspects, cv::Size2d& first_size) {
  // Compares exactly, and an unknown side agrees with everything: a width of 8.5 alone keeps the
  // four sizes from 8.5 x 2.75 to 8.5 x 4.
  const auto agrees = [&](Inches size) {
    return (known.width <= 0 || known.width == size.width) &&
           (known.height <= 0 || known.height == size.height);
  };
  if (std::ranges::any_of(kStandardSizes, agrees)) {
    for (size_t i = 0; i < aspects.size(); ++i) {
      if (!agrees(kStandardSizes[i])) aspects[i] = kRemovedAspect;
    }
  } else if (known.width > 0 && known.height > 0) {
    aspects.fill(kRemovedAspect);
    aspects[0] = known.height / known.width;
    first_size = known;
  }
}

}  // namespace tavex::vel::machine_vision
