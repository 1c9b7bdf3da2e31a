/*
 * Fits a weighted mixture of Gaussians to colours and evaluates its density. Training groups the
 * samples by k-means, then feeds each to the component of its group and derives weight, mean,
 * inverse covariance and normaliser from the accumulated sums. A re-estimation skips the grouping:
 * init clears the sums, addSample fills them and updateModel must follow before the new values
 * take effect. Evaluation reads those derived values and looks the exponential up in a shared
 * table, held by pointer, that has to outlive the model.
 */
#include "vel/xqpx/detection/MRFDetector/RandomFields/gaussians.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>
#include <random>

namespace tavex::vel::xqpx::detection::detail {
namespace {

// One entry covers 1 / 39.0625 = 0.0256 of q, so the exponentials reach q = 1024, where exp(-512)
// is already below 1e-222.
constexpr double kDensityStep = 0.0128;
constexpr double kTableScale = 39.0625;  // kDensityStep * kTableScale = 1/2.
constexpr double kCentroidTolerance = 1e-6;
// Above any squared distance between 8-bit colours, at most 3 * 255 * 255 = 195075, so the first
// centroid compared is always taken.
constexpr double kFarthest = 1e30;
constexpr double kColourRegularisation = 5.0;  // Added to each variance, in channel levels squared.
constexpr double kSingularDeterminant = 1e-30;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
const double kGaussNormaliser = 1 / std::sqrt(2 * CV_PI);

// Never seeded, so that a process repeats its sequence of shuffles from its start.
void shuffleOnce(std::vector<size_t>& indices) {
  // Shared by all models of the process; each draw changes the generator's state, hence the lock.
  static std::mt19937 generator;
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  std::shuffle(indices.begin(), indices.end(), generator);
}

// Divides each channel, where OpenCV's own operator multiplies by the reciprocal: a mean of equal
// colours is then that colour exactly, so that equal models tie exactly.
Colour dividedBy(const Colour& sum, double count) {
  return {sum[0] / count, sum[1] / count, sum[2] / count};
}

}  // namespace

void fillDensityTable(DensityTable& table) {
  for (int i = 0; i < kDensityTableSize - 1; ++i) table[i] = std::exp(-kDensityStep * i);
  // The loop stops one short of the end, so this last entry can serve every colour too far away to
  // matter.
  table[kDensityTableSize - 1] = 0;
}

Gaussians::Gaussians(int componentCount, const DensityTable& table) : m_densityTable(&table) {
  // Components start with weight 0, so an untrained model has density 0 everywhere.
  CV_Assert(componentCount >= 1);
  m_components.resize(componentCount);
}

void Gaussians::initTrain(std::span<const Colour> samples, int kmeansIterations, bool randomStart) {
  m_kmeansIterations = kmeansIterations;
  m_assignments.assign(samples.size(), 0);
  // Must precede the addSample loop, which reads the assignments made here. With zero iterations
  // they all stay 0 and the first component gets every sample.
  iterate(samples, randomStart);
  init();
  for (size_t i = 0; i < samples.size(); ++i) {
    addSample(static_cast<int>(m_assignments[i]), samples[i]);
  }
  updateModel();
}

void Gaussians::init() {
  for (Component& component : m_components) {
    component.sum = {};
    component.productSum = {};
    component.count = 0;
  }
  m_totalCount = 0;
}

void Gaussians::updateModel() {
  for (int i = 0; i < componentCount(); ++i) {
    Component& c = m_components[i];
    // Mean and covariance keep their old values, which evaluation does not read at weight 0. Past
    // this test the total count is positive, so the division is defined.
    if (c.count <= 0) {
      c.weight = 0;
      continue;
    }
    c.weight = static_cast<double>(c.count) / m_totalCount;
    c.mean = dividedBy(c.sum, c.count);
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) {
        // Mean of the products less the product of the means: channel values 10 and 14 give 296 /
        // 2 - 12 * 12 = 4.
        c.covariance[3 * r + k] = c.productSum[3 * r + k] / c.count - c.mean[r] * c.mean[k];
      }
      // Indices 0, 4 and 8 are the diagonal. Samples of one single colour have zero covariance;
      // adding 5 makes the determinant 125, so the matrix can still be inverted.
      c.covariance[4 * r] += kColourRegularisation;
    }
    calcInverseCovAndDeterm(i);
  }
}

void Gaussians::calcInverseCovAndDeterm(int component) {
  Component& c = m_components[component];
  const Matrix& m = c.covariance;
  const double cofactor0 = m[4] * m[8] - m[5] * m[7];
  const double cofactor1 = m[5] * m[6] - m[3] * m[8];
  const double cofactor2 = m[3] * m[7] - m[4] * m[6];
  const double dtrm = m[0] * cofactor0 + m[1] * cofactor1 + m[2] * cofactor2;
  // Stored before the early return, since evaluation tests it to refuse a component whose inverse
  // is out of date.
  c.determinant = dtrm;
  // A stale inverse is kept; evaluating the component then fails.
  if (std::abs(dtrm) < kSingularDeterminant) return;
  CV_Assert(dtrm > std::numeric_limits<double>::epsilon());
  c.sqrtDeterminant = std::sqrt(dtrm);
  c.normaliser = kGaussNormaliser / c.sqrtDeterminant;
  // The transposed cofactors over the determinant: a diagonal of 9, 9, 9 has determinant 729 and
  // gives 81 / 729 = 1/9 on the diagonal.
  c.inverseCovariance = {
      cofactor0 / dtrm, (m[2] * m[7] - m[1] * m[8]) / dtrm, (m[1] * m[5] - m[2] * m[4]) / dtrm,
      cofactor1 / dtrm, (m[0] * m[8] - m[2] * m[6]) / dtrm, (m[2] * m[3] - m[0] * m[5]) / dtrm,
      cofactor2 / dtrm, (m[1] * m[6] - m[0] * m[7]) / dtrm, (m[0] * m[4] - m[1] * m[3]) / dtrm};
}

