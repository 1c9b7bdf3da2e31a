#include "numeric/luv.h"

namespace numeric {
namespace {

constexpr double kLinearLuminanceLimit = 2.267136;  // Of 255.
constexpr double kWhiteU = 0.1978394;
constexpr double kWhiteV = 0.4683422;
constexpr double kBlackDivisor = 1e-5;

}  // namespace

Luv luv_from_rgb(double red, double green, double blue) {
  const double x = 0.412453 * red + 0.35758 * green + 0.180423 * blue;
  const double y = 0.212671 * red + 0.71516 * green + 0.072169 * blue;
  const double z = 0.019334 * red + 0.119193 * green + 0.950227 * blue;
  const double lightness =
      y > kLinearLuminanceLimit ? 116 * std::cbrt(y / 255) - 16 : 903.3 * y / 255;
  const double divisor = x + 15 * y + 3 * z;
  const bool black = divisor <= kBlackDivisor;
  return {lightness, 13 * lightness * ((black ? 0 : 4 * x / divisor) - kWhiteU),
          13 * lightness * ((black ? 0 : 9 * y / divisor) - kWhiteV)};
}

}  // namespace numeric
