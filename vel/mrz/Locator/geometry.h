// Points, sizes and rectangles, plain and measured, and the locator's result made of them. The
// origin is the image's top-left corner. Every type's `Empty` is its default value.
#pragma once

#include <vector>

#include "vel/mrz/Locator/measure.h"

namespace tavex::vel::mrz {

template <typename Number>
struct BasicPoint {
  static const BasicPoint Empty;
  Number X = 0, Y = 0;
};

template <typename Number>
struct BasicSize {
  static const BasicSize Empty;
  Number Width = 0, Height = 0;
};

template <typename Number>
struct BasicRectangle {
  static const BasicRectangle Empty;
  Number X = 0, Y = 0, Width = 0, Height = 0;
};

template <typename Number>
const BasicPoint<Number> BasicPoint<Number>::Empty{};
template <typename Number>
const BasicSize<Number> BasicSize<Number>::Empty{};
template <typename Number>
const BasicRectangle<Number> BasicRectangle<Number>::Empty{};

using Point = BasicPoint<int>;
using PointF = BasicPoint<float>;
using Size = BasicSize<int>;
using SizeF = BasicSize<float>;
using Rectangle = BasicRectangle<int>;
using RectangleF = BasicRectangle<float>;

// The measured types take whole numbers as pixels. They are equal when their resolutions are,
// wherever they lie.

struct PointM {
  static const PointM Empty;

  PointM() = default;
  PointM(PointF point, Measure::MeasureUnit unit, float resolution,
         Measure::ResolutionUnit resolutionUnit);
  PointM(Point point, float resolution, Measure::ResolutionUnit resolutionUnit);

  bool operator==(const PointM& other) const {
    return X.Resolution == other.X.Resolution && Y.Resolution == other.Y.Resolution;
  }

  Measure X, Y;
};

struct SizeM {
  static const SizeM Empty;

  SizeM() = default;
  SizeM(Size size, float resolution, Measure::ResolutionUnit resolutionUnit);

  bool operator==(const SizeM& other) const {
    return Width.Resolution == other.Width.Resolution &&
           Height.Resolution == other.Height.Resolution;
  }

  Measure Width, Height;
};

struct RectangleM {
  static const RectangleM Empty;

  RectangleM() = default;
  RectangleM(const Measure& x, const Measure& y, const Measure& width, const Measure& height);
  RectangleM(RectangleF rectangle, Measure::MeasureUnit unit, float resolution,
             Measure::ResolutionUnit resolutionUnit);
  RectangleM(Rectangle rectangle, float resolution, Measure::ResolutionUnit resolutionUnit);

  bool operator==(const RectangleM& other) const {
    return Location == other.Location && Extent == other.Extent;
  }

  // Whether all four measures are.
  bool IsEmpty() const;

  PointM Location;
  SizeM Extent;
  float Angle = 0;  // Degrees.
};

inline constexpr PointM PointM::Empty{};
inline constexpr SizeM SizeM::Empty{};
inline constexpr RectangleM RectangleM::Empty{};

struct DocumentSize {
  int Id = 0;
  SizeM Extent;
};

// A zone on an image; all measures are empty when none was found. They carry the image's horizontal
// resolution, the vertical ones too.
struct MRZLocation {
  static const MRZLocation Empty;

  MRZLocation() = default;
  explicit MRZLocation(const RectangleM& zone) : Zone(zone), LeadBox(zone) {}
  MRZLocation(int lineCount, float dpi);

  RectangleM Zone;
  RectangleM LeadBox;             // The start of the first line, where contrast is measured.
  std::vector<RectangleM> Lines;  // Top line first.
  double SkewAngle = 0;           // Degrees; positive when the lines descend to the right.
};

}  // namespace tavex::vel::mrz
