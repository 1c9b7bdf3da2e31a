// Turns the image of a cropped, upright travel document into a document with the lines of its
// machine-readable zone as elements and the configured fields cut from them.
//
// Initialise it once, then extract any number of times, on one thread at a time. Results are 0, or
// -1 when there is no zone that fits the layout. Check digits do not decide what is written.
#pragma once

#include "vel/content_analytics/mrz_alpha/mrz_extraction_configuration.h"
#include "vel/document/document.h"
#include "vel/mrz/Locator/mrz_locator.h"
#include "vel/mrz/generic_mrz_parser.h"
#include "vel/mrz/mrz_parser.h"

namespace tavex::vel::content_analytics::mrz_alpha {

class MRZextractor {
 public:
  // Reads ".Extraction", ".MRZLocator" and, for a size that is not standard, ".MRZParser".
  // Failures are the loaders' exceptions.
  int initialize(const configuration::Configuration& configuration, const std::wstring& prefix);

  // Reads the image file that the first page names, and replaces `document` only on success.
  int extract(document::Document& document);

  // `document` must not have a first page yet.
  int extract(const cv::Mat& image, document::Document& document);

  // Succeeds when the locator finds as many lines as the layout may have.
  int detectMRZTextLines(const cv::Mat& image, std::vector<cv::Rect>& lines);

  // Adds a page of the band's size with an element for each line that the engine reads in it.
  static int getZEPLDocWithMRZOCR(const cv::Mat& image, int dpi, const cv::Rect& band,
                                  document::Document& document);

  // Add the fields to a document whose elements are the zone's lines: by the standard layout, or by
  // the configured one.
  int parseDocument(document::Document& document);
  int parseDocumentG(document::Document& document);

  // Turn "I", "O" and "o" into digits, and "0" and "1" into letters.
  static std::wstring fixDigitsError(std::wstring text);
  static std::wstring fixAlphasError(std::wstring text);

 private:
  bool hasStandardSize() const { return mrz::isStandardSize(locator_.getStandardSizeID()); }
  mrz::StandardSize standardSize() const {
    return static_cast<mrz::StandardSize>(locator_.getStandardSizeID());
  }
  int readingDpi(const std::vector<cv::Rect>& lines) const;

  MRZextractionConfiguration settings_;
  mrz::MRZLocator locator_;
  mrz::MRZParser standardParser_;
  mrz::GenericMRZParser configuredParser_;
};

}  // namespace tavex::vel::content_analytics::mrz_alpha
