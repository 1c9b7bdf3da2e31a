// The slope of a text band and its top and bottom rows, found by trying a range of angles and
// scoring the slanted row-edge profiles. The voting form lets narrow column windows vote for pairs
// of rows, which copes with embossed digits whose edges are broken.
#pragma once

#include <cmath>

#include "engine/zones/common/band_profiles.h"

namespace eqpx {

struct BandSearch {
  bool use_bitonal = false;
  int expected_height = 0;
  int distance = 25;      // Between candidate edges; the voting form's height tolerance in percent.
  int start = 0;          // Of the band image's first row in the profiles,
  int length = 0;         // which have this many rows.
  double angle_from = 0;  // Degrees.
  double angle_to = 0;
  double angle_step = 0.05;
};

struct BandFound {
  double angle = 0;  // Degrees.
  int top = 0;       // Rows of the profiles.
  int bottom = 0;
};

BandFound search_band_skew(const BandSearch& search, ImageView gray, ImageView bitonal,
                           ImageView mask);
BandFound search_band_skew_flagged(const BandSearch& search, ImageView gray, ImageView bitonal,
                                   ImageView mask);

inline constexpr double kPi = 3.141592654;
inline double slope_of(double degrees) { return std::tan(degrees * kPi / 180); }

}  // namespace eqpx
