// A length on a page, held at once in inches, millimetres and whole pixels.
#pragma once

namespace tavex::vel::mrz {

// Truncates toward zero, and stays far enough inside the range of int for sums; NaN gives 0.
int truncateToPixels(double value);

// All arithmetic is in single precision. A default measure is `Empty`.
struct Measure {
  enum MeasureUnit : int { INCH = 0, MILLIMETER = 1, PIXEL = 2 };
  enum ResolutionUnit : int {
    DPI = 0,
    DPMM = 1,
    PIXEL_COUNT = 2,  // The number of pixels that the length spans.
  };

  static constexpr float MillimetersPerInch = 25.4f;
  static const Measure Empty;

  constexpr Measure() = default;
  Measure(float value, MeasureUnit unit, float resolution, ResolutionUnit resolutionUnit) {
    Set(value, unit, resolution, resolutionUnit);
  }

  // The resolution, then the length.
  void Set(float value, MeasureUnit unit, float resolution, ResolutionUnit resolutionUnit);
  // Pixels are rounded when they follow from another unit, and truncated when they are given.
  void SetMeasure(float value, MeasureUnit unit);

  // These leave the three lengths as they are. A pixel count is taken over `millimeters`, or over
  // the measure's own length, and ignored when that is 0.
  void SetResolution(float resolution, ResolutionUnit unit, float millimeters);
  void SetResolution(float resolution, ResolutionUnit unit) {
    SetResolution(resolution, unit, Millimeters);
  }
  // -1 for PIXEL_COUNT.
  float GetResolution(ResolutionUnit unit) const;

  bool IsEmpty() const { return Pixels == 0 && Millimeters == 0; }

  float Inches = 0;
  float Millimeters = 0;
  int Pixels = 0;
  float Resolution = 75 / MillimetersPerInch;  // Pixels per millimetre.
};

inline constexpr Measure Measure::Empty;

}  // namespace tavex::vel::mrz
