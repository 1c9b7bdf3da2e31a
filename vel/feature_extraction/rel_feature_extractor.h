// The layout vectors of the trained field locator: for a rectangle of a document, where it lies
// on its page and how the document's words lie around it. Nothing of a word's text enters.
//
// A vector has 6409 entries over normalised coordinates (each page scaled to 1000 x 1000, pages
// not stacked): entries 0 to 8 are a 3 x 3 grid of the page, 1.0 in the rectangle's cell; entries
// 9 to 6408 an 80 x 80 grid of a 2000 x 2000 window centred on the rectangle, where each word's
// cells hold its weight 1 - distance / 1000 (0 beyond 1000 units), lowered for words much taller
// than the height limit. Where words share a cell the later word's weight stands, zeros included.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include <boost/numeric/ublas/vector_sparse.hpp>

#include "jnx/utilities/xml.h"
#include "vel/document/document.h"

namespace tavex::vel::feature_extraction {

using FeatureVector = jnx::utilities::FeatureVector;

class RELFeatureExtractor {
 public:
  static constexpr std::uint64_t kDimension = 6409;

  struct RELData {
    const document::Document& document;
    std::vector<document::Rectangle> rectangles;  // normalised, one per element
  };

  // Heights of neighbours matter only with a positive limit.
  void setMaxFieldHeight(float height) { maxFieldHeight = height; }
  float getMaxFieldHeight() const { return maxFieldHeight; }

  void loadDocument(RELData& data) const;
  // One vector per element.
  std::vector<FeatureVector> extract(const document::Document& document) const;
  // One vector per element, then one per field whose label is among `labels`, in field order.
  std::vector<FeatureVector> extract(const document::Document& document,
                                     const std::vector<std::wstring>& labels) const;

  // The entries of one vector, ascending by index.
  using Entries = std::span<const std::pair<std::uint64_t, float>>;
  // Hands each vector of extract(document, labels) to `visit` as it is made, with its position,
  // instead of keeping them all. Returns the number of vectors.
  std::size_t visitVectors(const document::Document& document,
                           const std::vector<std::wstring>& labels,
                           const std::function<void(std::size_t, Entries)>& visit) const;

  // Writes the features of `rectangle` among `neighbours` into vectors[index], which should be
  // empty. Only indices below `size` are written.
  void loadFeatureVector(std::vector<FeatureVector>& vectors, std::uint64_t index,
                         const document::Rectangle& rectangle,
                         const std::vector<document::Rectangle>& neighbours,
                         std::uint64_t size) const;

 private:
  class Scratch;
  void loadFeatureVector(Scratch& scratch, const document::Rectangle& rectangle,
                         const std::vector<document::Rectangle>& neighbours) const;

  float maxFieldHeight = -1.0f;
};

}  // namespace tavex::vel::feature_extraction
