// Line segments at two angle tolerances and orientation edge maps from 3x3 gradient histograms.
#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>

#include <opencv2/imgproc.hpp>

#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/color_line_segmentation.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/line_segmentation.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

constexpr int kOrientationBins = 4;
// The test in computeHog accepts x from 4 to cols - 4 inclusive, and y likewise. That leaves 4
// pixels out at the left and top but 3 at the right and bottom.
constexpr int kHogBorder = 4;  // pixels this close to the edge get no histogram
constexpr uchar kEdge = 255;

// The orientation bin and magnitude of one gradient pair: quarter turns centred on 0, 90, 180 and
// 270 degrees, an angle halfway between two going to the higher.
std::pair<int, double> orientation(int d1, int d2) {
  // d1 acts as the sine and d2 as the cosine, so a pure d2 gradient falls in bin 0 or 2 and a pure
  // d1 gradient in bin 1 or 3.
  const double magnitude = std::sqrt(static_cast<double>(d1 * d1 + d2 * d2));
  double angle = std::atan2(static_cast<double>(d1), static_cast<double>(d2));
  if (angle < 0) angle += 2 * std::numbers::pi;
  // Adding 0.5 centres each bin on its quarter turn, and the modulo wraps the top back to 0. For
  // example, 350 degrees gives 3.89 + 0.5 = 4.39, cut to 4, then bin 0.
  const int bin =
      static_cast<int>(angle / (2 * std::numbers::pi) * kOrientationBins + 0.5) % kOrientationBins;
  return {bin, magnitude};
}

void sortByLength(std::vector<cv::Vec4f>& segments) {
  // The longest segment comes first. std::sort is not stable, so segments of equal length may end
  // up in either order.
  std::sort(segments.begin(), segments.end(), [](const cv::Vec4f& a, const cv::Vec4f& b) {
    return ColorLineSegmentaton::segmentLength(a) > ColorLineSegmentaton::segmentLength(b);
  });
}

}  // namespace

double ColorLineSegmentaton::segmentLength(const cv::Vec4f& segment) {
  const double dx = segment[2] - segment[0];
  const double dy = segment[3] - segment[1];
  return std::sqrt(dx * dx + dy * dy);
}

void ColorLineSegmentaton::detectColorLineSegments(const cv::Mat& image, SegmentLists& lists,
                                                   int numLineImage, bool meanBased,
                                                   double thresholdFraction) {
  // lists[0] is written unconditionally, so at least one list must exist. Lists past the second
  // are not searched, though sorting still covers them.
  CV_Assert(numLineImage > 0);
  lists.resize(numLineImage);
  LineSegmentation segmentation;
  ProcessInfo info;
  // This has to run before the searches, because it fills the info that both of them read.
  segmentation.process(image, info, meanBased, thresholdFraction, 3, 3);
  segmentation.searchLineSegments(image, info, lists[0], -1.0, LINEANGLE0);
  if (numLineImage >= 2) segmentation.searchLineSegments(image, info, lists[1], -1.0, LINEANGLE1);
  sortLineSegments(lists, numLineImage);
}

std::vector<cv::Vec4f> ColorLineSegmentaton::detectLineSegments(const cv::Mat& image,
                                                                const ProcessInfo& info,
                                                                double angleTolerance) {
  // Each call builds its own detector, so the two tasks of parallelDetectColorLineSegments share
  // none.
  LineSegmentation segmentation;
  std::vector<cv::Vec4f> segments;
  segmentation.searchLineSegments(image, info, segments, -1.0, angleTolerance);
  return segments;
}

void ColorLineSegmentaton::parallelDetectColorLineSegments(const cv::Mat& image,
                                                           SegmentLists& lists, int numLineImage,
                                                           bool meanBased,
                                                           double thresholdFraction) {
  // Both lists[0] and lists[1] are written below, so unlike the sequential variant this one needs
  // at least two lists.
  CV_Assert(numLineImage > 1);
  lists.resize(numLineImage);
  LineSegmentation segmentation;
  ProcessInfo info;
  segmentation.process(image, info, meanBased, thresholdFraction, 3, 3);
  // Each task reads its own copy of the field; the direction pixels are shared read-only.
  const auto search = [image, info](double tolerance) {
    return detectLineSegments(image, info, tolerance);
  };
  // With no launch policy given, the library may run a task on a new thread or defer it until
  // get() is called. The result must therefore not depend on real concurrency.
  auto narrow = std::async(search, LINEANGLE0);
  auto wide = std::async(search, LINEANGLE1);
  // get() waits for the task and rethrows anything it threw. Sorting starts only once both lists
  // are in place.
  lists[0] = narrow.get();
  lists[1] = wide.get();
  sortLineSegments(lists, 2);
}

void ColorLineSegmentaton::sortLineSegments(SegmentLists& lists, int count) {
  for (int i = 0; i < count && i < static_cast<int>(lists.size()); ++i) sortByLength(lists[i]);
}

void ColorLineSegmentaton::createLookUpTable(int range, GradientTable& table) {
  // Differences from -range to range are stored at index difference + range. With d1 = 3 and d2 =
  // 4 the entry [range + 3][range + 4] holds bin 0 and magnitude 5. The centre entry keeps {0,
  // 0.0}, as a zero gradient has no direction.
  const int size = 2 * range + 1;
  table.assign(size, std::vector<std::pair<int, double>>(size, {0, 0.0}));
  for (int d1 = -range; d1 <= range; ++d1) {
    for (int d2 = -range; d2 <= range; ++d2) {
      if (d1 != 0 || d2 != 0) table[d1 + range][d2 + range] = orientation(d1, d2);
    }
  }
}

