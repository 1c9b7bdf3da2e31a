// Colour distance in CIE L*u*v*, taken on the raw 0..255 channel values (no gamma step). Black to
// white is about 100. To compare each pixel with its neighbours, convert it once with
// `luv_from_rgb` and use `luv_distance`.
#pragma once

#include <cmath>
#include <cstdint>

namespace numeric {

struct Luv {
  double l = 0;
  double u = 0;
  double v = 0;
};

Luv luv_from_rgb(double red, double green, double blue);

inline double luv_distance(const Luv& first, const Luv& second) {
  const double l = first.l - second.l;
  const double u = first.u - second.u;
  const double v = first.v - second.v;
  return std::sqrt(l * l + u * u + v * v);
}

inline double luv_color_diff_rgb(uint8_t red1, uint8_t green1, uint8_t blue1, uint8_t red2,
                                 uint8_t green2, uint8_t blue2) {
  return luv_distance(luv_from_rgb(red1, green1, blue1), luv_from_rgb(red2, green2, blue2));
}

}  // namespace numeric
