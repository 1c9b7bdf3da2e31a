/*
 * Runs the detectors on one image, keeps the document with the highest score and derives the
 * output picture from it. process() stores the image first, collects the documents through
 * runAll(), and remembers the winning detector only when that detector's own picture is to be
 * used. getProcessedImage() works from this stored state, so it does its cropping on demand and
 * reflects the latest process() or reset().
 */
#include "vel/xqpx/detection/MultiDetector/multi_still_processor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vel/xqpx/Helpers/thread_pool.h"
#include "vel/xqpx/core/geometry.h"
#include "vel/xqpx/detection/MultiDetector/magnetic_strip_adjuster.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

constexpr float kMrzLandmarkBonus = 1000;
const std::wstring kMrzDetectorName = L"MrzDetector";
const std::wstring kPageDetectorName = L"MRFDetector";

// The bonus puts a found MRZ ahead of ordinary confidences: an MRZ result of 0.4 scores 1000.4 and
// beats a page result of 0.9.
float scoreOf(const Document& document) {
  const bool foundMrz =
      document.name == kMrzDetectorName && document.landmark.type == DocumentLandmark::MRZ;
  return document.confidence + (foundMrz ? kMrzLandmarkBonus : 0);
}

}  // namespace

const std::vector<CardSize> CARD_SIZES = {
    {"ID1", 3.3701, 2.1252},
    {"ID2", 4.1339, 2.9134},
    {"ID3", 4.9213, 3.4646},
};

// Orientation doesn't matter, because the longer side is compared with the card's width. A 638 x
// 1011 picture has the aspect 1.585, closest to ID1 (1.586); its sides give 299.99 and 300.21 dpi,
// whose mean is cut to 300. Both sides must be above zero, since the short one is a divisor.
CardMatch matchCardSize(cv::Size picture) {
  const double longSide = std::max(picture.width, picture.height);
  const double shortSide = std::min(picture.width, picture.height);
  const double aspect = longSide / shortSide;
  const CardSize* closest = &CARD_SIZES.front();
  double closestDistance = std::numeric_limits<double>::max();
  for (const CardSize& card : CARD_SIZES) {
    const double distance = std::abs(card.width / card.height - aspect);
    if (distance < closestDistance) {
      closestDistance = distance;
      closest = &card;
    }
  }
  const double dpi = (longSide / closest->width + shortSide / closest->height) / 2;
  return {closest, static_cast<int>(dpi)};
}

size_t bestDocumentIndex(const std::vector<Document>& documents) {
  size_t best = 0;
  for (size_t i = 1; i < documents.size(); ++i) {
    if (scoreOf(documents[i]) > scoreOf(documents[best])) best = i;
  }
  return best;
}

void MultiStillProcessor::reset(const MultiDetectorDetailConfig&) {
  m_image = QpxImage();
  m_bestDetector.reset();
  m_document = Document();
}

std::vector<Document> MultiStillProcessor::runAll(const MultiDetectorDetailConfig& config,
                                                  const Detectors& detectors,
                                                  const QpxImage& image) const {
  std::vector<Document> documents;
  // No more threads than detectors are started. An empty list or a configured count below 2 takes
  // the sequential path.
  const int workers = std::min(static_cast<int>(detectors.size()), config.concurrentThreadsCount);
  if (workers < 2) {
    // On the calling thread, where a failure ends the call.
    for (const auto& detector : detectors) {
      detector->process(image);
      documents.push_back(detector->getDocument());
    }
    return documents;
  }
  // A detector that fails contributes nothing: not the document of an earlier image.
  std::vector<char> failed(detectors.size(), false);
  {
    // The inner scope destroys the pool before the flags and documents are read below. The tasks
    // refer to `detectors` and `failed`, which are declared outside it.
    xqpx::detail::ThreadPool pool(workers);
    for (size_t i = 0; i < detectors.size(); ++i) {
      // The index is captured by value because the loop goes on changing it while tasks wait; each
      // task also holds its own QpxImage object.
      pool.push([&, i, copy = image](int) {
        try {
          detectors[i]->process(copy);
        } catch (...) {
          // Each task writes only its own element. Elements of type char are separate memory
          // locations, unlike the packed bits of vector<bool>, so no lock is needed.
          failed[i] = true;
        }
      });
    }
  }
  for (size_t i = 0; i < detectors.size(); ++i) {
    documents.push_back(failed[i] ? Document() : detectors[i]->getDocument());
  }
  return documents;
}

void MultiStillProcessor::process(const MultiDetectorDetailConfig& config,
                                  const Detectors& detectors, const QpxImage& image) {
  m_image = image;
  m_bestDetector.reset();
  const std::vector<Document> documents = runAll(config, detectors, image);
  // bestDocumentIndex() returns 0 even for an empty list, so indexing with its result needs at
  // least one document.
  if (documents.empty()) {
    m_document = Document();
    return;
  }
  const size_t best = bestDocumentIndex(documents);
  m_document = documents[best];
  // A page result leaves m_bestDetector empty, so getProcessedImage() crops the stored image to
  // the adjusted corners instead of asking the detector for its picture.
  if (m_document.name == kPageDetectorName) {
    MagneticStripAdjuster().adjustDocument(m_document, image);
  } else if (detectors[best]->getName() == m_document.name) {
    // The winner itself, also when several detectors share its name.
    m_bestDetector = detectors[best];
  }
}

QpxImage MultiStillProcessor::getProcessedImage() const {
  if (m_document.confidence == 0 || m_document.name.empty()) return m_image;
  if (m_bestDetector) return m_bestDetector->getProcessedImage();
  QpxImage crop;
  crop.detail().mat = cropToRectangle(m_image.detail().mat, m_document.boundary.corners);
  crop.detail().binary = m_image.detail().binary;
  const cv::Size size = crop.detail().mat.size();
  // An empty crop gets no estimated resolution, which keeps a zero side out of the division in
  // matchCardSize().
  if (size.width > 0 && size.height > 0) {
    const int dpi = matchCardSize(size).dpi;
    crop.xDpi(dpi);
    crop.yDpi(dpi);
  }
  return crop;
}

}  // namespace tavex::vel::xqpx::detection::detail