const ColorLineSegmentaton::GradientTable& ColorLineSegmentaton::hogTable() {
  // The static local is built on the first call, and the language makes that initialisation
  // thread-safe. Later calls only read it.
  static const GradientTable table = [] {
    GradientTable built;
    createLookUpTable(HOGTABLESIZE, built);
    return built;
  }();
  return table;
}

bool ColorLineSegmentaton::computeHog(int range, const cv::Mat& grey, int x, int y,
                                      const GradientTable& table, Histogram& histogram) {
  // On this early return the histogram is left as the caller passed it, so computeHogEdges sees
  // the zeros it has just assigned.
  if (x < kHogBorder || y < kHogBorder || x > grey.cols - kHogBorder ||
      y > grey.rows - kHogBorder) {
    return false;
  }
  // The bin number travels with its sum so that it survives the sorting by magnitude in
  // computeHogEdges. The sums are added to and not reset here, so the caller must clear them
  // first.
  for (int bin = 0; bin < static_cast<int>(histogram.size()); ++bin) histogram[bin].first = bin;
  for (int row = y - HOGSIZE; row <= y + HOGSIZE; ++row) {
    const uchar* above = grey.ptr<uchar>(row - 1);
    const uchar* here = grey.ptr<uchar>(row);
    const uchar* below = grey.ptr<uchar>(row + 1);
    for (int column = x - HOGSIZE; column <= x + HOGSIZE; ++column) {
      const int d1 = here[column - 1] - here[column + 1];
      const int d2 = below[column] - above[column];
      if (d1 == 0 && d2 == 0) continue;
      // Pairs outside the table are computed directly with the same function that filled it. The
      // range must be the one the table was built with, or the offsets point at wrong entries.
      const auto [bin, magnitude] = (std::abs(d1) > range || std::abs(d2) > range)
                                        ? orientation(d1, d2)
                                        : table[d1 + range][d2 + range];
      histogram[bin].second += magnitude;
    }
  }
  return true;
}

bool ColorLineSegmentaton::computeHogEdges(const cv::Mat& grey, std::vector<cv::Mat>& maps,
                                           bool merge) {
  const GradientTable& table = hogTable();
  std::vector<cv::Mat> masks(kOrientationBins);
  for (cv::Mat& mask : masks) mask = cv::Mat::zeros(grey.size(), CV_8UC1);
  cv::Mat strength = cv::Mat::zeros(grey.size(), CV_64FC1);
  double total = 0;
  double counted = 0;
  Histogram histogram(kOrientationBins);
  // Ties go to the lower bin, which makes the order, and so the result, deterministic.
  const auto before = [](const std::pair<int, double>& a, const std::pair<int, double>& b) {
    return a.second > b.second || (a.second == b.second && a.first < b.first);
  };
  for (int y = 0; y < grey.rows; ++y) {
    double* strengths = strength.ptr<double>(y);
    for (int x = 0; x < grey.cols; ++x) {
      // The reset clears the previous pixel's sums and also undoes the reordering left by its
      // sort.
      histogram.assign(kOrientationBins, {0, 0.0});
      computeHog(HOGTABLESIZE, grey, x, y, table, histogram);
      std::sort(histogram.begin(), histogram.end(), before);
      // A pixel counts as an edge of one orientation when that clearly dominates.
      if (histogram[0].second > HOGTHRESHOLD0 * histogram[1].second) {
        masks[histogram[0].first].at<uchar>(y, x) = kEdge;
        strengths[x] = histogram[0].second;
        total += histogram[0].second;
        counted += 1;
      }
    }
  }
  // The mean covers edge pixels only. Strengths 10, 20 and 60 give 30, so only the last survives.
  // With no edge pixel the result is NaN, the comparison below is false everywhere and the masks
  // stay empty.
  const double mean = total / counted;
  for (int y = 0; y < grey.rows; ++y) {
    const double* strengths = strength.ptr<double>(y);
    for (int x = 0; x < grey.cols; ++x) {
      if (strengths[x] < mean) {
        for (cv::Mat& mask : masks) mask.at<uchar>(y, x) = 0;
      }
    }
  }
  if (merge) {
    // The union is gathered in masks[0], so a merged result is a single map instead of one per
    // orientation.
    for (int bin = 1; bin < kOrientationBins; ++bin) cv::bitwise_or(masks[0], masks[bin], masks[0]);
    maps = {masks[0]};
  } else {
    maps = std::move(masks);
  }
  return true;
}

void ColorLineSegmentaton::detectEdges(const cv::Mat& image, std::vector<cv::Mat>& maps,
                                       bool perChannel, bool merge) {
  if (!perChannel) {
    cv::Mat grey;
    if (image.channels() == 4) {
      cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
    } else if (image.channels() == 3) {
      cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    } else if (image.channels() == 1) {
      grey = image.clone();
    }
    computeHogEdges(grey, maps, merge);
    return;
  }
  std::vector<cv::Mat> channels;
  cv::split(image, channels);
  // Each channel gets its own mean strength threshold, so a weak channel's edges are not measured
  // against a strong one's.
  computeHogEdges(channels[0], maps, merge);
  if (channels.size() < 3) return;
  // The alpha channel of a four-channel image takes no part.
  for (int c = 1; c < 3; ++c) {
    std::vector<cv::Mat> channelMaps;
    computeHogEdges(channels[c], channelMaps, merge);
    // Both vectors come from calls with the same merge flag, so they have equal length and map k
    // means the same orientation in each.
    for (size_t k = 0; k < maps.size(); ++k) cv::bitwise_or(maps[k], channelMaps[k], maps[k]);
  }
}

}  // namespace tavex::vel::xqpx::detection::detail
