// Builds the page detector by name and finds a light card on a dark desk, through the installed
// detection library alone.

#include <memory>

#include <opencv2/imgproc.hpp>

#include "vel/configuration/configuration.h"
#include "vel/xqpx/core/qpx_image.h"
#include "vel/xqpx/detection/detector_factory.h"

using namespace tavex::vel;

int main() {
  xqpx::QpxImage scene(1200, 900, 3);
  cv::Mat& pixels = scene.detail().mat;
  pixels.setTo(cv::Scalar(40, 50, 60));
  cv::rectangle(pixels, cv::Rect(200, 150, 800, 520), cv::Scalar(225, 228, 230), cv::FILLED);

  auto& factory = xqpx::detection::DetectorFactory::getInstance();
  const std::unique_ptr<xqpx::detection::Detector> detector(factory.CreateDetector(L"MRFDetector"));
  const configuration::Configuration settings;
  detector->configure(settings, L"Page");
  detector->process(scene);
  return detector->getDocument().boundary.corners.size() == 4 ? 0 : 1;
}
