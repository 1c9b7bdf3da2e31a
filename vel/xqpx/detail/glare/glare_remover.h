// Glare on photographed documents: how much of a region it covers, and a picture of the document
// without it, made from two shots in which the glare lies in different places.
//
// Keys after the prefix, all optional: ".NumberofTiles" (100, the shorter side of the measured
// copy), ".IntensityFraction" (0.03), ".IntensityThreshold" (230), ".MinimumGlareAreaFraction"
// (0.01), ".MaxAllowedGlareAspectRatio" (3), ".MinAllowedGlareCircularity" (2, area over
// perimeter), ".DeviceName" ("DEFAULT"; any other name dilates the glare mask twice) and
// ".GlareAlgorithm" (1 improved or 2 plain pixel-by-pixel comparison).
#pragma once

#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "vel/configuration/configuration.h"
#include "vel/xqpx/detail/glare/glare_data.h"

namespace tavex::vel::xqpx::detail {

class PreImageStitcher;

class GlareRemover {
 public:
  // The share, 0 to 1, of the region (the whole image for one of width or height 0) covered by
  // compact bright spots. The image's pixels are only read. A region not inside the image raises
  // the image library's error, whose text names the roi.
  double getGlareFraction(configuration::Configuration* configuration, const std::wstring& prefix,
                          cv::Mat image, cv::Rect region) const;
  // Two shots of one document; the shots themselves are left as they are. A document reaching
  // out of its shot raises the image library's error.
  StitcherResult removeGlare(configuration::Configuration* configuration,
                             const std::wstring& prefix, std::vector<ImageData>& images) const;
};

namespace helper {

class GlareRemoverHelper {
 public:
  static double glareFractionHelper(configuration::Configuration* configuration,
                                    const std::wstring& prefix, cv::Mat image, cv::Rect region);
  static StitcherResult removeGlareHelper(PreImageStitcher* stitcher,
                                          std::vector<ImageData>& images);
};

// The grey level above which at most `fraction` of the pixels lie, and not below
// `minimumIntensity`; `histogram` receives the 256 bins of the grey image.
int findGlareIntensity(const cv::Mat& grey, double fraction, int minimumIntensity,
                       cv::Mat& histogram);

}  // namespace helper
}  // namespace tavex::vel::xqpx::detail
