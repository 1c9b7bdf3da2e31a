// The frame-edge detector's search: one edge per box, planes walked in order until it is found,
// on the caller's thread or on two or four workers, then the corners where the edges cross.

#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <span>

#include <opencv2/imgproc.hpp>

#include "vel/xqpx/Helpers/thread_pool.h"
#include "vel/xqpx/detection/FARDetector/edge_map.h"
#include "vel/xqpx/detection/FARDetector/far_detector_detail.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

constexpr int kSobelApertureSize = 7;
// Two edges whose normals are closer than this do not give a corner.
constexpr float kLeastDeterminant = 1e-10f;

// Equals sin(b.theta - a.theta): 1 for a horizontal edge at π/2 followed by a vertical one at π, 0
// for parallel edges, and negative when the two are swapped.
float determinant(const far::Edge& a, const far::Edge& b) {
  return std::cos(a.theta) * std::sin(b.theta) - std::sin(a.theta) * std::cos(b.theta);
}

// Cramer's rule on the two line equations. With a at θ = π/2, ρ = 50 and b at θ = π, ρ = -30, det
// is 1 and the point is (30, 50).
cv::Point2f crossing(const far::Edge& a, const far::Edge& b, float det) {
  return {(a.rho * std::sin(b.theta) - b.rho * std::sin(a.theta)) / det,
          (b.rho * std::cos(a.theta) - a.rho * std::cos(b.theta)) / det};
}

// The sides each worker searches, by the number of workers.
constexpr far::Side kAllSides[] = {far::kTop, far::kBottom, far::kLeft, far::kRight};
constexpr far::Side kTopLeft[] = {far::kTop, far::kLeft};
constexpr far::Side kBottomRight[] = {far::kBottom, far::kRight};
using SideSpan = std::span<const far::Side>;
const SideSpan kOneWorker[] = {kAllSides};
const SideSpan kTwoWorkers[] = {kTopLeft, kBottomRight};
const SideSpan kFourWorkers[] = {
    SideSpan(kAllSides).subspan(0, 1), SideSpan(kAllSides).subspan(1, 1),
    SideSpan(kAllSides).subspan(2, 1), SideSpan(kAllSides).subspan(3, 1)};

}  // namespace

// Four or more threads give four workers, two or three give two, and anything lower, negatives
// included, searches on the caller's thread. set.edges is assigned only after every search has
// succeeded, so an exception leaves it as it was.
void FARDetectorDetail::findEdges(far::EdgeDetectionBoxes& set) const {
  const int threads = config.ConcurrentThreadsCount;
  const std::span<const SideSpan> plan = threads >= 4   ? std::span<const SideSpan>(kFourWorkers)
                                         : threads >= 2 ? std::span<const SideSpan>(kTwoWorkers)
                                                        : std::span<const SideSpan>(kOneWorker);
  // Each worker writes only its own sides of the shared edges.
  far::Edges edges;
  if (plan.size() == 1) {
    searchSides(set, plan[0], edges);
    set.edges = edges;
    return;
  }
  // The workers are kept from call to call; each call waits for all of its searches.
  if (!workers || workers->size() != static_cast<int>(plan.size())) {
    workers = std::make_unique<xqpx::detail::ThreadPool>(static_cast<int>(plan.size()));
  }
  // One slot per worker, so they are written without the lock and read only after the wait.
  std::vector<std::exception_ptr> failures(plan.size());
  std::mutex mutex;
  std::condition_variable finished;
  size_t pending = plan.size();
  for (size_t i = 0; i < plan.size(); ++i) {
    // The task refers to locals of this call, which the wait below keeps alive; i is copied
    // because the loop moves on.
    workers->push([&, i](int) {
      try {
        searchSides(set, plan[i], edges);
      } catch (...) {
        failures[i] = std::current_exception();
      }
      const std::lock_guard lock(mutex);
      // Notifying under the lock keeps the caller from returning, and so destroying the condition
      // variable, while it is still in use here.
      if (--pending == 0) finished.notify_one();
    });
  }
  {
    std::unique_lock lock(mutex);
    // The predicate also covers workers that finish before the wait begins, and spurious wake-ups.
    finished.wait(lock, [&] { return pending == 0; });
  }
  // Of several failures the first in plan order is thrown and the others are dropped.
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  set.edges = edges;
}

