/*
 * Estimates what share of a picture is glare, and merges two shots through one of two stitchers.
 * The estimate works on a grey copy scaled to a fixed shorter side: a brightness limit taken from
 * the histogram gives a mask, and its outlines are filtered by elongation, size and area per
 * perimeter before the remaining pixels are counted. The merge checks the configured algorithm and
 * the number of shots first and reports a refusal in the result's message.
 */
#include "vel/xqpx/detail/glare/glare_remover.h"

#include <cmath>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "jnx/utilities/log.h"
#include "vel/xqpx/detail/glare/improved_stitcher.h"
#include "vel/xqpx/detail/glare/pixel_stitcher.h"
#include "vel/xqpx/detail/glare/region.h"

namespace tavex::vel::xqpx::detail {
namespace {

constexpr char kDefaultDevice[] = "DEFAULT";

struct GlareSettings {
  int numberOfTiles = 100;  // pixels of the shorter side
  double intensityFraction = 0.03;
  int intensityThreshold = 230;
  double minimumGlareAreaFraction = 0.01;
  float maxAllowedGlareAspectRatio = 3;
  float minAllowedGlareCircularity = 2;  // pixels of area per pixel of perimeter
  std::string deviceName = kDefaultDevice;

  // The member initialisers run before this body, so each lookup is handed a variable that already
  // holds its default.
  GlareSettings(const configuration::Configuration& tree, const std::wstring& prefix) {
    tree.tryGetIntValue(prefix + L".NumberofTiles", numberOfTiles);
    tree.tryGetDoubleValue(prefix + L".IntensityFraction", intensityFraction);
    tree.tryGetIntValue(prefix + L".IntensityThreshold", intensityThreshold);
    tree.tryGetDoubleValue(prefix + L".MinimumGlareAreaFraction", minimumGlareAreaFraction);
    tree.tryGetFloatValue(prefix + L".MaxAllowedGlareAspectRatio", maxAllowedGlareAspectRatio);
    tree.tryGetFloatValue(prefix + L".MinAllowedGlareCircularity", minAllowedGlareCircularity);
    tree.tryGetStringValue(prefix + L".DeviceName", deviceName);
  }
};

// These numbers are compared with the configured GlareAlgorithm value, so changing them changes
// what existing settings select.
enum GlareAlgorithm : int {
  kImprovedPixelComparison = 1,
  kPixelComparison = 2,
};

cv::Mat greyOf(const cv::Mat& image) {
  cv::Mat grey;
  if (image.channels() == 1) {
    grey = image.clone();
  } else if (image.channels() == 3) {
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  } else if (image.channels() == 4) {
    cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
  }
  // Any other channel count leaves the picture empty, which cv::resize in glareFractionHelper
  // rejects with an exception.
  return grey;
}

// Whether the spot is compact enough to be glare rather than a bright stroke or edge.
bool isCompact(const std::vector<cv::Point>& contour, const GlareSettings& settings) {
  const cv::Size2f sides = cv::minAreaRect(contour).size;
  // The limit itself passes: 30 by 10 gives 3 and is kept by default. A spot one pixel thin has a
  // side of 0 and an infinite ratio, so it is dropped. A single point gives 0 / 0, for which the
  // negated comparison is true, and the later size test decides.
  const float ratio = std::max(sides.width, sides.height) / std::min(sides.width, sides.height);
  return !(ratio > settings.maxAllowedGlareAspectRatio);
}

}  // namespace

double GlareRemover::getGlareFraction(configuration::Configuration* configuration,
                                      const std::wstring& prefix, cv::Mat image,
                                      cv::Rect region) const {
  return helper::GlareRemoverHelper::glareFractionHelper(configuration, prefix, image, region);
}

StitcherResult GlareRemover::removeGlare(configuration::Configuration* configuration,
                                         const std::wstring& prefix,
                                         std::vector<ImageData>& images) const {
  // No algorithm has the number 0, so a lookup that leaves this unchanged ends in the refusal
  // below.
  int algorithm = 0;
  configuration->tryGetIntValue(prefix + L".GlareAlgorithm", algorithm);
  // The glare-spot and image-part replacers are not provided: they are refused like any other
  // number, rather than answering success without a picture.
  if (algorithm != kImprovedPixelComparison && algorithm != kPixelComparison) {
    return {"Incorrect Algorithm Selection", {}};
  }
  // Exactly two are needed, as removeGlareHelper stitches one pair; three or more are refused as
  // well.
  if (images.size() != 2) return {"Minimum Images count is Missing", {}};
  jnx::base::android::logDebug(algorithm == kImprovedPixelComparison
                                   ? "Selection : PixelByPixelComparisonImprovedStitcher"
                                   : "Selection : PixelByPixelComparisonStitcher");
  std::unique_ptr<PreImageStitcher> stitcher;
  if (algorithm == kImprovedPixelComparison) {
    stitcher = std::make_unique<PixelByPixelComparisonImprovedStitcher>();
  } else {
    stitcher = std::make_unique<PixelByPixelComparisonStitcher>();
  }
  // The stitcher is only lent for the call and is destroyed when this function returns.
  return helper::GlareRemoverHelper::removeGlareHelper(stitcher.get(), images);
}

namespace helper {

StitcherResult GlareRemoverHelper::removeGlareHelper(PreImageStitcher* stitcher,
                                                     std::vector<ImageData>& images) {
  std::vector<StitcherData> data(2);
  // This must come first, since stitchData works on the two entries prepared here.
  stitcher->processtoStitcherData(images, data);
  return stitcher->stitchData(data.at(0), data.at(1));
}

double GlareRemoverHelper::glareFractionHelper(configuration::Configuration* configuration,
                                               const std::wstring& prefix, cv::Mat image,
                                               cv::Rect region) {
  const GlareSettings settings(*configuration, prefix);
  // A region with zero width or zero height means the whole picture.
  const cv::Mat area = region.width != 0 && region.height != 0 ? regionOf(image, region) : image;
  // A 1000 x 800 area with the default 100 gives 0.125 and a 125 x 100 picture. An area with a
  // shorter side below 100 is enlarged.
  const double factor = double(settings.numberOfTiles) / std::min(area.rows, area.cols);
  cv::Mat grey;
  cv::resize(greyOf(area), grey, cv::Size(), factor, factor, cv::INTER_LINEAR);

  cv::Mat histogram, mask;
  const int threshold =
      findGlareIntensity(grey, settings.intensityFraction, settings.intensityThreshold, histogram);
  // Only pixels strictly above the threshold are marked, so the level returned by
  // findGlareIntensity is itself not glare.
  cv::threshold(grey, mask, threshold, 255, cv::THRESH_BINARY);
  const int dilations = settings.deviceName == kDefaultDevice ? 1 : 2;
  // The empty kernel stands for a 3 x 3 square, so each pass grows a spot by one pixel on every
  // side and closes narrow gaps between neighbours.
  cv::dilate(mask, mask, cv::Mat(), cv::Point(-1, -1), dilations);

  std::vector<std::vector<cv::Point>> contours;
  // RETR_LIST also returns the outlines of holes, with no link to their spots, so each outline is
  // judged and filled on its own.
  cv::findContours(mask, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
  if (contours.empty()) return 0;

  cv::Mat glare = cv::Mat::zeros(grey.size(), CV_8UC1), spot(grey.size(), CV_8UC1);
  // The scale factor counts twice here, as the stored settings were tuned with it so.
  const double minPixels =
      std::ceil(factor * grey.rows * grey.cols * settings.minimumGlareAreaFraction);
  for (size_t i = 0; i < contours.size(); ++i) {
    if (!isCompact(contours[i], settings)) continue;
    // The canvas is shared by all turns of the loop; without clearing, earlier spots would be
    // counted into this one.
    spot.setTo(0);
    cv::drawContours(spot, contours, static_cast<int>(i), cv::Scalar(255), cv::FILLED, cv::LINE_8);
    const int pixels = cv::countNonZero(spot);
    // For the 125 x 100 picture above, the default minimum is ceil(0.125 * 12500 * 0.01) = 16
    // pixels.
    if (pixels < minPixels) continue;
    const auto perimeter = static_cast<float>(cv::arcLength(contours[i], true));
    // The measure grows with size as well as roundness. A 10 x 10 square has 100 pixels on an
    // outline of 36, about 2.8, and passes the default 2; a 4 x 4 one has 16 on 12, about 1.3, and
    // fails.
    if (!(static_cast<float>(pixels) / perimeter < settings.minAllowedGlareCircularity)) {
      glare |= spot;
    }
  }
  // Counted on the mask of all spots, so that a spot's hole and overlapping spots count once.
  return double(cv::countNonZero(glare)) / (double(grey.rows) * grey.cols);
}

// Walks down from the brightest level, spending a budget of pixels, and stops at the level that
// overdraws it or at the minimum intensity. With 10000 pixels and a fraction of 0.03 the budget is
// 300: 200 pixels at 255 leave 100, 150 at 254 overdraw it, and 254 is returned, so only the 200
// count as glare.
int findGlareIntensity(const cv::Mat& grey, double fraction, int minimumIntensity,
                       cv::Mat& histogram) {
  constexpr int kLevels = 256;
  const int channels[] = {0};
  const int bins[] = {kLevels};
  // The upper limit of a histogram range is exclusive, so 256 is needed for level 255 to be
  // counted.
  const float range[] = {0, kLevels};
  const float* ranges[] = {range};
  cv::calcHist(&grey, 1, channels, cv::Mat(), histogram, 1, bins, ranges, true, false);
  int budget = static_cast<int>(grey.cols * grey.rows * fraction);
  // A result of 255 marks nothing, as no 8-bit pixel is brighter. The histogram has been filled
  // even so.
  if (budget < 0 || minimumIntensity > 255) return 255;
  int level = 255;
  for (;; --level) {
    budget -= static_cast<int>(histogram.at<float>(level));
    // The test for level 0 keeps the index from running below the histogram when the minimum
    // intensity is negative.
    if (budget < 0 || level <= minimumIntensity || level == 0) break;
  }
  // Saturated glare alone may be more than the budget; it is glare all the same.
  if (level == 255 && budget < 0 && minimumIntensity < 255) return 254;
  return level;
}

}  // namespace helper
}  // namespace tavex::vel::xqpx::detail
