// Matching of page images against stored examples.

#include "vel/image_matching/image_matcher.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "vel/image_classification/orientations.h"
#include "vel/image_classification/raw_pixels.h"

namespace tavex::jnx::image_matching::native {
namespace {

using image_classification::native::keepBest;
using image_classification::native::turnsToCompare;

// Turns page images into feature vectors, which it keeps as examples or compares with the examples
// kept. A change goes to the store first, if one is open, and then to the model in memory, so a
// failed write throws before memory changes. Matching reads memory alone, once for each turn, and
// leaves a ranked list for getMatchingResult until the next match. Configuring also sets the
// extractor's grid, so it belongs before adding and matching: vectors of different lengths never
// match.
constexpr double kNoThreshold = 1e-30;

// The image refers to the caller's pixels, so they must outlive it; the callers here use it only
// as a temporary within one call.
QpxImage borrowed(unsigned char* pixels, int width, int height, int bitsPerPixel, int stride) {
  QpxImage image;
  if (const int status = image_classification::native::borrowPixels(image, pixels, width, height,
                                                                    bitsPerPixel, stride);
      status < 0) {
    throw std::runtime_error("Image load error (QpxImage::fromFile " + std::to_string(status));
  }
  return image;
}

}  // namespace

// Since m_store is copied without its connection, changes to the copy stay in memory until
// loadModel or createModel opens a store for it.
ImageMatcher::ImageMatcher(const ImageMatcher& other)
    : m_configuration(other.m_configuration),
      m_model(other.m_model),
      m_store(other.m_store),
      m_extractor(other.m_extractor) {}

ImageMatcher& ImageMatcher::operator=(const ImageMatcher& other) {
  m_configuration = other.m_configuration;
  m_model = other.m_model;
  // Closes the connection that this matcher had, unless it is assigned to itself.
  m_store = other.m_store;
  m_extractor = other.m_extractor;
  return *this;
}

void ImageMatcher::configure(const std::wstring& path) {
  m_configuration.load(path);
  // Skipped when the load throws: the extractor then keeps its earlier grid, even if some settings
  // have already changed.
  m_extractor.setReducedSize(m_configuration.getReducedWidth(), m_configuration.getReducedHeight());
}

void ImageMatcher::configureFromString(const std::wstring& text) {
  m_configuration.loadFromString(text);
  m_extractor.setReducedSize(m_configuration.getReducedWidth(), m_configuration.getReducedHeight());
}

// Replaces the examples in memory even when the file cannot be opened, as readModel then returns
// an empty model instead of throwing.
void ImageMatcher::loadModel(const std::wstring& path) { m_model = m_store.readModel(path); }

// The examples already in memory stay there and are not written to the new file; only later
// changes reach it.
int ImageMatcher::createModel(const std::wstring& path) { return m_store.create(path); }

std::wstring ImageMatcher::getErrorDescription(int /*code*/) const { return L"FIXME: Implement."; }

std::vector<float> ImageMatcher::featuresOf(const QpxImage& image) const {
  const auto sparse = m_extractor.extract(image);
  std::vector<float> dense(sparse.size(), 0.0f);
  // Positions that the sparse vector does not hold stay 0: entries a at 1 and b at 3 of a length
  // of 4 give {0, a, 0, b}.
  for (auto entry = sparse.begin(); entry != sparse.end(); ++entry) dense[entry.index()] = *entry;
  return dense;
}

void ImageMatcher::check(int result) const {
  // A finished write steps to SQLITE_DONE, so even SQLITE_OK would count as a failure here.
  if (result != SQLITE_DONE) throw std::runtime_error(m_store.errorMessage());
}

void ImageMatcher::addImage(const QpxImage& image, const std::wstring& imageName,
                            const std::wstring& className) {
  const Example example{className, featuresOf(image)};
  if (m_store.isOpen()) {
    // An extended result code has its primary code in the low byte: SQLITE_CONSTRAINT_PRIMARYKEY
    // is 1555, and 1555 & 0xFF = 19, which is SQLITE_CONSTRAINT. That case returns without
    // touching memory.
    const int result = m_store.insert(imageName, example);
    // The store keeps its first example of a name, as memory does.
    if ((result & 0xFF) == SQLITE_CONSTRAINT) return;
    check(result);
  }
  m_model.addOneData(imageName, example);
}

void ImageMatcher::updateImage(const QpxImage& image, const std::wstring& imageName,
                               const std::wstring& className) {
  const Example example{className, featuresOf(image)};
  if (m_store.isOpen()) check(m_store.update(imageName, example));
  // As the store does: a name that is not there is added.
  m_model.addOneData(imageName, example);
  // The call before does nothing for a known name and this one nothing for an unknown name, so
  // together they cover both.
  m_model.updateOneData(imageName, example);
}

void ImageMatcher::addRawImage(unsigned char* pixels, const std::wstring& imageName,
                               const std::wstring& className, int width, int height,
                               int bitsPerPixel, int stride) {
  addImage(borrowed(pixels, width, height, bitsPerPixel, stride), imageName, className);
}

void ImageMatcher::updateRawImage(unsigned char* pixels, const std::wstring& imageName,
                                  const std::wstring& className, int width, int height,
                                  int bitsPerPixel, int stride) {
  updateImage(borrowed(pixels, width, height, bitsPerPixel, stride), imageName, className);
}

void ImageMatcher::removeImage(const std::wstring& imageName) {
  if (m_store.isOpen()) check(m_store.remove(imageName));
  m_model.removeOneData(imageName);
}

void ImageMatcher::matchFromImage(const QpxImage& image, int maximum, float threshold) {
  m_results.clear();
  // Zero and negative arguments also select the configured threshold, which is then used as it is,
  // whatever its sign.
  if (static_cast<double>(threshold) < kNoThreshold) {
    threshold = m_configuration.getConfidenceThreshold();
  }
  const std::vector<float> query = m_extractor.extractDense(image);
  for (const int turn :
       turnsToCompare(m_configuration.getOrientationDetection(), m_extractor.isSquare())) {
    // Features are extracted once and then turned, so one example can appear in the results once
    // for each turn compared.
    const std::vector<float> turned = turn == 0 ? query : m_extractor.RotateFeatures(query, turn);
    for (auto& [similarity, className] : m_model.match(turned, threshold)) {
      m_results.push_back({similarity, {std::move(className), static_cast<std::size_t>(turn)}});
    }
  }
  // Greater similarity first, then the greater class name, then the greater turn.
  const std::size_t all = m_results.size();
  // The ordering needs comparable similarities; Model::match lets no NaN through, as NaN is never
  // greater than a threshold.
  keepBest(m_results, maximum < 0 ? all : static_cast<std::size_t>(maximum), std::greater<>());
}

void ImageMatcher::match(unsigned char* pixels, int width, int height, int bitsPerPixel, int stride,
                         int maximum, float threshold) {
  // Cleared here as well, because the check below throws before matchFromImage could drop the old
  // results.
  m_results.clear();
  if (maximum < 1) throw std::runtime_error("Illegal maximum number of results");
  matchFromImage(borrowed(pixels, width, height, bitsPerPixel, stride), maximum, threshold);
}

MatchingResult ImageMatcher::getMatchingResult(std::size_t index) const {
  if (index >= m_results.size()) throw std::runtime_error("Illegal result index");
  const auto& [similarity, named] = m_results[index];
  return {named.first, named.second, similarity};
}

}  // namespace tavex::jnx::image_matching::native
