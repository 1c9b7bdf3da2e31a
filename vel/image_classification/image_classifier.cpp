// Classification of page images by class and orientation.

#include "vel/image_classification/image_classifier.h"

#include <algorithm>
#include <boost/exception/exception.hpp>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <stdexcept>

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/utilities/io.h"
#include "vel/image_classification/model_serializer.h"
#include "vel/image_classification/orientations.h"
#include "vel/image_classification/raw_pixels.h"

namespace tavex::jnx::image_classification::native {
namespace {

using qpxwrapper::native::Qpx;
using utilities::Io;

// Runs `body`; any failure becomes `prefix`, the cause's text and ")".
template <class Body>
auto wrapFailures(const char* prefix, Body body) {
  try {
    return body();
  } catch (const std::exception& error) {
    throw std::runtime_error(std::string(prefix) + error.what() + ")");
  } catch (const boost::exception&) {
    throw std::runtime_error(std::string(prefix) + "boost exception)");
  } catch (...) {
    throw std::runtime_error(std::string(prefix) + "unknown exception)");
  }
}

constexpr char kLoading[] = "Error loading image classifier model (";
constexpr char kLoadingContent[] = "Error loading image classifier model content (";
constexpr char kSaving[] = "Error saving image classifier model (";
constexpr char kGettingContent[] = "Error getting image classifier model content (";

}  // namespace

ImageClassifier::ImageClassifier(const ImageClassifier& other)
    : m_settings(other.m_settings),
      m_model(other.m_model),
      m_extractor(other.m_extractor),
      m_scorer(other.m_scorer) {}

ImageClassifier& ImageClassifier::operator=(const ImageClassifier& other) {
  m_settings = other.m_settings;
  m_model = other.m_model;
  m_extractor = other.m_extractor;
  m_scorer = other.m_scorer;
  return *this;
}

void ImageClassifier::configure(const std::wstring& path) {
  m_settings.load(path);
  m_extractor.setReducedSize(m_settings.getReducedWidth(), m_settings.getReducedHeight());
}

void ImageClassifier::configureFromString(const std::wstring& text) {
  m_settings.loadFromString(text);
  m_extractor.setReducedSize(m_settings.getReducedWidth(), m_settings.getReducedHeight());
}

void ImageClassifier::replaceModel(Model model, const char* prefix) {
  vel::classification::svm::LinearMultiClassifier scorer;
  wrapFailures(prefix, [&] { scorer.setModel(model.getModel()); });
  m_model = std::move(model);
  m_scorer = std::move(scorer);
}

void ImageClassifier::loadModel(const std::wstring& path) {
  Model model = wrapFailures(kLoading, [&] {
    std::ifstream file(Io::toUTF8(path));
    return ModelSerializer().deserialize(file);
  });
  replaceModel(std::move(model), kLoading);
}

void ImageClassifier::loadModelContent(const std::wstring& text) {
  Model model = wrapFailures(kLoadingContent, [&] {
    std::istringstream stream(Io::toUTF8(text));
    return ModelSerializer().deserialize(stream);
  });
  replaceModel(std::move(model), kLoadingContent);
}

void ImageClassifier::saveModel(const std::wstring& path) const {
  wrapFailures(kSaving, [&] {
    const std::string file = Io::toUTF8(path);
    std::ofstream out(file);
    ModelSerializer().serialize(m_model, out);
    if (!out) throw std::runtime_error("Cannot write " + file);
  });
}

std::wstring ImageClassifier::getModelContent() const {
  return wrapFailures(kGettingContent, [&] {
    std::ostringstream out;
    ModelSerializer().serialize(m_model, out);
    return Io::fromUTF8(out.str());
  });
}

std::wstring ImageClassifier::getErrorDescription(int /*code*/) const {
  return L"FIXME: Implement.";
}

int performLightingCorrection(const QpxImage& source, QpxImage& target) {
  cv::Mat pixels;
  if (const int status = source.toMat(pixels, true); status != 0) return status;
  cv::Mat corrected;
  try {
    cv::Mat lab;
    cv::cvtColor(pixels, lab, cv::COLOR_BGR2Lab);
    std::vector<cv::Mat> planes;
    cv::split(lab, planes);
    constexpr double kClipLimit = 2.0;
    const cv::Size kTiles(4, 4);
    cv::createCLAHE(kClipLimit, kTiles)->apply(planes[0], planes[0]);
    cv::merge(planes, lab);
    cv::cvtColor(lab, corrected, cv::COLOR_Lab2BGR);
    if (pixels.channels() == 4) cv::cvtColor(corrected, corrected, cv::COLOR_BGR2BGRA);
  } catch (const cv::Exception&) {
    return qpxwrapper::native::kAllocationFailed;
  }
  return target.fromMat(corrected, true, false, source.getDPI());
}

void ImageClassifier::getCorrectedImage(const QpxImage& source, QpxImage& target) {
  cv::Mat pixels;
  if (const int status = source.toMat(pixels, true); status < 0) {
    throw std::runtime_error("toMat (QpxImage::toFile " + std::to_string(status));
  }
  const double factor = static_cast<double>(kCorrectedSize) / std::max(pixels.rows, pixels.cols);
  cv::Mat resized;
  cv::resize(pixels, resized, cv::Size(), factor, factor, cv::INTER_LINEAR);
  QpxImage scaled;
  if (const int status = scaled.fromMat(resized, true, false, QpxImage::kDefaultDpi); status < 0) {
    throw std::runtime_error("fromMat (QpxImage::fromFile " + std::to_string(status));
  }
  if (const int status = performLightingCorrection(scaled, target); status != 0) {
    throw std::runtime_error(Qpx::error(status));
  }
}

void ImageClassifier::score(const std::vector<float>& features, std::size_t orientation) {
  const std::vector<float> scores = m_scorer.classify(features);
  for (std::size_t c = 0; c < scores.size(); ++c) {
    m_results.push_back({scores[c], c, orientation, m_model.findClassName(c)});
  }
}

void ImageClassifier::classifyFromImage(const QpxImage& image, int maximum) {
  m_results.clear();
  if (m_model.getModel().isEmpty())
    throw std::runtime_error("No models present for classification.");
  const std::vector<int> turns =
      turnsToCompare(m_settings.getOrientationDetection(), m_extractor.isSquare());
  if (turns.empty()) return;

  std::vector<float> features;
  if (m_settings.getLightingCorrection()) {
    QpxImage corrected;
    getCorrectedImage(image, corrected);
    features = m_extractor.extractDense(corrected);
  } else {
    features = m_extractor.extractDense(image);
  }
  for (const int turn : turns) {
    score(turn == 0 ? features : m_extractor.RotateFeatures(features, turn),
          static_cast<std::size_t>(turn));
  }
  // A negative maximum, taken as unsigned, keeps them all.
  keepBest(m_results, static_cast<unsigned>(maximum), [](const Ranked& a, const Ranked& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.classId != b.classId) return a.classId > b.classId;
    return a.orientation > b.orientation;
  });
}

void ImageClassifier::classify(int width, int height, int bitsPerPixel, int stride,
                               unsigned char* pixels, int maximum, bool /*unused*/) {
  m_results.clear();
  if (m_model.getModel().isEmpty())
    throw std::runtime_error("No models present for classification.");
  if (maximum <= 0) throw std::runtime_error("Illegal maximum number of results");
  QpxImage image;
  if (const int status = borrowPixels(image, pixels, width, height, bitsPerPixel, stride);
      status < 0) {
    throw std::runtime_error("Image load error (QpxImage::fromFile " + std::to_string(status));
  }
  classifyFromImage(image, maximum);
}

ClassificationResult ImageClassifier::getClassificationResult(std::size_t index) const {
  if (index >= m_results.size()) throw std::runtime_error("Illegal result index");
  const Ranked& result = m_results[index];
  if (!result.className) throw std::runtime_error("Undefined class Id");
  return {*result.className, result.orientation, result.score};
}

}  // namespace tavex::jnx::image_classification::native