void FARDetectorDetail::searchSides(const far::EdgeDetectionBoxes& set,
                                    std::span<const far::Side> sides, far::Edges& edges) const {
  // Later planes serve only the sides still missing: if Y gives the top edge but not the left, Cr
  // is searched for the left alone. A side that no plane settles stays not found.
  for (int plane = 0; plane < set.samples.channelCount; ++plane) {
    bool allFound = true;
    for (far::Side side : sides) {
      if (edges[side].found) continue;
      // Copies only the matrix header, as findBestEdge() takes a non-const reference; the pixels
      // stay shared.
      cv::Mat samples = set.samples.planes[side][plane];
      edges[side] = findBestEdge(samples, set.boxes[side], far::orientationOf(side));
      allFound = allFound && edges[side].found;
    }
    if (allFound) return;
  }
}

far::Edge FARDetectorDetail::findBestEdge(cv::Mat& plane, cv::Rect box,
                                          far::Edge::Orientation orientation) const {
  // A box without pixels counts as not found; cv::Sobel would throw on an empty plane.
  if (plane.empty()) return far::Edge();
  cv::Mat dx, dy;
  cv::Sobel(plane, dx, CV_16S, 1, 0, kSobelApertureSize, 1, 0, cv::BORDER_REFLECT_101);
  cv::Sobel(plane, dy, CV_16S, 0, 1, kSobelApertureSize, 1, 0, cv::BORDER_REFLECT_101);
  cv::Mat edgeMap = far::adaptiveCanny(plane, dx, dy);
  far::Edge edge = far::hough(edgeMap, dx, dy, orientation, config.AngleDeviation);
  // The transform measures rho from the box's corner; crossing edges of different boxes needs one
  // common origin, the working image's.
  if (edge.found) shiftEdgeOrigin(edge, box.tl());
  return edge;
}

// Moves only rho, since a shift does not turn the line. For origin (30, 40) and θ = π/2 the
// distance is 50 and the cosine 0.8, which adds 40, the box's y. The arctangent fits because
// clipRect() keeps box corners at 0 or above.
void FARDetectorDetail::shiftEdgeOrigin(far::Edge& edge, cv::Point origin) {
  // The origin in polar form: the same as adding x0·cos θ + y0·sin θ.
  const float angle = origin.x == 0 ? static_cast<float>(CV_PI / 2)
                                    : std::atan(static_cast<float>(origin.y) / origin.x);
  const float distance = std::sqrt(static_cast<float>(origin.x * origin.x + origin.y * origin.y));
  edge.rho += distance * std::cos(angle - edge.theta);
}

// The horizontal edge must come first: the determinant is tested with its sign, so swapped
// arguments give about -1 and count as no crossing. On false the point is left untouched.
bool FARDetectorDetail::findEdgesIntersection(const far::Edge& a, const far::Edge& b,
                                              cv::Point2f& point) {
  const float det = determinant(a, b);
  if (det < kLeastDeterminant) return false;
  point = crossing(a, b, det);
  return true;
}

// Does not look at the found flags, so they must be checked first: an edge not found still has θ =
// 0 and may cross another. The corners are in the coordinates of set.edges.
std::vector<cv::Point2f> FARDetectorDetail::findCorners(const far::EdgeDetectionBoxes& set) {
  const far::Edges& edges = set.edges;
  cv::Point2f topLeft, bottomLeft, topRight, bottomRight;
  if (!findEdgesIntersection(edges.top, edges.left, topLeft) ||
      !findEdgesIntersection(edges.bottom, edges.left, bottomLeft) ||
      !findEdgesIntersection(edges.top, edges.right, topRight) ||
      !findEdgesIntersection(edges.bottom, edges.right, bottomRight)) {
    return {};
  }
  // Clockwise round the frame, so that neighbours in the list share an edge.
  return {topLeft, topRight, bottomRight, bottomLeft};
}

}  // namespace tavex::vel::xqpx::detection::detail
