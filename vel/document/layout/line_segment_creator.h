// Cuts reading lines into segments: runs of close words of about one height and baseline, the way
// a card number or a date is printed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vel/document/layout/lines.h"

namespace tavex::vel::document {

// Works in page pixels with the pages stacked. The document must outlive the creator; assignment
// binds a creator to the other's document.
class LineSegmentCreator {
 public:
  // The position that marks a line's entry as taken while the line is being separated.
  static constexpr std::size_t kPlaced = 0xFFFFFFFF;

  // Throws for an element whose page the document lacks.
  explicit LineSegmentCreator(Document& document);

  // The largest difference of height, top or bottom between neighbours, in heights of the taller.
  void setVerticalThreshold(float threshold) { vertical_threshold_ = threshold; }
  // The largest gap between neighbours, in heights of the left one.
  void setHorizontalThreshold(float threshold) { horizontal_threshold_ = threshold; }
  // Whether a period, comma or dash stays in its segment despite its small box.
  void setAllowPunctuationExceptions(bool allow) { allow_punctuation_ = allow; }

  // Call after the document's elements have changed.
  void loadRectangles();

  Groups<Element*> getLineSegments() const { return toElements(getSegments(getLines())); }
  Groups<std::size_t> getLineSegmentIndices() const { return toIndices(getSegments(getLines())); }

  // The stages of those two.

  std::vector<Line> getLines() const { return chainLines(rectangles_); }
  std::vector<Line> getSegments(const std::vector<Line>& lines) const;
  Groups<Element*> toElements(const std::vector<Line>& segments) const;
  Groups<std::size_t> toIndices(const std::vector<Line>& segments) const;

  // Whether two neighbours share no row, so that the line really holds several.
  bool isMultiple(const Line& line) const;
  std::vector<Line> separateMultipleSegments(Line line) const;
  // Moves the nearest fitting entry of `line` into `segment`; false when none fits.
  bool moveElementToSegment(Line& segment, Line& line) const;
  // The segment's outer left and right, and its mean top and bottom.
  Rectangle getRectangle(const Line& segment) const;

  // Whether one of the two words is a period, comma or dash that sits right beside the other.
  bool isPunctuationException(std::wstring_view first_token, const Rectangle& first,
                              std::wstring_view second_token, const Rectangle& second) const;
  static bool isPeriodOrCommaException(const Rectangle& mark, const Rectangle& word);
  static bool isDashException(const Rectangle& dash, const Rectangle& word);

  // "[token] [token] ...", for diagnosis.
  std::wstring getText(const Line& segment) const;

 private:
  const Rectangle& rectangleOf(const LineEntry& entry) const;
  const std::wstring& tokenOf(const LineEntry& entry) const;
  int widestGap(const Rectangle& reference) const;
  bool endsSegment(const LineEntry& previous, const LineEntry& next) const;
  bool fitsSegment(const LineEntry& entry, const Rectangle& segment) const;

  Document* document_;
  std::vector<Rectangle> rectangles_;
  float vertical_threshold_ = 0.5f;
  float horizontal_threshold_ = 2;
  bool allow_punctuation_ = true;
};

}  // namespace tavex::vel::document
