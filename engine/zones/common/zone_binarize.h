// Binarises the gray image of one field by the method that its zone names, and reads the line.
#pragma once

#include "engine/core/image.h"
#include "engine/core/settings_store.h"
#include "engine/records/text_line.h"

namespace eqpx {

// 0: reading at many thresholds; 1 to 5: the page binariser at that slider position, and 11 to 15
// the same with a fixed edge threshold; 6 and 7: a threshold a column, on a zone at least twice as
// wide as high (else as 0). Other methods make nothing.
struct ZoneBinarization {
  const SettingsStore* store = nullptr;  // For the binariser's settings.
  Bag bag = Bag::kDefaults;
  int method = 0;
  bool recognise = false;
};

// `zone` is gray, else kBadChannel. `out` receives the 1-bit zone.
Status binarize_and_recognize_zone(const ZoneBinarization& how, text_line_type& line, Image& out,
                                   ImageView zone);

}  // namespace eqpx
