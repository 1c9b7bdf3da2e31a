// The layout vectors: a dense scratch per rectangle, emitted once in index order.

#include "vel/feature_extraction/rel_feature_extractor.h"

#include <algorithm>
#include <cmath>

#include "vel/feature_extraction/window_cells.h"

namespace tavex::vel::feature_extraction {

using document::Rectangle;

namespace {

using window_cells::Index;
using window_cells::writeCells;

constexpr float kPageUnits = 1000.0f;           // the normalised page's width and height
constexpr float kPageCell = kPageUnits / 3.0f;  // a cell of the 3 x 3 page grid
constexpr Index kPageColumns = 3;
constexpr std::int64_t kWindowCentre = 1000;  // the middle of the 2000 x 2000 window
constexpr float kWindowCell = 25.0f;          // 2000 / 80
constexpr float kReach = 1000.0f;             // neighbours farther off weigh 0
constexpr float kHeightFade = 1.5f;           // heights above this many limits weigh less
constexpr float kHeightCut = 2.0f;            // and above this many nothing

// Truncated toward zero; a negative quotient wraps, as the grid's unsigned arithmetic has it.
Index cellOf(std::int64_t coordinate, float cell) {
  return static_cast<Index>(static_cast<std::int64_t>(static_cast<float>(coordinate) / cell));
}

struct Centre {
  std::int64_t x, y;
};

Centre centreOf(const Rectangle& r) {
  return {(std::int64_t{r.left} + r.right) / 2, (std::int64_t{r.top} + r.bottom) / 2};
}

}  // namespace

class RELFeatureExtractor::Scratch {
 public:
  explicit Scratch(Index size) : values_(size), stamps_(size, 0) {}

  Index size() const { return values_.size(); }
  void begin() {
    ++stamp_;
    touched_.clear();
  }
  void write(Index index, float value) {
    values_[index] = value;
    if (stamps_[index] != stamp_) {
      stamps_[index] = stamp_;
      touched_.push_back(index);
    }
  }
  // The entries written since begin(), ascending by index.
  Entries finish() {
    std::sort(touched_.begin(), touched_.end());
    entries_.clear();
    for (Index index : touched_) entries_.emplace_back(index, values_[index]);
    return entries_;
  }

  // Writes indices start, start + 1, ... start + span (wrapping) that lie below the size, and
  // tells whether that was every index.
  bool writeRun(Index start, Index span, float value) {
    const Index size = values_.size();
    bool first = false, second = false;
    Index firstEnd = 0, secondEnd = 0;
    if (start < size) {
      firstEnd = span < size - start ? start + span : size - 1;
      for (Index i = start; i <= firstEnd; ++i) write(i, value);
      first = true;
    }
    const Index wrapOffset = Index{0} - start;
    if (start != 0 && wrapOffset <= span) {
      secondEnd = std::min(size - 1, span - wrapOffset);
      for (Index i = 0; i <= secondEnd; ++i) write(i, value);
      second = true;
    }
    return (second && secondEnd == size - 1) || (first && start == 0 && firstEnd == size - 1) ||
           (first && second && firstEnd == size - 1 && secondEnd + 1 >= start);
  }

 private:
  std::vector<float> values_;
  std::vector<unsigned> stamps_;
  unsigned stamp_ = 0;
  std::vector<Index> touched_;
  std::vector<std::pair<Index, float>> entries_;
};

void RELFeatureExtractor::loadDocument(RELData& data) const {
  const auto& elements = data.document.getElements();
  data.rectangles.reserve(elements.size());
  for (const auto& element : elements) {
    data.rectangles.push_back(element.getRectangle(&data.document, true, false));
  }
}

std::vector<FeatureVector> RELFeatureExtractor::extract(const document::Document& document) const {
  return extract(document, {});
}

namespace {

void fill(FeatureVector& vector, RELFeatureExtractor::Entries entries) {
  auto& map = vector.data();
  for (const auto& [index, value] : entries) map.emplace_hint(map.end(), index, value);
}

}  // namespace

std::vector<FeatureVector> RELFeatureExtractor::extract(
    const document::Document& document, const std::vector<std::wstring>& labels) const {
  std::vector<FeatureVector> vectors;
  visitVectors(document, labels, [&](std::size_t, Entries entries) {
    vectors.emplace_back(kDimension);
    fill(vectors.back(), entries);
  });
  return vectors;
}

std::size_t RELFeatureExtractor::visitVectors(
    const document::Document& document, const std::vector<std::wstring>& labels,
    const std::function<void(std::size_t, Entries)>& visit) const {
  RELData data{document, {}};
  loadDocument(data);
  std::vector<Rectangle> fieldRectangles;
  for (const auto& field : document.getFields()) {
    if (std::find(labels.begin(), labels.end(), field.getLabel()) != labels.end()) {
      fieldRectangles.push_back(field.getRectangle(&document, true, false));
    }
  }
  Scratch scratch(kDimension);
  std::size_t next = 0;
  for (const auto* rectangles : {&data.rectangles, &fieldRectangles}) {
    for (const Rectangle& rectangle : *rectangles) {
      loadFeatureVector(scratch, rectangle, data.rectangles);
      visit(next++, scratch.finish());
    }
  }
  return next;
}

void RELFeatureExtractor::loadFeatureVector(std::vector<FeatureVector>& vectors, Index index,
                                            const Rectangle& rectangle,
                                            const std::vector<Rectangle>& neighbours,
                                            Index size) const {
  FeatureVector& vector = vectors.at(index);
  Scratch scratch(size);
  loadFeatureVector(scratch, rectangle, neighbours);
  fill(vector, scratch.finish());
}

void RELFeatureExtractor::loadFeatureVector(Scratch& scratch, const Rectangle& rectangle,
                                            const std::vector<Rectangle>& neighbours) const {
  scratch.begin();
  const Index positionCell =
      cellOf(rectangle.top, kPageCell) * kPageColumns + cellOf(rectangle.left, kPageCell);
  if (positionCell < scratch.size()) scratch.write(positionCell, 1.0f);

  const Centre centre = centreOf(rectangle);
  const std::int64_t dx = kWindowCentre - centre.x;
  const std::int64_t dy = kWindowCentre - centre.y;
  for (const Rectangle& neighbour : neighbours) {
    const Centre other = centreOf(neighbour);
    const float ddx = static_cast<float>(other.x - centre.x);
    const float ddy = static_cast<float>(other.y - centre.y);
    const float distance = std::sqrt(ddx * ddx + ddy * ddy);
    float weight = distance > kReach ? 0.0f : 1.0f - distance / kReach;
    if (maxFieldHeight > 0.0f) {
      const float h = static_cast<float>(neighbour.height()) / maxFieldHeight;
      if (h > kHeightCut) {
        weight = 0.0f;
      } else if (h > kHeightFade) {
        weight = weight - 2.0f * weight * (h - kHeightFade);
        if (weight < 0.0f) weight = 0.0f;
      }
    }
    writeCells(scratch, cellOf(neighbour.top + dy, kWindowCell),
               cellOf(neighbour.bottom + dy, kWindowCell), cellOf(neighbour.left + dx, kWindowCell),
               cellOf(neighbour.right + dx, kWindowCell), weight);
  }
}

}  // namespace tavex::vel::feature_extraction
