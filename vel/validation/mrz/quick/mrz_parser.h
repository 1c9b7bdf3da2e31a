// Turns the text of a machine-readable zone into checked fields.
#pragma once

#include <vector>

#include "vel/document/field.h"
#include "vel/validation/mrz/quick/mrz.h"

namespace tavex::jnx::quick_extractor {

class MrzParser {
 public:
  virtual std::vector<vel::document::Field> parse(const Mrz& mrz) = 0;

 protected:
  ~MrzParser() = default;
};

// Chooses one of the layouts of layouts.h and gives the lines, then the fields that the MRZ
// validation engine makes of them; nothing when no layout fits. A field that no check digit covers
// gets 0.2 to 0.3, by its least sure character. Any number of threads may parse at once.
class ValidatorBasedMrzParser final : public MrzParser {
 public:
  std::vector<vel::document::Field> parse(const Mrz& mrz) override;
};

}  // namespace tavex::jnx::quick_extractor
