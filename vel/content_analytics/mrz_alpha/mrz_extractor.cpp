// From an image to the zone's lines.
#include "vel/content_analytics/mrz_alpha/mrz_extractor.h"

#include "jnx/utilities/io.h"
#include "vel/mrz/zone_reading.h"

namespace tavex::vel::content_analytics::mrz_alpha {

using document::Document;
using jnx::qpxwrapper::native::QpxImage;

// Reads the lines of a machine-readable zone from an image and hands them to a parser that adds
// the fields. The settings must load first because the locator and the parser read from the tree
// they keep, and the locator must come before the size test, which asks it for the layout.
// Extraction then finds the line boxes, reads the band around them in band coordinates, shifts the
// results back to the page and picks the standard or the configured parser.
int MRZextractor::initialize(const configuration::Configuration& configuration,
                             const std::wstring& prefix) {
  settings_.load(configuration, prefix);
  locator_.initialize(settings_.tree, prefix + L".MRZLocator");
  if (!hasStandardSize()) configuredParser_.initialize(settings_.tree, prefix + L".MRZParser");
  return 0;
}

int MRZextractor::extract(Document& document) {
  const std::string path = document.getPage(0).getPageImageFileName(0);
  QpxImage file;
  cv::Mat image;
  Document result;
  if (file.fromFile(path) < 0 || file.toMat(image, false) < 0 || extract(image, result) < 0) {
    return -1;
  }
  // Keeps only the file name. Without a separator the search gives npos, and adding 1 wraps to 0,
  // so the whole name stays.
  result.getPage(0).setPageImageFileName(path.substr(path.find_last_of("/\\") + 1), 0);
  document = std::move(result);
  return 0;
}

int MRZextractor::extract(const cv::Mat& image, Document& document) {
  std::vector<cv::Rect> lines;
  if (detectMRZTextLines(image, lines) < 0) return -1;
  document.addPage(0, image.cols, image.rows);

  // Clipping to the image keeps the view in getZEPLDocWithMRZOCR within its bounds.
  const cv::Rect band = locator_.zoneRect & cv::Rect({}, image.size());
  Document inBand;
  getZEPLDocWithMRZOCR(image, readingDpi(lines), band, inBand);
  if (inBand.getElements().empty()) return -1;
  for (const document::Element& line : inBand.getElements()) {
    const auto [left, top, right, bottom] = line.getRectangle();
    // A line at left 12 in a band that starts at 100 lands at 112 on the page.
    document.addElement(0, {left + band.x, top + band.y, right + band.x, bottom + band.y},
                        line.getToken());
  }
  return hasStandardSize() ? parseDocument(document) : parseDocumentG(document);
}

int MRZextractor::detectMRZTextLines(const cv::Mat& image, std::vector<cv::Rect>& lines) {
  if (image.empty()) return -1;
  locator_.reset();
  locator_.locate(image, mrz::MRZLocator::kEstimateDpi);
  lines = locator_.lineRects;
  const auto count = std::ssize(lines);
  const bool fits = hasStandardSize() ? count == mrz::lineCountOf(standardSize())
                                      : count >= 1 && count <= mrz::kTd1LineCount;
  return fits ? 0 : -1;
}

// Except on a card, the lines are taken for 10-point type that fills 70 percent of their height.
int MRZextractor::readingDpi(const std::vector<cv::Rect>& lines) const {
  if (standardSize() == mrz::TD1) return locator_.dpi;
  int heights = 0;
  for (const cv::Rect& line : lines) heights += line.height;
  // Needs at least one line, which detectMRZTextLines has ensured. Heights of 40 and 42 average
  // 41, which gives 295 and then 206, as each division drops its remainder.
  return heights / static_cast<int>(lines.size()) * 72 / 10 * 70 / 100;
}

int MRZextractor::getZEPLDocWithMRZOCR(const cv::Mat& image, int dpi, const cv::Rect& band,
                                       Document& document) {
  if (band.empty()) return -1;
  const cv::Mat view = image(band);
  document.addPage(0, view.cols, view.rows);
  QpxImage engineImage;
  if (engineImage.fromMat(view, false, false, dpi) < 0) return -1;

  const mrz::ZoneReading zone = mrz::readZone(engineImage);
  for (const mrz::ZoneLine& line : zone.lines) {
    // The corners of a zone that is upside down come in the other order.
    const auto [left, right] = std::minmax(line.rectangle.left, line.rectangle.right);
    const auto [top, bottom] = std::minmax(line.rectangle.top, line.rectangle.bottom);
    document.addElement(0, {left, top, right, bottom}, jnx::utilities::Io::fromUTF8(line.text));
  }
  // Lines read before a failure stay in the document.
  return zone.status < 0 ? -1 : 0;
}

}  // namespace tavex::vel::content_analytics::mrz_alpha
