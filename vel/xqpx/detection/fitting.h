// The side fitter of the detection library: the main library's, with every side's support held
// within 200 pixels of its corners.
#pragma once

#include "vel/machine_vision/geometry/fitting.h"

namespace tavex::vel::xqpx::detection {

class Fitting : public machine_vision::Fitting {
 public:
  Fitting() : machine_vision::Fitting(CornerSupport::kChecked) {}
};

}  // namespace tavex::vel::xqpx::detection
