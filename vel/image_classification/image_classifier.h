// Tells which trained class a page image belongs to, and in which orientation it lies: grid
// features, optionally of a copy with evened-out lighting, scored by one linear model per class
// in one, two or four orientations, and ranked.
//
// A score is the raw decision value w.x - b of the class's model. Orientation t means that the
// features were turned t quarter turns counter-clockwise before scoring. Every classification
// first empties the results of the one before. Failures are std::runtime_error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "jnx/qpxwrapper/qpx_image.h"
#include "vel/classification/svm/multi_classifier.h"
#include "vel/image_classification/configuration.h"
#include "vel/image_classification/image_feature_extractor.h"
#include "vel/image_classification/model.h"

namespace tavex::jnx::image_classification::native {

struct ClassificationResult {
  std::wstring className;
  std::size_t orientation;  // quarter turns, 0 to 3
  float confidence;         // the score
};

// Evens out the lightness of a colour image (CLAHE on L*a*b*'s L). Returns the engine status:
// -1022 when OpenCV refuses the image, such as a one-channel one.
int performLightingCorrection(const QpxImage& source, QpxImage& target);

class ImageClassifier {
 public:
  static constexpr int kCorrectedSize = 625;  // pixels of the longer side that correction uses

  ImageClassifier() = default;
  ImageClassifier(const ImageClassifier& other);
  ImageClassifier& operator=(const ImageClassifier& other);

  // The settings, then the grid. A failure keeps the grid as it was.
  void configure(const std::wstring& path);
  void configureFromString(const std::wstring& text);

  // A failure keeps the model and the scorer as they were: "Error loading image classifier model
  // (" and the cause's text.
  void loadModel(const std::wstring& path);
  void loadModelContent(const std::wstring& text);
  void saveModel(const std::wstring& path) const;
  std::wstring getModelContent() const;

  static std::string getVersion() { return "3.5.0.934"; }
  std::size_t getNumberOfClasses() const { return m_model.getNumberOfClasses(); }
  std::wstring getClassName(std::size_t id) const { return m_model.getClassName(id); }
  std::wstring getErrorDescription(int code) const;

  // The source scaled to 625 pixels on its longer side, with its lighting corrected.
  void getCorrectedImage(const QpxImage& source, QpxImage& target);

  // Keeps the best `maximum` results (all of them for a negative maximum). Throws "No models
  // present for classification." without a model.
  void classifyFromImage(const QpxImage& image, int maximum);
  // Pixels as borrowPixels takes them. Throws also "Illegal maximum number of results" for a
  // maximum below 1 and "Image load error (QpxImage::fromFile <status>" for pixels it cannot wrap.
  void classify(int width, int height, int bitsPerPixel, int stride, unsigned char* pixels,
                int maximum, bool unused);

  // For a caller whose image could not be read, so that no earlier results pass for its own.
  void clearClassificationResults() { m_results.clear(); }
  std::size_t getNumberOfClassificationResults() const { return m_results.size(); }
  // Throws "Illegal result index".
  ClassificationResult getClassificationResult(std::size_t index) const;

  const Configuration& getConfiguration() const { return m_settings; }
  const ImageFeatureExtractor& getExtractor() const { return m_extractor; }

 private:
  struct Ranked {
    float score;
    std::size_t classId;
    std::size_t orientation;
    // Named when scored, so that a later model does not rename it; none for an unnamed id.
    std::optional<std::wstring> className;
  };

  void replaceModel(Model model, const char* prefix);
  void score(const std::vector<float>& features, std::size_t orientation);

  Configuration m_settings;
  Model m_model;
  ImageFeatureExtractor m_extractor;
  vel::classification::svm::LinearMultiClassifier m_scorer;
  std::vector<Ranked> m_results;
};

}  // namespace tavex::jnx::image_classification::native
