// Turns the code line that the image engine found on a cheque into a reference feature.
#pragma once

#include <optional>

#include "jnx/qpxwrapper/qpx.h"
#include "numeric/sides.h"
#include "vel/machine_vision/detectors/detected_document.h"

namespace tavex::vel::machine_vision {

struct ChequeInches {
  double width;
  double height;
};

inline constexpr ChequeInches kPersonalChequeInches = {6, 2.75};
inline constexpr ChequeInches kBusinessChequeInches = {9.25, 3.67};

// The side of the cheque, as it lies in the frame, along which a code line of that direction runs.
std::optional<numeric::Side> sideOfCodeLine(int direction);

// Sets all but the feature's region. Without a line of known direction it sets the type NOT_FOUND
// alone. `hasBand` says whether the record holds the corners of the line's band.
void getInfoFromMicr(const check_info_type& record, bool hasBand,
                     DetectedReferenceFeature& feature);

}  // namespace tavex::vel::machine_vision
