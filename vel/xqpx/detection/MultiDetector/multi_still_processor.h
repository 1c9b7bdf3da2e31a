// Still mode: every detector runs on the same image, in a pool of threads when more than one may
// run at once, and the best result wins. A page detector's card cut short at its magnetic stripe
// is widened again.
#pragma once

#include <string>
#include <vector>

#include "vel/xqpx/detection/MultiDetector/multi_processor.h"

namespace tavex::vel::xqpx::detection::detail {

// The sizes of identity cards, in inches, by which a crop's resolution is estimated.
struct CardSize {
  std::string name;
  double width;
  double height;
};

extern const std::vector<CardSize> CARD_SIZES;

// The card whose proportions are closest to the picture's (the first of equals), and the
// resolution that its sides give the picture, in dpi.
struct CardMatch {
  const CardSize* card;
  int dpi;
};
CardMatch matchCardSize(cv::Size picture);

// The first of the highest scores: the confidence, plus 1000 for an MRZ detector's result that
// found an MRZ. A default document for none.
size_t bestDocumentIndex(const std::vector<Document>& documents);

class MultiStillProcessor : public MultiProcessor {
 public:
  void reset(const MultiDetectorDetailConfig& config) override;
  void process(const MultiDetectorDetailConfig& config, const Detectors& detectors,
               const QpxImage& image) override;
  // The detector's own processed image, or else the input cropped to the result, with the
  // resolution of the card it matches; the input itself when nothing was found.
  QpxImage getProcessedImage() const override;
  const Document& getDocument() const override { return m_document; }

 private:
  // One document per detector, in list order.
  std::vector<Document> runAll(const MultiDetectorDetailConfig& config, const Detectors& detectors,
                               const QpxImage& image) const;

  std::shared_ptr<Detector> m_bestDetector;
  QpxImage m_image;
  Document m_document;
};

}  // namespace tavex::vel::xqpx::detection::detail
