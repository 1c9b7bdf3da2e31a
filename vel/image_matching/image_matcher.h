// Recognises a page image by comparing its grid features with stored examples: every example
// more similar (by cosine) than a threshold is reported with its class, best first. With
// orientation detection the query is also compared turned by quarter turns of the grid.
//
// Examples live in memory and, while a store is open, in its SQLite file too; the store is
// written first, and its failures throw std::runtime_error with SQLite's message.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "jnx/qpxwrapper/qpx_image.h"
#include "vel/image_classification/image_feature_extractor.h"
#include "vel/image_matching/configuration.h"
#include "vel/image_matching/model.h"
#include "vel/image_matching/model_serializer.h"

namespace tavex::jnx::image_matching::native {

using qpxwrapper::native::QpxImage;

struct MatchingResult {
  std::wstring className;
  std::size_t orientation;  // quarter turns applied to the query's features, 0 to 3
  float confidence;         // the cosine similarity
};

class ImageMatcher {
 public:
  ImageMatcher() = default;
  // Copies start without results and with their store closed.
  ImageMatcher(const ImageMatcher& other);
  ImageMatcher& operator=(const ImageMatcher& other);

  void configure(const std::wstring& path);
  void configureFromString(const std::wstring& text);

  // The examples of the store's file, which stays open.
  void loadModel(const std::wstring& path);
  // SQLite's result; the store is open only on success.
  int createModel(const std::wstring& path);

  std::string getVersion() const { return ""; }
  std::wstring getErrorDescription(int code) const;

  // An image name that is there already keeps its first example.
  void addImage(const QpxImage& image, const std::wstring& imageName,
                const std::wstring& className);
  // Adds or replaces.
  void updateImage(const QpxImage& image, const std::wstring& imageName,
                   const std::wstring& className);
  // Pixels of 1, 8, 24 or 32 bits; "Image load error (QpxImage::fromFile <status>" otherwise.
  void addRawImage(unsigned char* pixels, const std::wstring& imageName,
                   const std::wstring& className, int width, int height, int bitsPerPixel,
                   int stride);
  void updateRawImage(unsigned char* pixels, const std::wstring& imageName,
                      const std::wstring& className, int width, int height, int bitsPerPixel,
                      int stride);
  void removeImage(const std::wstring& imageName);

  // A threshold below 1e-30 is the configured one. Keeps the best `maximum` (all for a negative
  // one), after emptying the results of the match before.
  void matchFromImage(const QpxImage& image, int maximum, float threshold);
  // Throws "Illegal maximum number of results" for a maximum below 1.
  void match(unsigned char* pixels, int width, int height, int bitsPerPixel, int stride,
             int maximum, float threshold);

  std::size_t getNumberOfMatchingResults() const { return m_results.size(); }
  // Throws "Illegal result index".
  MatchingResult getMatchingResult(std::size_t index) const;

  const Model& getModel() const { return m_model; }

 private:
  std::vector<float> featuresOf(const QpxImage& image) const;
  void check(int result) const;

  Configuration m_configuration;
  Model m_model;
  ModelSerializer m_store;
  image_classification::native::ImageFeatureExtractor m_extractor;
  std::vector<std::pair<float, std::pair<std::wstring, std::size_t>>> m_results;
};

}  // namespace tavex::jnx::image_matching::native
