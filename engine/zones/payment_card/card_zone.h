// One zone of a payment card as its readers see it: the gray, contrast, 1-bit and mask images
// of the zone, and the slant and rows of its line.
#pragma once

#include <array>

#include "engine/core/image.h"
#include "engine/core/settings_store.h"
#include "engine/records/settings/zone_settings.h"
#include "engine/text/network/scores.h"
#include "engine/zones/common/band_profiles.h"

namespace eqpx {

struct CardZone {
  Rect box;  // In the card image.
  int line_height = 0;
  Image gray;      // Its ink emphasised.
  Image contrast;  // 255 less the largest difference to a neighbour.
  Image bitonal;
  Image mask;      // kLineMask on ruled lines, and region classes.
  int margin = 0;  // Rows above the zone in the band profiles.
  int search_length = 0;
  double angle = 0;  // Degrees.
  int top = 0;       // Zone rows of the line.
  int bottom = 0;
  int band_top = 0;  // Rows that are read.
  int band_bottom = 0;
  ColumnProfile profile;
};

// A character read in a box of a zone.
struct CellReading {
  Rect box;  // Zone pixels.
  char best = ' ';
  char second = ' ';
  char third = ' ';
  double conf = 0;
  Scores scores;
};

// Reads the box with the network, shifted sideways by up to three pixels: the most confident try,
// stopping at one above 0.5.
CellReading read_cell(int slot, ImageView gray, Rect box);

// The box of a cell between `left` and `right` on the slanted band, squared up when narrow.
Rect cell_box(int band_top, int band_bottom, int left, int right, double slope);

struct ExpiryRequest {
  const zone_extract_settings_type& settings;
  double base_angle = 0;          // Of the number, degrees.
  int kind = 0;                   // The card's, 0 to 5.
  std::array<bool, 5> allowed{};  // Expiry patterns that the kind admits.
  double pitch = 0;               // Of the expiry's cells, pixels.
};

struct ExpiryReading {
  bool found = false;
  String text;  // MM/YY.
  std::array<double, 5> conf{};
  std::array<Rect, 5> boxes{};
};

// Reads the date of the expiry zone, whose line and profile are found already.
Status read_card_expiry(const ExpiryRequest& request, CardZone& zone, ExpiryReading& reading);

}  // namespace eqpx
