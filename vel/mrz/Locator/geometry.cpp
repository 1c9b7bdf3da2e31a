/*
 * Builds measured points, sizes and rectangles from plain ones by passing one resolution down to
 * their measures, which work out the remaining units themselves. Whole numbers enter as pixels
 * through ofPixels, while floating-point values keep the unit the caller names. Rectangles reuse
 * the point and size constructors where these fit.
 */
#include "vel/mrz/Locator/geometry.h"

#include <algorithm>

namespace tavex::vel::mrz {
namespace {

// 300 pixels at 300 DPI become one inch, or 25.4 mm.
Measure ofPixels(int pixels, float resolution, Measure::ResolutionUnit resolutionUnit) {
  return {static_cast<float>(pixels), Measure::PIXEL, resolution, resolutionUnit};
}

}  // namespace

PointM::PointM(PointF point, Measure::MeasureUnit unit, float resolution,
               Measure::ResolutionUnit resolutionUnit)
    : X(point.X, unit, resolution, resolutionUnit), Y(point.Y, unit, resolution, resolutionUnit) {}

PointM::PointM(Point point, float resolution, Measure::ResolutionUnit resolutionUnit)
    : X(ofPixels(point.X, resolution, resolutionUnit)),
      Y(ofPixels(point.Y, resolution, resolutionUnit)) {}

SizeM::SizeM(Size size, float resolution, Measure::ResolutionUnit resolutionUnit)
    : Width(ofPixels(size.Width, resolution, resolutionUnit)),
      Height(ofPixels(size.Height, resolution, resolutionUnit)) {}

// Copies the measures with their own resolutions, which may differ; Angle stays 0.
RectangleM::RectangleM(const Measure& x, const Measure& y, const Measure& width,
                       const Measure& height) {
  Location.X = x;
  Location.Y = y;
  Extent.Width = width;
  Extent.Height = height;
}

RectangleM::RectangleM(RectangleF rectangle, Measure::MeasureUnit unit, float resolution,
                       Measure::ResolutionUnit resolutionUnit)
    : Location({rectangle.X, rectangle.Y}, unit, resolution, resolutionUnit) {
  // SizeM has no constructor for fractional lengths, so these are set one by one.
  Extent.Width.Set(rectangle.Width, unit, resolution, resolutionUnit);
  Extent.Height.Set(rectangle.Height, unit, resolution, resolutionUnit);
}

RectangleM::RectangleM(Rectangle rectangle, float resolution,
                       Measure::ResolutionUnit resolutionUnit)
    : Location({rectangle.X, rectangle.Y}, resolution, resolutionUnit),
      Extent({rectangle.Width, rectangle.Height}, resolution, resolutionUnit) {}

// Resolution does not count: zero lengths at 300 DPI are still empty.
bool RectangleM::IsEmpty() const {
  return Location.X.IsEmpty() && Location.Y.IsEmpty() && Extent.Width.IsEmpty() &&
         Extent.Height.IsEmpty();
}

const MRZLocation MRZLocation::Empty;

// A blank result that still carries the resolution.
MRZLocation::MRZLocation(int lineCount, float dpi)
    : MRZLocation(RectangleM(Rectangle::Empty, dpi, Measure::DPI)) {
  // A negative count would turn into a huge unsigned size, so it gives no lines.
  Lines.assign(std::max(lineCount, 0), Zone);
}

}  // namespace tavex::vel::mrz
