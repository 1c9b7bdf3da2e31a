/*
 * Locates the text zone in an image and reports it both as measures and as pixel rectangles. The
 * image is made gray, the resolution is taken as given or estimated from the document's size, and
 * the line search runs. Its pixel boxes are then measured, padded and checked, in that order, so
 * the checks see the padded boxes. A rejected result keeps its structure with all lengths zero.
 * The resolution and the last rectangles stay in the object between calls.
 */
#include "vel/mrz/Locator/mrz_locator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>

#include "vel/mrz/Locator/line_search.h"

namespace tavex::vel::mrz {
namespace {

constexpr double kPi = 3.1415926;  // Reported angles have always been taken with this one.
constexpr int kWhite = 255;
constexpr int kContrastTailPercent = 5;  // Of the pixels, left out at either end of the levels.

using Locator = MRZLocator;

// Millimetres.
SizeF documentSizeOf(const MRZConfiguration& settings) {
  switch (settings.StandardSizeID) {
    case TD1:
      return {85.6f, 54};
    case TD2:
      return {99, 70};
    case TD3:
      return {125, 88};
    default:
      return {settings.DocumentWidth, settings.DocumentHeight};
  }
}

int linesOfSize(int sizeId) {
  return sizeId == TD1 ? Locator::linesTD1 : isStandardSize(sizeId) ? Locator::linesTD2TD3 : -1;
}

// Inches, from the bottom of the image.
float bandHeightOf(const MRZConfiguration& settings, bool useConfiguredSize, int lineCount) {
  if (useConfiguredSize) {
    // A share of 0.5 of a height of 50.8 mm gives a band of 1 inch.
    return settings.MRZHeightRegion * settings.DocumentHeight / Measure::MillimetersPerInch;
  }
  return lineCount == Locator::linesTD1 ? Locator::bandHeightTD1 : Locator::bandHeightTD2TD3;
}

// 0 for a length that is none.
float estimateDpi(int pixels, float millimeters) {
  // 1011 pixels over 85.6 mm, or 3.37 inches, give about 300. The result 0 later makes the line
  // search find nothing.
  const float inches = millimeters / Measure::MillimetersPerInch;
  return inches > 0 ? static_cast<float>(pixels) / inches : 0;
}

cv::Mat grayOf(const cv::Mat& image) {
  // A gray image is passed on without copying its pixels. An empty one skips the type check and
  // fails in the search instead.
  if (image.type() == CV_8UC1 || image.empty()) return image;
  if (image.type() != CV_8UC3 && image.type() != CV_8UC4) {
    cv::error(cv::Error::StsUnsupportedFormat, "", "locate", "vel/mrz/Locator/MRZLocator",
              __LINE__);
  }
  cv::Mat gray;
  cv::cvtColor(image, gray, image.channels() == 3 ? cv::COLOR_BGR2GRAY : cv::COLOR_BGRA2GRAY);
  return gray;
}

template <typename Visit>
void forEachRectangle(MRZLocation& location, Visit visit) {
  visit(location.Zone);
  visit(location.LeadBox);
  std::ranges::for_each(location.Lines, visit);
}

// Needs at least one line, for front() and back().
MRZLocation locationOf(const FoundLines& found, float dpi) {
  const auto measured = [dpi](const cv::Rect& box) {
    return RectangleM(Rectangle{box.x, box.y, box.width, box.height}, dpi, Measure::DPI);
  };
  MRZLocation location;
  for (const cv::Rect& line : found.lines) location.Lines.push_back(measured(line));

  location.LeadBox = measured(found.firstLineStart);
  // The start of the line was found without a width, so a fixed one in inches is set; it becomes
  // pixels by the resolution already stored.
  location.LeadBox.Extent.Width.SetMeasure(Locator::leadBoxWidth, Measure::INCH);

  const RectangleM& last = location.Lines.back();
  const float bottom = last.Location.Y.Millimeters + last.Extent.Height.Millimeters;
  // Left edge, width and top come from the first line; the height then reaches to the bottom of
  // the last.
  location.Zone = location.Lines.front();
  location.Zone.Extent.Height.SetMeasure(bottom - location.Zone.Location.Y.Millimeters,
                                         Measure::MILLIMETER);

  // A descent of 10 pixels over a width of 1000 gives about 0.57 degrees. A width of 0 leaves the
  // angle at 0.
  if (const double width = found.lines.back().width; width > 0) {
    location.SkewAngle = std::atan(found.descent / width) * 180 / kPi;
  }
  return location;
}

// Along one axis: moves `start` back by `pad` and adds `lead` and `pad` to `extent`, in inches.
void padSpan(Measure& start, Measure& extent, float lead, float pad, int imagePixels) {
  // A start of 0.5 and an extent of 2, with `lead` and `pad` of 0.1, become 0.4 and 2.2. The start
  // stops at 0, and the extent is cut where it would pass the far border.
  start.SetMeasure(std::max(start.Inches - pad, 0.0f), Measure::INCH);
  extent.SetMeasure(lead + extent.Inches + pad, Measure::INCH);
  if (start.Pixels + extent.Pixels > imagePixels) {
    extent.SetMeasure(static_cast<float>(imagePixels - start.Pixels), Measure::PIXEL);
  }
}

// The spread of the levels without their tails, as a share of the whole range. A box too small to
// have tails has more than full contrast.
double contrastOf(const cv::Mat& gray, const cv::Rect& box) {
  std::array<int64_t, kWhite + 1> histogram{};
  for (int y = box.y; y < box.br().y; ++y) {
    for (int x = box.x; x < box.br().x; ++x) ++histogram[gray.ptr(y)[x]];
  }
  // Rounded: 2000 pixels give tails of 100 each, and fewer than 10 pixels give none. The box must
  // lie inside the image, as its pixels are read without a check.
  const int64_t tail = (kContrastTailPercent * int64_t{box.width} * box.height + 50) / 100;
  int low = -1;
  // Walks up from black, and below down from white, until the tail is used up; the level reached
  // is the bound. Without a tail the bounds stay at -1 and 256.
  for (int64_t count = 0; count < tail;) count += histogram[++low];
  int high = kWhite + 1;
  for (int64_t count = 0; count < tail;) count += histogram[--high];
  return std::abs(high - low) / double{kWhite};
}

}  // namespace

// Only the settings are taken over; the resolution and the rectangles of earlier results stay.
MRZLocator& MRZLocator::operator=(const MRZLocator& other) {
  settings = other.settings;
  return *this;
}

MRZLocation MRZLocator::locate(const cv::Mat& image, int imageDpi) {
  // Stored first, because locateFromGray takes the resolution from the member.
  dpi = imageDpi;
  return locateFromGray(grayOf(image));
}

MRZLocation MRZLocator::locateFromGray(const cv::Mat& gray) {
  // LegacyLocation reads this flag, so it is set before that call.
  useConfiguredSize = !isStandardSize(settings.StandardSizeID);
  float hDpi = static_cast<float>(dpi);
  float vDpi = hDpi;
  if (dpi == kEstimateDpi) {
    const SizeF size = documentSizeOf(settings);
    hDpi = estimateDpi(gray.cols, size.Width);
    vDpi = estimateDpi(gray.rows, size.Height);
    // The estimate replaces the request in the member, without its fraction, while the search goes
    // on with the exact values.
    dpi = truncateToPixels(hDpi);
  }

  MRZLocation location =
      LegacyLocation(static_cast<StandardSize>(settings.StandardSizeID), gray, hDpi, vDpi);
  const float angle = static_cast<float>(location.SkewAngle);
  forEachRectangle(location, [angle](RectangleM& box) { box.Angle = angle; });

  zoneRect = convert2CVrect(location.Zone);
  leadBoxRect = convert2CVrect(location.LeadBox);
  // Without a found zone, lineRects keep their earlier content, while the two rectangles above are
  // replaced at each call.
  if (!location.Zone.IsEmpty() && !location.Lines.empty()) {
    lineRects.clear();
    for (const RectangleM& line : location.Lines) lineRects.push_back(convert2CVrect(line));
  }
  return location;
}

MRZLocation MRZLocator::LegacyLocation(StandardSize size, const cv::Mat& gray, float hDpi,
                                       float vDpi) const {
  const int lineCount = useConfiguredSize ? settings.NumberLines : linesOfSize(size);
  const float bandHeight = bandHeightOf(settings, useConfiguredSize, lineCount);
  const auto found = searchLines(gray, {lineCount, bandHeight, hDpi, vDpi});
  // An empty result still has its lines, capped at the image's rows so that a huge configured
  // count does not allocate as many.
  if (!found) return {std::min(lineCount, gray.rows), hDpi};

  MRZLocation location = locationOf(*found, hDpi);
  forEachRectangle(location, [&](RectangleM& box) { PadRectangle(gray, box); });
  // The returned flag is not needed, since a failed check has already emptied `location`.
  IsValidMRZ(gray, location, /*checkRows=*/true, /*checkColumns=*/true, /*checkContrast=*/true);
  return location;
}

bool MRZLocator::IsValidMRZ(const cv::Mat& gray, MRZLocation& location, bool checkRows,
                            bool checkColumns, bool checkContrast) const {
  const auto leaves = [](const Measure& start, const Measure& extent, int imagePixels) {
    return start.Pixels < 0 || extent.Pixels < 0 || start.Pixels + extent.Pixels > imagePixels;
  };
  const auto leavesRows = [&](const RectangleM& line) {
    return leaves(line.Location.Y, line.Extent.Height, gray.rows);
  };
  const auto leavesColumns = [&](const RectangleM& line) {
    return leaves(line.Location.X, line.Extent.Width, gray.cols);
  };
  const auto isFaint = [&] {
    // The checks before this one cover the lines but not the lead box, which has its own width, so
    // it is clipped before its pixels are read.
    const cv::Rect leadBox = convert2CVrect(location.LeadBox) & cv::Rect({}, gray.size());
    return contrastOf(gray, leadBox) < settings.MinMRZContrast;
  };

  // In this order; the first failure decides.
  const bool isValid =
      !(checkRows && (location.Lines.empty() || std::ranges::any_of(location.Lines, leavesRows))) &&
      !(checkColumns && std::ranges::any_of(location.Lines, leavesColumns)) &&
      !(checkContrast && isFaint());
  if (!isValid) InvalidateMRZLocation(location);
  return isValid;
}

// Setting 0 pixels clears the three lengths but keeps the resolution, the number of lines and the
// angles.
void MRZLocator::InvalidateMRZLocation(MRZLocation& location) {
  forEachRectangle(location, [](RectangleM& box) {
    for (Measure* measure :
         {&box.Location.X, &box.Location.Y, &box.Extent.Width, &box.Extent.Height}) {
      measure->SetMeasure(0, Measure::PIXEL);
    }
  });
}

void MRZLocator::PadRectangle(const cv::Mat& gray, RectangleM& rectangle) {
  // What the top margin loses at the border is added to the height once more.
  const float topMargin = padY - std::min(rectangle.Location.Y.Inches - padY, 0.0f);
  padSpan(rectangle.Location.X, rectangle.Extent.Width, padX, padX, gray.cols);
  padSpan(rectangle.Location.Y, rectangle.Extent.Height, topMargin, padY, gray.rows);
}

cv::Rect MRZLocator::convert2CVrect(const RectangleM& rectangle) {
  return {rectangle.Location.X.Pixels, rectangle.Location.Y.Pixels, rectangle.Extent.Width.Pixels,
          rectangle.Extent.Height.Pixels};
}

}  // namespace tavex::vel::mrz
