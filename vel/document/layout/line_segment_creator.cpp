#include "vel/document/layout/line_segment_creator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "jnx/utilities/runs.h"
#include "vel/document/conversions.h"
#include "vel/document/errors.h"

namespace tavex::vel::document {
namespace {

// The tallest that a mark may be, as a share of the word's height.
constexpr float kPeriodHeightShare = 0.5f;
constexpr float kDashHeightShare = 0.33f;

std::int64_t distance(int a, int b) { return std::abs(std::int64_t{a} - b); }

std::int64_t gapBetween(const Rectangle& left, const Rectangle& right) {
  return std::int64_t{right.left} - left.right;
}

// The largest difference of height, top or bottom, in heights of the taller rectangle. Nothing
// when neither has a height.
std::optional<float> verticalMismatch(const Rectangle& a, const Rectangle& b) {
  const int taller = std::max(a.height(), b.height());
  if (taller <= 0) return std::nullopt;
  const std::int64_t difference = std::max(
      {distance(a.height(), b.height()), distance(a.top, b.top), distance(a.bottom, b.bottom)});
  return static_cast<float>(difference) / static_cast<float>(taller);
}

bool isLowBeside(const Rectangle& mark, const Rectangle& word, float height_share) {
  return mark.height() != 0 && word.height() != 0 &&
         static_cast<float>(mark.height()) / static_cast<float>(word.height()) <= height_share;
}

bool isPeriodOrComma(std::wstring_view token) { return token == L"." || token == L","; }

}  // namespace

LineSegmentCreator::LineSegmentCreator(Document& document) : document_(&document) {
  loadRectangles();
}

void LineSegmentCreator::loadRectangles() {
  rectangles_ = stackedRectangles(*document_, /*normalized=*/false);
}

std::vector<Line> LineSegmentCreator::getSegments(const std::vector<Line>& lines) const {
  std::vector<Line> segments;
  for (const Line& line : lines) {
    if (isMultiple(line)) {
      for (Line& segment : separateMultipleSegments(line)) segments.push_back(std::move(segment));
      continue;
    }
    jnx::utilities::appendRuns(
        line,
        [this](const LineEntry& previous, const LineEntry& next) {
          return endsSegment(previous, next);
        },
        segments);
  }
  return segments;
}

Groups<Element*> LineSegmentCreator::toElements(const std::vector<Line>& segments) const {
  return elementsOf(segments, *document_);
}

Groups<std::size_t> LineSegmentCreator::toIndices(const std::vector<Line>& segments) const {
  return positionsOf(segments);
}

bool LineSegmentCreator::isMultiple(const Line& line) const {
  const auto share_no_row = [this](const LineEntry& previous, const LineEntry& next) {
    const Rectangle& a = rectangleOf(previous);
    const Rectangle& b = rectangleOf(next);
    return b.top >= a.bottom || b.bottom <= a.top;
  };
  return std::adjacent_find(line.begin(), line.end(), share_no_row) != line.end();
}

std::vector<Line> LineSegmentCreator::separateMultipleSegments(Line line) const {
  std::vector<Line> segments;
  for (LineEntry& seed : line) {
    if (seed.second == kPlaced) continue;
    Line& segment = segments.emplace_back(1, seed);
    seed.second = kPlaced;
    while (moveElementToSegment(segment, line)) {
    }
    std::sort(segment.begin(), segment.end());
  }
  return segments;
}

bool LineSegmentCreator::moveElementToSegment(Line& segment, Line& line) const {
  if (segment.empty()) return false;
  const Rectangle bounds = getRectangle(segment);
  LineEntry* nearest = nullptr;
  std::int64_t least_gap = widestGap(bounds);
  for (LineEntry& entry : line) {
    if (entry.second == kPlaced || !fitsSegment(entry, bounds)) continue;
    const Rectangle& box = rectangleOf(entry);
    const std::int64_t gap = std::max(gapBetween(box, bounds), gapBetween(bounds, box));
    if (gap < least_gap) {
      least_gap = gap;
      nearest = &entry;
    }
  }
  if (nearest == nullptr) return false;
  segment.push_back(*nearest);
  nearest->second = kPlaced;
  return true;
}

Rectangle LineSegmentCreator::getRectangle(const Line& segment) const {
  if (segment.empty()) return {};
  Rectangle bounds = rectangleOf(segment.front());
  std::int64_t tops = 0;
  std::int64_t bottoms = 0;
  for (const LineEntry& entry : segment) {
    const Rectangle& box = rectangleOf(entry);
    bounds.join(box);
    tops += box.top;
    bottoms += box.bottom;
  }
  bounds.top = static_cast<int>(tops / std::ssize(segment));
  bounds.bottom = static_cast<int>(bottoms / std::ssize(segment));
  return bounds;
}

bool LineSegmentCreator::isPunctuationException(std::wstring_view first_token,
                                                const Rectangle& first,
                                                std::wstring_view second_token,
                                                const Rectangle& second) const {
  if (!allow_punctuation_) return false;
  if (isPeriodOrComma(first_token)) return isPeriodOrCommaException(first, second);
  if (isPeriodOrComma(second_token)) return isPeriodOrCommaException(second, first);
  if (first_token == L"-") return isDashException(first, second);
  return second_token == L"-" && isDashException(second, first);
}

bool LineSegmentCreator::isPeriodOrCommaException(const Rectangle& mark, const Rectangle& word) {
  return isLowBeside(mark, word, kPeriodHeightShare) &&
         distance(mark.bottom, word.bottom) <= mark.height();
}

bool LineSegmentCreator::isDashException(const Rectangle& dash, const Rectangle& word) {
  return isLowBeside(dash, word, kDashHeightShare) &&
         distance(dash.center().second, word.center().second) <= dash.height();
}

std::wstring LineSegmentCreator::getText(const Line& segment) const {
  std::wstring text;
  for (const LineEntry& entry : segment) {
    text += (text.empty() ? L"[" : L" [") + tokenOf(entry) + L']';
  }
  return text;
}

const Rectangle& LineSegmentCreator::rectangleOf(const LineEntry& entry) const {
  if (entry.second >= rectangles_.size()) throw std::runtime_error(errors::kInvalidId);
  return rectangles_[entry.second];
}

const std::wstring& LineSegmentCreator::tokenOf(const LineEntry& entry) const {
  return document_->getElement(static_cast<int>(entry.second)).getToken();
}

int LineSegmentCreator::widestGap(const Rectangle& reference) const {
  return truncateToInt(horizontal_threshold_ * static_cast<float>(reference.height()));
}

bool LineSegmentCreator::endsSegment(const LineEntry& previous, const LineEntry& next) const {
  const Rectangle& left = rectangleOf(previous);
  const Rectangle& right = rectangleOf(next);
  if (gapBetween(left, right) > widestGap(left)) return true;
  if (isPunctuationException(tokenOf(previous), left, tokenOf(next), right)) return false;
  const std::optional<float> mismatch = verticalMismatch(left, right);
  return mismatch && *mismatch > vertical_threshold_;
}

bool LineSegmentCreator::fitsSegment(const LineEntry& entry, const Rectangle& segment) const {
  const Rectangle& box = rectangleOf(entry);
  if (isPunctuationException(tokenOf(entry), box, L"", segment)) return true;
  const std::optional<float> mismatch = verticalMismatch(segment, box);
  return mismatch && *mismatch < vertical_threshold_;
}

}  // namespace tavex::vel::document
