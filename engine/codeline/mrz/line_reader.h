// Reads one line of a machine-readable zone: straightens its band, cuts it into characters, reads
// them and places them in the image.
#pragma once

#include "engine/codeline/band/candidates.h"
#include "engine/codeline/mrz/mrz_line.h"
#include "engine/records/settings/band_settings.h"

namespace eqpx::codeline {

// What the lines of one zone have in common.
struct ZoneReading {
  ImageView image;
  BandBoxes chars;  // All candidates of the image.
  BandBoxes fillers;
  const mrz_settings_type& settings;
  const mrz_info_type& request;  // Its request flags and its orientation.
};

// `on_line` are the candidates along `centre`. A line that cannot be read is left without
// characters. `resolution` receives the dots per inch that the characters' height implies.
Status read_mrz_line(const ZoneReading& zone, const BandLine& centre, const LineSelection& on_line,
                     MrzLine& line, int& resolution);

}  // namespace eqpx::codeline