double Gaussians::operator()(int component, const Colour& colour) const {
  const Component& c = m_components[component];
  if (c.weight <= 0) return 0;
  if (!(c.determinant > kEpsilon)) {
    cv::error(cv::Error::StsAssert, "covDeterms[ci] > std::numeric_limits<double>::epsilon()",
              "operator()", __FILE__, __LINE__);
  }
  const Matrix& inverse = c.inverseCovariance;
  const double d0 = colour[0] - c.mean[0];
  const double d1 = colour[1] - c.mean[1];
  const double d2 = colour[2] - c.mean[2];
  // The squared distance from the mean, measured in the component's own spread. q = 2 gives index
  // 78.125, so entry 78, exp(-0.9984) = 0.3685, is read for exp(-1) = 0.3679.
  const double q = d0 * (inverse[0] * d0 + inverse[1] * d1 + inverse[2] * d2) +
                   d1 * (inverse[3] * d0 + inverse[4] * d1 + inverse[5] * d2) +
                   d2 * (inverse[6] * d0 + inverse[7] * d1 + inverse[8] * d2);
  // Compared before the cast, so that a q beyond the int range reads the last entry too.
  const double index = q * kTableScale;
  const int entry = index < kDensityTableSize ? static_cast<int>(index) : kDensityTableSize - 1;
  return c.normaliser * (*m_densityTable)[entry];
}

Gaussians::Likelihood Gaussians::operator()(const Colour& colour) const {
  Likelihood likelihood;
  double largest = 0;
  for (int i = 0; i < componentCount(); ++i) {
    const double density = (*this)(i, colour);
    // The sum is weighted but the choice is not: weights 0.9 and 0.1 with densities 0.2 and 0.5
    // give 0.23 and component 1. If every density is 0, component 0 is reported.
    likelihood.density += m_components[i].weight * density;
    if (density > largest) {
      largest = density;
      likelihood.component = i;
    }
  }
  return likelihood;
}

double Gaussians::distance(const Colour& a, const Colour& b) {
  // Squared, which is enough to find the nearest centroid; computeCentroids takes the root for its
  // tolerance.
  const Colour d = a - b;
  return d.dot(d);
}

void Gaussians::iterate(std::span<const Colour> samples, bool randomStart) {
  initCentroids(samples, randomStart);
  int unconverged = 0;
  while (unconverged < m_kmeansIterations) {
    for (size_t i = 0; i < samples.size(); ++i) {
      double nearest = kFarthest;
      for (size_t k = 0; k < m_centroids.size(); ++k) {
        const double d = distance(samples[i], m_centroids[k]);
        if (d < nearest) {
          nearest = d;
          m_assignments[i] = k;
        }
      }
      // Not cleared between passes: a centroid that gathers 2 samples summing to 30 and then 3
      // summing to 60 moves to 15 and then to 90 / 5 = 18.
      m_memberSums[m_assignments[i]] += samples[i];
      ++m_memberCounts[m_assignments[i]];
    }
    if (computeCentroids()) break;
    ++unconverged;
  }
}

void Gaussians::initCentroids(std::span<const Colour> samples, bool randomStart) {
  std::vector<size_t> indices(samples.size());
  std::iota(indices.begin(), indices.end(), size_t{0});
  if (randomStart) shuffleOnce(indices);
  // Fewer samples than components give fewer centroids, and the components beyond them receive no
  // sample. Without the shuffle the first samples are the start.
  const size_t count = std::min(indices.size(), m_components.size());
  m_centroids.resize(count);
  for (size_t k = 0; k < count; ++k) m_centroids[k] = samples[indices[k]];
  m_memberSums.assign(count, Colour());
  m_memberCounts.assign(count, 0);
}

bool Gaussians::computeCentroids() {
  double largestMove = 0;
  for (size_t k = 0; k < m_centroids.size(); ++k) {
    // A centroid that has gathered nothing goes to (0, 0, 0), which avoids dividing by zero. This
    // happens when two starts share a colour, as the lower index wins the tie.
    const Colour moved = m_memberCounts[k] == 0
                             ? Colour()
                             : dividedBy(m_memberSums[k], static_cast<double>(m_memberCounts[k]));
    largestMove = std::max(largestMove, std::sqrt(distance(moved, m_centroids[k])));
    m_centroids[k] = moved;
  }
  // Without centroids the largest move is 0, so an empty sample set ends after one pass.
  return kCentroidTolerance > largestMove;
}

}  // namespace tavex::vel::xqpx::detection::detail
