/*
 * Keeps a length consistent in three units, with Resolution in pixels per millimetre as the link
 * between paper and image. Set fixes the resolution before the length, because the pixels are
 * computed from it.
 */
#include "vel/mrz/Locator/measure.h"

#include <algorithm>
#include <cmath>

namespace tavex::vel::mrz {

int truncateToPixels(double value) {
  // 2^28, so that even seven such values add up within a 32-bit int.
  constexpr double kFarthest = 1 << 28;
  return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -kFarthest, kFarthest));
}

void Measure::Set(float value, MeasureUnit unit, float resolution, ResolutionUnit resolutionUnit) {
  // A length given in pixels counts as 0 here, so a PIXEL_COUNT resolution is then ignored. One
  // inch with a count of 300 gives 300 / 25.4, about 11.8 pixels per millimetre.
  const float millimeters = unit == MILLIMETER ? value
                            : unit == INCH     ? value * MillimetersPerInch
                                               : 0;
  SetResolution(resolution, resolutionUnit, millimeters);
  SetMeasure(value, unit);
}

void Measure::SetMeasure(float value, MeasureUnit unit) {
  switch (unit) {
    case INCH:
    case MILLIMETER:
      Inches = unit == INCH ? value : value / MillimetersPerInch;
      Millimeters = unit == INCH ? value * MillimetersPerInch : value;
      // 10 mm at 300 DPI are 118.1 pixels, stored as 118.
      Pixels = truncateToPixels(Millimeters * Resolution + 0.5f);
      break;
    case PIXEL:
      // Without a resolution pixels have no length, so the old values stay.
      if (Resolution == 0) break;
      Pixels = truncateToPixels(value);
      // Taken from the truncated pixels, so that the units agree: 10.7 counts as 10.
      Millimeters = static_cast<float>(Pixels) / Resolution;
      Inches = Millimeters / MillimetersPerInch;
      break;
  }
}

void Measure::SetResolution(float resolution, ResolutionUnit unit, float millimeters) {
  if (unit == DPI) Resolution = resolution / MillimetersPerInch;
  if (unit == DPMM) Resolution = resolution;
  if (unit == PIXEL_COUNT && millimeters != 0) Resolution = resolution / millimeters;
}

float Measure::GetResolution(ResolutionUnit unit) const {
  switch (unit) {
    case DPI:
      return Resolution * MillimetersPerInch;
    case DPMM:
      return Resolution;
    case PIXEL_COUNT:
      return -1;
  }
  return 0;
}

}  // namespace tavex::vel::mrz
