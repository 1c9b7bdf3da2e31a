// The state of the page detector: its settings, both methods and the last result.
#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "vel/xqpx/core/qpx_image.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/page_segmentation.h"
#include "vel/xqpx/detection/MRFDetector/RandomFields/random_fields.h"
#include "vel/xqpx/detection/MRFDetector/mrf_detector.h"
#include "vel/xqpx/detection/document.h"

namespace tavex::vel::xqpx::detection::detail {

struct MRFDetectorConfigurationDetail : MRFDetectorConfiguration {
  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);

  bool useRandomFieldsOnly = false;
  bool usePageSegmentationOnly = false;
  bool useCombined = true;
  // Strict lower bounds of the combined test.
  double externalAreaConfidenceThreshold = 0.75;
  double middleAreaConfidenceThreshold = 0.95;    // read and kept; the test does not consult it
  double internalAreaConfidenceThreshold = 0.97;  // read and kept; the test does not consult it
  double minimumEdgeConfidenceThreshold = 0.625;
  double thirdAreaConfidenceBound = 0.85;
  double angleConfidenceBound = 0.00001;
};

class MRFDetectorDetail {
 public:
  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);
  void reset() { m_processedImage.clear(); }
  void process(const QpxImage& image);

  // Each method overwrites the document.
  void psProcess(const cv::Mat& image);
  void rfProcess(const cv::Mat& image);
  // Whether the colour result passes the combined test.
  bool acceptsRandomFields() const;

  const QpxImage& getProcessedImage() const { return m_processedImage; }
  const Document& getDocument() const { return m_document; }
  MRFDetectorConfigurationDetail& settings() { return m_configuration; }
  const MRFDetectorConfigurationDetail& settings() const { return m_configuration; }
  RandomFields& randomFields() { return m_randomFields; }
  PageSegmentation& pageSegmentation() { return m_pageSegmentation; }

 private:
  void resetDocument();
  void takeRandomFieldsPage(const cv::Mat& image);

  MRFDetectorConfigurationDetail m_configuration;
  QpxImage m_processedImage;
  RandomFields m_randomFields;
  PageSegmentation m_pageSegmentation;
  Document m_document;
};

}  // namespace tavex::vel::xqpx::detection::detail
