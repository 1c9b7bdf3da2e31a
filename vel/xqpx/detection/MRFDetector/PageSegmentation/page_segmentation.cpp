/*
 * Finds the four corners of a page in an image, with a confidence per edge, and can cut the page
 * out. Mode 0 makes two single-resolution passes and chooses between them, while mode 1 tries
 * three resolutions and takes the largest quadrilateral. Both fall back on a Hough search over the
 * line segments already detected, which therefore depends on the line groups, working size and
 * scale left by the preceding detection. Corners are relative to an inner view of the image until
 * the margin is added back, just before the output image is made. A separate route searches lines
 * in orientation edge maps instead.
 */
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/page_segmentation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <opencv2/imgproc.hpp>

#include "vel/xqpx/core/error.h"
#include "vel/xqpx/core/geometry.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/color_line_segmentation.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/line_segmentation.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/quad/search_quadrilateral.h"
#include "vel/xqpx/detection/quadrilateral_geometry.h"

namespace tavex::vel::xqpx::detection {
namespace detail {
namespace {

constexpr int kCorners = 4;
constexpr int kResolutions = 3;
constexpr uchar kDrawn = 255;

using Corners = std::vector<cv::Point2f>;

// A positive margin takes corners from the inner view to the full image, and a negative one takes
// them back. Applying it twice would displace the page.
void shift(Corners& corners, float margin) {
  for (cv::Point2f& corner : corners) corner += cv::Point2f(margin, margin);
}

// Whether two results name the same page's corners and edge directions.
bool sameShape(const Corners& a, const Corners& b, double cornerTolerance) {
  // Both arguments are indexed up to the fourth corner, so each must hold at least four points.
  int closeCorners = 0;
  for (int i = 0; i < kCorners; ++i) {
    if (cv::norm(a[i] - b[i]) < cornerTolerance) ++closeCorners;
  }
  if (closeCorners < 2) return false;
  const double least = std::cos(PageSegmentationDetail::kEdgeAngleTolerance *
                                PageSegmentationDetail::kDegreesToRadians);
  // Opposite edges are listed running the same way: 0 to 1 with 3 to 2, and 1 to 2 with 0 to 3.
  // Corner i must therefore mean the same corner in both results.
  const int edges[][2] = {{0, 1}, {1, 2}, {0, 3}, {3, 2}};
  for (const auto& [from, to] : edges) {
    const cv::Point2f ea = a[to] - a[from];
    const cv::Point2f eb = b[to] - b[from];
    const cv::Point2f ua = ea / static_cast<float>(cv::norm(ea));
    const cv::Point2f ub = eb / static_cast<float>(cv::norm(eb));
    // The negated form also rejects NaN. An edge whose two corners coincide has length 0, its unit
    // vector becomes NaN, and the shapes count as different.
    if (!(ua.dot(ub) > least)) return false;
  }
  return true;
}

// On a scan, the segments near the others' middle and not too short for their spread.
std::vector<cv::Vec4f> centralSegments(const std::vector<cv::Vec4f>& segments) {
  // Returning early keeps the divisions by the segment count below away from zero.
  if (segments.empty()) return segments;
  std::vector<cv::Point2f> middles;
  cv::Point2f mean(0, 0);
  for (const cv::Vec4f& s : segments) {
    middles.emplace_back((s[0] + s[2]) * 0.5f, (s[1] + s[3]) * 0.5f);
    mean += middles.back();
  }
  mean /= static_cast<float>(segments.size());
  std::vector<float> distances;
  float meanDistance = 0;
  for (const cv::Point2f& middle : middles) {
    distances.push_back(static_cast<float>(cv::norm(middle - mean)));
    meanDistance += distances.back();
  }
  meanDistance /= static_cast<float>(distances.size());
  float variance = 0;
  for (const float d : distances) variance += (d - meanDistance) * (d - meanDistance);
  const float deviation = std::sqrt(variance / static_cast<float>(distances.size()));
  std::vector<cv::Vec4f> kept;
  for (size_t i = 0; i < segments.size(); ++i) {
    // The distance itself is compared with the deviation, not its excess over the mean distance.
    // Distances 10, 10 and 40 have mean 20 and deviation about 14.1. When all distances are equal,
    // as with a single segment, the deviation is 0 and the strict comparison keeps nothing.
    if (distances[i] < PageSegmentationDetail::kDeviationFactor * deviation &&
        ColorLineSegmentaton::segmentLength(segments[i]) >
            PageSegmentationDetail::kLengthFactor * meanDistance) {
      kept.push_back(segments[i]);
    }
  }
  return kept;
}

// The corners of the smallest rotated rectangle around the segments' ends; all at the origin
// when there are none.
Corners rectangleAround(const std::vector<cv::Vec4f>& segments) {
  std::vector<cv::Point2f> points;
  for (const cv::Vec4f& s : segments) {
    points.emplace_back(s[0], s[1]);
    points.emplace_back(s[2], s[3]);
  }
  cv::Point2f vertices[kCorners] = {};
  if (!points.empty()) cv::minAreaRect(points).points(vertices);
  return Corners(vertices, vertices + kCorners);
}

}  // namespace

void PageSegmentationDetail::configure(const configuration::Configuration& configuration,
                                       const std::wstring& prefix) {
  m_configuration.configure(configuration, prefix);
}

void PageSegmentationDetail::process(const cv::Mat& image) {
  // An empty image leaves the corners, confidences and processed image of the previous call in
  // place.
  if (image.rows == 0 || image.cols == 0) return;
  const PageSegmentationConfigurationDetail& configuration = settings();
  int margin = 0;
  const cv::Mat view = innerView(image, margin);

  if (configuration.mode == 0) {
    const auto pass = [this, &view](bool lineFlag) {
      // A quadrilateral that is too narrow is treated like a failed detection. The Hough result
      // then replaces it only if its area is larger than that of the current corners.
      if (!processSingleRes(view, lineFlag) || AspectRatio(corners) < kMinimumSideRatio) {
        processWithHough(view, Area(corners));
      }
      // The pair holds copies, because the second pass overwrites the same members.
      return std::pair(corners, edgeConfidences);
    };
    const auto [a, aConfidences] = pass(true);
    const auto [b, bConfidences] = pass(false);
    chooseBetweenPasses(view.size(), a, aConfidences, b, bConfidences, image.size());
    shift(corners, static_cast<float>(margin));
  } else if (configuration.mode == 1) {
    // With an area of 0 to beat, a Hough quadrilateral of positive area replaces whatever
    // processMultiRes left in the corners.
    if (!processMultiRes(view)) processWithHough(view, 0);
    shift(corners, static_cast<float>(margin));
  } else {
    return;
  }
  keepPage(image, view, margin);
}

cv::Mat PageSegmentationDetail::innerView(const cv::Mat& image, int& margin) const {
  // Only scans lose a margin, a fraction of the shorter side cut down to whole pixels. Other
  // images are viewed whole.
  margin = settings().scannerImage
               ? static_cast<int>(static_cast<float>(std::min(image.cols, image.rows)) *
                                  kScannerInnerMargin)
               : 0;
  // The min and max keep the rectangle's ends in order even if the margin exceeds half a side.
  // Normally a margin of 5 on 100 columns gives columns 5 to 94, a width of 90. The result shares
  // its pixels with the input.
  const int x0 = std::min(margin, image.cols - margin);
  const int y0 = std::min(margin, image.rows - margin);
  const int x1 = std::max(margin, image.cols - margin);
  const int y1 = std::max(margin, image.rows - margin);
  return image(cv::Rect(x0, y0, x1 - x0, y1 - y0));
}

void PageSegmentationDetail::keepPage(const cv::Mat& image, const cv::Mat& view, int margin) {
  if (settings().cropImage && !corners.empty()) {
    // The corners already refer to the full image while the cut is made from the view, so a
    // shifted copy is used and the member stays unchanged.
    Corners inView = corners;
    shift(inView, -static_cast<float>(margin));
    if (crop(view, inView)) return;
  }
  // Reached when cropping is off, there are no corners or the cut has no pixels. The clone gives
  // the output its own pixels, independent of the caller's image.
  m_processedImage = image.clone();
}

void PageSegmentationDetail::processHOG(const cv::Mat& image) { edgeMapPass(image, false); }

void PageSegmentationDetail::processHOGS(const cv::Mat& image) { edgeMapPass(image, true); }

void PageSegmentationDetail::edgeMapPass(const cv::Mat& image, bool merged) {
  // Both public entry points share this body, so the name is passed on for errors to report the
  // one that was called.
  const char* function = merged ? "processHOGS" : "processHOG";
  const PageSegmentationConfigurationDetail& configuration = settings();
  int margin = 0;
  const cv::Mat view = innerView(image, margin);
  if (configuration.mode == 1 && !merged) {
    if (!processMultiRes(view)) processWithHough(view, 0);
    shift(corners, static_cast<float>(margin));
  } else if (configuration.mode == 0) {
    if (view.empty()) {
      core::error(core::kErrorAssertion, "!srcImage.empty()", function, __FILE__, __LINE__);
    }
    if (view.channels() == 2) {
      core::error(core::kErrorImageType, "Image must be color rgba.", function, __FILE__, __LINE__);
    }
    cv::Mat copy = view;
    // The copy first shares the view's pixels. The three-channel output does not fit that buffer,
    // so cvtColor allocates a new one and the caller's image is not written.
    if (view.channels() == 1) cv::cvtColor(view, copy, cv::COLOR_GRAY2BGR);
    const cv::Mat working = workingImage(copy);
    std::vector<NormFormLine> lines = edgeMapLines(working, merged);
    SearchQuadrilateral search(working.cols, working.rows, configuration);
    const Quadrilateral quadrilateral =
        search.searchA(lines, 0, false, configuration.scannerImage, false, true);
    edgeConfidences = quadrilateral.edgeRatios;
    if (search.found() && quadrilateral.corners.size() == kCorners) {
      corners.resize(kCorners);
      for (int i = 0; i < kCorners; ++i) {
        // Dividing by the working scale returns to view coordinates: at scale 0.5 a corner at
        // (100, 50) becomes (200, 100).
        corners[i] = quadrilateral.corners[i] / static_cast<float>(workingScale);
      }
    } else {
      // When nothing is found the result is a 5 by 5 placeholder square, so callers still get four
      // corners. The resize keeps any confidences the search returned and pads missing ones with
      // 0.
      corners = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
      edgeConfidences.resize(kCorners, 0.0f);
    }
    shift(corners, static_cast<float>(margin));
  }
  keepPage(image, view, margin);
}

std::vector<NormFormLine> PageSegmentationDetail::edgeMapLines(const cv::Mat& working,
                                                               bool merged) {
  constexpr float kStripHalfWidth = 1.5f;
  constexpr int kUnusedSteps = 100;
  std::vector<cv::Mat> maps;
  std::vector<NormFormLine> lines;
  ColorLineSegmentaton::detectEdges(working, maps, true, merged);
  if (merged) {
    constexpr int kMergedLines = 200;
    ColorLineSegmentaton::clusterHoughLineSements(maps[0], lines, kStripHalfWidth, kUnusedSteps,
                                                  true, kMergedLines, true);
    return lines;
  }
  // Across and along maps, each split in two halves: top, left, bottom, right.
  constexpr int kSideLines = 40;
  // Bins 0 and 2 hold mainly vertical gradients, which belong to lines running across the page.
  // Bins 1 and 3 hold the horizontal gradients of lines running up and down.
  cv::Mat across = maps[0] | maps[2];
  cv::Mat along = maps[1] | maps[3];
  const int halfHeight = working.rows / 2;
  const int halfWidth = working.cols / 2;
  // The halves are full-sized masks with the other half black, so lines found in them need no
  // offset to be in working image coordinates.
  cv::Mat top = cv::Mat::zeros(working.size(), CV_8UC1);
  cv::Mat bottom = top.clone();
  cv::Mat left = top.clone();
  cv::Mat right = top.clone();
  // The middle row goes to the top half: with 100 rows the top takes 0 to 50 and the bottom 51 to
  // 99. The columns are divided the same way, so no edge pixel is used by both halves.
  across.rowRange(0, halfHeight + 1).copyTo(top.rowRange(0, halfHeight + 1));
  across.rowRange(halfHeight + 1, working.rows)
      .copyTo(bottom.rowRange(halfHeight + 1, working.rows));
  along.colRange(0, halfWidth + 1).copyTo(left.colRange(0, halfWidth + 1));
  along.colRange(halfWidth + 1, working.cols).copyTo(right.colRange(halfWidth + 1, working.cols));
  for (const cv::Mat* side : {&top, &left, &bottom, &right}) {
    std::vector<NormFormLine> sideLines;
    ColorLineSegmentaton::clusterHoughLineSements(*side, sideLines, kStripHalfWidth, kUnusedSteps,
                                                  true, kSideLines, false);
    lines.insert(lines.end(), sideLines.begin(), sideLines.end());
  }
  return lines;
}

void PageSegmentationDetail::chooseBetweenPasses(const cv::Size& view, const Corners& a,
                                                 const std::vector<float>& aConfidences,
                                                 const Corners& b,
                                                 const std::vector<float>& bConfidences,
                                                 const cv::Size& input) {
  // The tolerance grows with the geometric mean of the sides, so it does not depend on resolution.
  // A view of 400 by 900 gives 600 times the factor.
  const double cornerTolerance =
      kCornerToleranceFactor * std::sqrt(static_cast<double>(view.width) * view.height);
  // The second result wins here only if it is strictly larger and agrees in shape. Outside scans
  // the first is kept in every other case.
  bool takeB = Area(b) > Area(a) && sameShape(a, b, cornerTolerance);
  if (!takeB && settings().scannerImage) {
    if (a.size() == kCorners && b.size() == kCorners) {
      // On a scan the first result must keep clear of the border.
      float nearest = std::numeric_limits<float>::max();
      for (const cv::Point2f& corner : a) {
        // A corner beyond the border gives a negative distance, which makes the choice fall to the
        // second result.
        nearest = std::min(
            {nearest, corner.x, corner.y, input.width - corner.x, input.height - corner.y});
      }
      takeB = !(nearest > kScannerBorderFraction * std::min(input.width, input.height));
    } else {
      takeB = true;
    }
  }
  corners = takeB ? b : a;
  edgeConfidences = takeB ? bConfidences : aConfidences;
}

cv::Mat PageSegmentationDetail::workingImage(const cv::Mat& image) {
  // The area shrinks with the square of the scale, hence the root. A target of 250000 pixels for a
  // 1000 by 1000 image gives 0.5, so 500 by 500.
  float scale = std::sqrt(static_cast<float>(settings().downscaleSizeLow) /
                          static_cast<float>(image.cols) / static_cast<float>(image.rows));
  // Small images are never enlarged.
  if (scale >= 1) scale = 1;
  cv::Mat working;
  cv::resize(image, working, cv::Size(), scale, scale, cv::INTER_LINEAR);
  // These three members outlive the call: processWithHough reads the scale and size, and crop
  // reads cropScale. Another call for a different image replaces them all.
  workingScale = scale;
  cropScale = scale;
  workingSize = working.size();
  return working;
}

bool PageSegmentationDetail::processSingleRes(const cv::Mat& image, bool lineFlag) {
  if (image.empty()) XQPX_ERROR(core::kErrorAssertion, "!srcImage.empty()");
  if (image.channels() == 2) XQPX_ERROR(core::kErrorImageType, "Image must be color rgba.");
  // The input is only read, so only a grey one needs a copy of its own.
  cv::Mat colour = image;
  if (image.channels() == 1) cv::cvtColor(image, colour, cv::COLOR_GRAY2BGR);
  const cv::Mat working = workingImage(colour);
  // The line groups are kept in a member because processWithHough draws the second one when this
  // detection is not good enough.
  return detectTetragon(working, static_cast<float>(workingScale), lineFlag, lineGroups, corners,
                        edgeConfidences);
}

bool PageSegmentationDetail::processWithHough(const cv::Mat& /*image*/, double area) {
  const PageSegmentationConfigurationDetail& configuration = settings();
  // The image argument is not used. The mask takes its size from the last detection, so a
  // detection must have run first, and its segments must be in the same working coordinates.
  cv::Mat mask = cv::Mat::zeros(workingSize, CV_8UC1);
  const std::vector<cv::Vec4f> noSegments;
  // The reference avoids copying the segments and needs a named empty list to bind to when there
  // is no second group.
  const std::vector<cv::Vec4f>& wide = lineGroups.size() > 1 ? lineGroups[1] : noSegments;
  LineSegmentation().drawSegments(mask, wide, true);
  std::vector<float> votes;
  ColorLineSegmentaton::LineGroups groups;
  ColorLineSegmentaton::LineGroups orthogonals;
  ColorLineSegmentaton::fastClusterHoughLineSements(
      mask, votes, groups, orthogonals,
      configuration.mobileImage ? kHoughThresholdCamera : kHoughThresholdOther);
  SearchQuadrilateral search(workingSize.width, workingSize.height, configuration);
  const Quadrilateral quadrilateral =
      search.searchC(groups, orthogonals, mask, true, configuration.scannerImage, false, false);
  bool replaced = false;
  if (search.found()) {
    Corners found(kCorners);
    for (int i = 0; i < kCorners; ++i) {
      found[i] = quadrilateral.corners[i] / static_cast<float>(workingScale);
    }
    // A found quadrilateral that is not larger leaves the existing corners and confidences as they
    // were, and the method returns false.
    if (Area(found) > area) {
      corners = found;
      edgeConfidences = quadrilateral.edgeRatios;
      replaced = true;
    }
  } else {
    // The rectangle around the segments, with no confidence in any edge.
    const Corners around =
        rectangleAround(configuration.scannerImage ? centralSegments(wide) : wide);
    corners.resize(kCorners);
    for (int i = 0; i < kCorners; ++i) corners[i] = around[i] / static_cast<float>(workingScale);
    edgeConfidences.assign(kCorners, 0.0f);
    replaced = true;
  }
  // This also orders corners kept from before, so the order no longer depends on which branch ran.
  if (corners.size() == kCorners) orderPoints(corners);
  return replaced;
}

bool PageSegmentationDetail::processMultiRes(const cv::Mat& image) {
  if (image.empty()) XQPX_ERROR(core::kErrorAssertion, "!srcImage.empty()");
  // Unlike processSingleRes, which converts grey input to colour, this path rejects it.
  if (image.channels() < 3) XQPX_ERROR(core::kErrorImageType, "Image must be color rgba.");
  const PageSegmentationConfigurationDetail& configuration = settings();
  const double pixels = static_cast<double>(image.cols) * image.rows;
  const float low = std::sqrt(static_cast<float>(configuration.downscaleSizeLow) /
                              static_cast<float>(image.cols) / static_cast<float>(image.rows));
  // cropScale keeps the uncapped value while workingScale stops at 1. A small image can thus have
  // its crop enlarged here when a scaled image is asked for, which workingImage does not allow.
  cropScale = low;
  workingScale = std::min(low, 1.0f);
  const double high = std::min(std::sqrt(configuration.downscaleSizeHigh / pixels), 1.0);
  // The middle scale is the plain average of the outer two, so 0.2 and 0.6 give 0.4.
  const double middle = (high + workingScale) / 2;
  cv::Mat images[kResolutions];
  const double scales[kResolutions] = {workingScale, middle, high};
  for (int r = 0; r < kResolutions; ++r) {
    cv::resize(image, images[r], cv::Size(), scales[r], scales[r], cv::INTER_LINEAR);
  }
  // The size must belong to the first image, since the Hough fallback combines it with
  // workingScale and the line groups of that same resolution.
  workingSize = images[0].size();
  m_processedImage = images[0].clone();

  // Slots that are not filled stay at the origin. A resolution without corners thus has area 0 and
  // cannot be chosen, though its points still enter the means in estimateCorners.
  Corners candidates(kResolutions * kCorners, cv::Point2f(0, 0));
  bool anyFound = false;
  for (int r = 0; r < kResolutions; ++r) {
    LineGroups ownGroups;
    Corners found;
    // The compound assignment does not short-circuit, so all three resolutions are tried even
    // after a success. Only the first one's line groups go into the member.
    anyFound |= detectTetragon(images[r], static_cast<float>(scales[r]), true,
                               r == 0 ? lineGroups : ownGroups, found, resolutionConfidences[r]);
    std::copy_n(found.begin(), std::min<size_t>(found.size(), kCorners),
                candidates.begin() + r * kCorners);
  }
  if (!anyFound) return false;
  std::array<float, kCorners> spreads{};
  int index = -1;
  estimateCorners(candidates, spreads, index);
  // The index stays -1 when no candidate has a positive area.
  if (index < 0) return false;
  corners.assign(candidates.begin() + index * kCorners,
                 candidates.begin() + (index + 1) * kCorners);
  // The chosen resolution's edges vouch for its corners.
  edgeConfidences = resolutionConfidences[index];
  // The corners are already stored at this point. A page too small for the limit returns false,
  // and the callers then run the Hough fallback.
  return Area(corners) > kMinimumAreaFraction * image.cols * image.rows;
}

void PageSegmentationDetail::estimateCorners(const std::vector<cv::Point2f>& points,
                                             std::array<float, 4>& spreads, int& index) {
  index = -1;
  // Points are read in groups of four, one per candidate, and a leftover partial group is ignored.
  const size_t count = points.size() / kCorners;
  if (points.size() < kCorners) return;
  double largest = 0;
  cv::Point2f means[kCorners] = {};
  for (size_t i = 0; i < count; ++i) {
    const Corners candidate(points.begin() + i * kCorners, points.begin() + (i + 1) * kCorners);
    const double area = cv::contourArea(candidate);
    // The strict comparison lets the earlier candidate win a tie, which for processMultiRes is the
    // lower resolution.
    if (area > largest) {
      largest = area;
      index = static_cast<int>(i);
    }
    for (int j = 0; j < kCorners; ++j) means[j] += candidate[j] / static_cast<float>(count);
  }
  spreads.fill(0);
  for (size_t i = 0; i < count; ++i) {
    for (int j = 0; j < kCorners; ++j) {
      // A spread is the largest distance of one corner from its mean over the candidates. Corners
      // at x = 0, 3 and 6 on one row have mean 3 and spread 3.
      spreads[j] =
          std::max(spreads[j], static_cast<float>(cv::norm(points[i * kCorners + j] - means[j])));
    }
  }
}

float PageSegmentationDetail::hasUniqueAspect(bool& unique) const {
  return detection::hasUniqueAspect(settings().aspectRatios, unique);
}

bool PageSegmentationDetail::crop(const cv::Mat& image, const Corners& pageCorners) {
  bool unique = false;
  const float ratio = hasUniqueAspect(unique);
  // Without a single configured aspect ratio, -1 is passed in its place.
  const cv::Size size = cropSize(pageCorners, unique ? ratio : -1, LongSideRounding::kAfterRatio);
  // A page of no pixels (four coinciding corners) is not cut out.
  if (size.width < 1 || size.height < 1) return false;
  cv::Mat page = detection::crop(image, pageCorners, size);
  if (settings().returnScaledImage) {
    // The factor comes from the last detection, so the returned page matches the scale set there
    // and not the full input.
    cv::resize(page, page, cv::Size(), cropScale, cropScale, cv::INTER_LINEAR);
  }
  m_processedImage = page.clone();
  return true;
}

}  // namespace detail

PageSegmentation::PageSegmentation()
    : m_detail(std::make_shared<detail::PageSegmentationDetail>()) {}

void PageSegmentation::configure(const configuration::Configuration& configuration,
                                 const std::wstring& prefix) {
  m_detail->configure(configuration, prefix);
}

void PageSegmentation::process(const cv::Mat& image) {
  m_detail->process(image);
  // The results are copied out after each run. For an empty image the detail changes nothing, so
  // these are the previous results again.
  m_corners = m_detail->corners;
  m_confidences = m_detail->edgeConfidences;
}

cv::Mat PageSegmentation::getProcessedImage() const { return m_detail->getProcessedImage(); }

}  // namespace tavex::vel::xqpx::detection
