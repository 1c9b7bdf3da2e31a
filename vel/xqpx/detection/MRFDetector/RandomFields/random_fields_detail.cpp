/*
 * Brings a frame to a working size, turns it into L*u*v*, labels its pixels as foreground or
 * background and looks for one page contour in the result. process does all of this and stores the
 * images and shape results. cropImage has to come after it, because it cuts along the corners that
 * process left. getProcessedImage then hands out what both have stored.
 */
#include "vel/xqpx/detection/MRFDetector/RandomFields/random_fields_detail.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "vel/xqpx/detection/MRFDetector/RandomFields/labelling.h"
#include "vel/xqpx/detection/quadrilateral_geometry.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

constexpr uchar kWhite = 255;

std::unique_ptr<const DensityTable> makeDensityTable() {
  auto table = std::make_unique<DensityTable>();
  fillDensityTable(*table);
  return table;
}

// Empty where the scaled image would have no pixels.
cv::Mat resizedBy(const cv::Mat& image, double factor) {
  cv::Mat resized;
  // Checked first because cv::resize raises an error for a target without pixels: 4 columns at a
  // factor of 0.1 round to 0.
  const cv::Size size(cvRound(image.cols * factor), cvRound(image.rows * factor));
  if (!image.empty() && !size.empty()) {
    cv::resize(image, resized, cv::Size(), factor, factor, cv::INTER_LINEAR);
  }
  return resized;
}

cv::Mat colourChannels(const cv::Mat& image) {
  if (image.channels() != 4) return image;
  cv::Mat colour;
  cv::cvtColor(image, colour, cv::COLOR_BGRA2BGR);
  return colour;
}

}  // namespace

RandomFieldsDetail::RandomFieldsDetail() : m_densityTable(makeDensityTable()) {
  setEmptyResults(m_results);
}

void RandomFieldsDetail::process(const cv::Mat& image) {
  if (image.rows == 0 || image.cols == 0) return;
  // A frame without a document must not hand on the last one's crop.
  m_croppedImage.release();

  RandomFieldsConfigurationDetail& settings = m_configuration.detail();
  // Gives a working area of about downScaleSize pixels with the aspect kept: for 120000 and a
  // frame of 1600 by 1200, the root of 0.0625 is 0.25, so 400 by 300. A frame below that area is
  // enlarged.
  m_scaleFactor = std::sqrt(static_cast<float>(settings.downScaleSize) /
                            static_cast<float>(image.cols) / static_cast<float>(image.rows));
  // settings refers to the stored configuration, so these values stay in force for later frames.
  if (settings.samplingMode == kFrameOnly || settings.samplingMode == kSquareOnly) {
    settings.numFgdGaussians = 1;
    settings.numBgdGaussians = 1;
    settings.mode = 0;
  }

  cv::Mat working = colourChannels(resizedBy(image, m_scaleFactor));
  if (working.empty()) return;
  cv::cvtColor(working, working, cv::COLOR_BGR2Luv);
  m_workingImage = working;

  const Labels labels = labelPixels(m_workingImage, settings, *m_densityTable);
  if (labels.empty()) return;

  cv::Mat foreground = (labels == kForegroundSeed) | (labels == kForeground);
  keepImages(image, foreground);
  // The clone keeps the contour stage off the pixels that m_mask may share with foreground.
  m_contourResult =
      findSingleContour(foreground.clone(), settings, static_cast<float>(m_scaleFactor), m_results);
  if (m_contourResult == kNoContour) setEmptyResults(m_results);
}

void RandomFieldsDetail::keepImages(const cv::Mat& image, const cv::Mat& foreground) {
  if (settings().returnScaledImage) {
    m_processedImage = cv::Mat(m_workingImage.size(), CV_8UC3, cv::Scalar::all(kWhite));
    m_workingImage.copyTo(m_processedImage, foreground);
    m_mask = foreground;
    return;
  }
  cv::Mat enlarged;
  // Linear interpolation leaves values between 0 and 255 along the edge, and copyTo takes any
  // non-zero one as inside.
  cv::resize(foreground, enlarged, image.size(), 0, 0, cv::INTER_LINEAR);
  m_processedImage = cv::Mat(image.size(), CV_8UC3, cv::Scalar::all(kWhite));
  // Only the colour channels: a four-channel source would make copyTo replace the white canvas.
  colourChannels(image).copyTo(m_processedImage, enlarged);
  m_mask = enlarged;
}

void RandomFieldsDetail::cropImage(const cv::Mat& image) {
  if (m_contourResult <= 0 || !settings().cropImage || m_results.corners.size() != 4) return;
  bool unique = false;
  const float ratio = hasUniqueAspect(settings().aspectRatios, unique);
  const cv::Size size =
      cropSize(m_results.corners, unique ? ratio : 0, LongSideRounding::kBeforeRatio);
  m_croppedImage = crop(image, m_results.corners, size);
}

std::vector<cv::Mat> RandomFieldsDetail::getProcessedImage() const {
  cv::Mat first = m_mask;
  // With cropping on and no document found, the first image is empty; the mask does not stand in
  // for it.
  if (settings().cropImage) {
    first =
        settings().returnScaledImage ? resizedBy(m_croppedImage, m_scaleFactor) : m_croppedImage;
  }
  return {first, m_processedImage, m_workingImage};
}

}  // namespace tavex::vel::xqpx::detection::detail
