/*
 * Finds a page by one of two methods and publishes it as a document plus a processed image. In
 * combined mode the random fields run first, and page segmentation runs only if
 * acceptsRandomFields turns their result down, overwriting both the document and the image. The
 * settings have to be read before the methods are configured, because the flags decide which of
 * them read their keys.
 */
#include "vel/xqpx/detection/MRFDetector/mrf_detector.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include <opencv2/imgproc.hpp>

#include "vel/xqpx/detection/MRFDetector/mrf_detector_detail.h"
#include "vel/xqpx/detection/detector_facade_forwarders.h"

namespace tavex::vel::xqpx::detection {
namespace detail {
namespace {

constexpr size_t kCorners = 4;

// An empty list gives 0, which avoids a division by zero and marks a document without edge
// evidence.
float meanOf(const std::vector<float>& values) {
  if (values.empty()) return 0;
  return std::accumulate(values.begin(), values.end(), 0.0f) / static_cast<float>(values.size());
}

}  // namespace

// Covers the flags and four thresholds. thirdAreaConfidenceBound and angleConfidenceBound have no
// key here and keep the values from their declaration.
void MRFDetectorConfigurationDetail::configure(const configuration::Configuration& configuration,
                                               const std::wstring& prefix) {
  configuration.tryGetBoolValue(prefix + L".UseRandomFieldsOnly", useRandomFieldsOnly);
  configuration.tryGetBoolValue(prefix + L".UsePageSegmentationOnly", usePageSegmentationOnly);
  configuration.tryGetBoolValue(prefix + L".UseCombined", useCombined);
  configuration.tryGetDoubleValue(prefix + L".ExternalAreaConfidenceThreshold",
                                  externalAreaConfidenceThreshold);
  configuration.tryGetDoubleValue(prefix + L".MiddleAreaConfidenceThreshold",
                                  middleAreaConfidenceThreshold);
  configuration.tryGetDoubleValue(prefix + L".InternalAreaConfidenceThreshold",
                                  internalAreaConfidenceThreshold);
  configuration.tryGetDoubleValue(prefix + L".MinimumEdgeConfidenceThreshold",
                                  minimumEdgeConfidenceThreshold);
}

void MRFDetectorDetail::configure(const configuration::Configuration& configuration,
                                  const std::wstring& prefix) {
  m_configuration.configure(configuration, prefix);
  // Only the methods selected now read their keys; the other keeps its defaults.
  if (m_configuration.useRandomFieldsOnly || m_configuration.useCombined) {
    m_randomFields.configure(configuration, prefix + L".RandomFields");
  }
  if (m_configuration.usePageSegmentationOnly || m_configuration.useCombined) {
    m_pageSegmentation.configure(configuration, prefix + L".PageSegmentation");
  }
}

void MRFDetectorDetail::resetDocument() {
  m_document.confidence = 0;
  m_document.boundary.corners.clear();
  m_document.boundary.confidences.clear();
  m_document.name = MRFDetector::DETECTOR_NAME;
  m_document.landmark = DocumentLandmark();
}

// Replaces the whole document, so nothing of an earlier random-field attempt survives the
// fallback.
void MRFDetectorDetail::psProcess(const cv::Mat& image) {
  m_pageSegmentation.process(image);
  resetDocument();
  m_document.boundary.corners = m_pageSegmentation.getCorners();
  m_document.boundary.confidences = m_pageSegmentation.getConfidences();
  m_processedImage.detail().mat = m_pageSegmentation.getProcessedImage();
  m_document.confidence = meanOf(m_document.boundary.confidences);
}

void MRFDetectorDetail::rfProcess(const cv::Mat& image) {
  resetDocument();
  if (image.channels() > 1) {
    m_randomFields.process(image);
  } else {
    // The random fields work on colour input, so a single grey channel is repeated into three.
    cv::Mat colour;
    cv::cvtColor(image, colour, cv::COLOR_GRAY2BGR);
    m_randomFields.process(colour);
  }
  std::vector<cv::Point2f>& corners = m_document.boundary.corners;
  // The document leaves here with exactly four corners: missing ones stay at (0, 0) and extra ones
  // are cut off. The confidences are copied whole.
  corners.assign(kCorners, cv::Point2f());
  m_document.boundary.confidences = m_randomFields.edgeConfidences;
  m_document.confidence = meanOf(m_document.boundary.confidences);
  std::copy_n(m_randomFields.corners.begin(), std::min(kCorners, m_randomFields.corners.size()),
              corners.begin());
}

bool MRFDetectorDetail::acceptsRandomFields() const {
  const std::vector<float>& areas = m_randomFields.areaConfidences;
  const std::vector<float>& edges = m_randomFields.edgeConfidences;
  // The test reads areas[2] and the smallest edge, so it needs three areas and at least one edge.
  if (areas.size() < 3 || edges.empty()) return false;
  const double weakestEdge = *std::min_element(edges.begin(), edges.end());
  // Every bound has to be exceeded. With the defaults, edges of 0.9, 0.9, 0.9 and 0.6 fail
  // although their mean is 0.825, because the weakest one is not above 0.625.
  return static_cast<double>(areas[0]) > m_configuration.externalAreaConfidenceThreshold &&
         static_cast<double>(areas[2]) > m_configuration.thirdAreaConfidenceBound &&
         static_cast<double>(m_randomFields.angleConfidence) >
             m_configuration.angleConfidenceBound &&
         weakestEdge > m_configuration.minimumEdgeConfidenceThreshold;
}

// The crop is requested before the images are fetched, so that the first of them can be the crop.
// It is cut from the caller's image, not from the colour copy made for a grey one.
void MRFDetectorDetail::takeRandomFieldsPage(const cv::Mat& image) {
  m_randomFields.cropImage(image);
  m_processedImage.detail().mat = m_randomFields.getProcessedImage().front();
}

void MRFDetectorDetail::process(const QpxImage& image) {
  const cv::Mat mat = image.detail().mat;
  // Combined mode takes precedence and is on by default, so the two single-method flags count only
  // once it is off. With all three off neither method runs, and the last document and page image
  // stay.
  if (m_configuration.useCombined) {
    rfProcess(mat);
    if (acceptsRandomFields()) {
      takeRandomFieldsPage(mat);
    } else {
      psProcess(mat);
    }
  } else if (m_configuration.useRandomFieldsOnly) {
    rfProcess(mat);
    takeRandomFieldsPage(mat);
  } else if (m_configuration.usePageSegmentationOnly) {
    psProcess(mat);
  }
  // The binary image is passed on from the input whichever method ran.
  m_processedImage.detail().binary = image.detail().binary;
}

}  // namespace detail

// Instantiated here, where the detail type is complete; the public header only declares it.
template class DetectorFacade<detail::MRFDetectorDetail>;

const std::wstring MRFDetector::DETECTOR_NAME = L"MRFDetector";

MRFDetector::MRFDetector() = default;

MRFDetector::~MRFDetector() = default;

MRFDetectorConfiguration& MRFDetector::configuration() { return m_detail->settings(); }

const MRFDetectorConfiguration& MRFDetector::configuration() const {
  return std::as_const(*m_detail).settings();
}

}  // namespace tavex::vel::xqpx::detection
