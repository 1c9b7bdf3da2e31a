// A mixture of three-dimensional Gaussians over pixel colours, trained from a k-means start and
// re-estimated from a labelling, whose densities come from a shared table of exponentials.
#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <span>
#include <utility>
#include <vector>

namespace tavex::vel::xqpx::detection::detail {

using Colour = cv::Vec3d;  // Three 8-bit channels as doubles.

// exp(-0.0128 i) for i up to 40000, then 0: entry trunc(q * 39.0625) approximates exp(-q / 2).
// One table serves both mixtures of a detector; nobody writes it once built.
inline constexpr int kDensityTableSize = 40002;
using DensityTable = std::array<double, kDensityTableSize>;
void fillDensityTable(DensityTable& table);

class Gaussians {
 public:
  // A model of `componentCount` (at least 1) empty components, which reads `table`.
  Gaussians(int componentCount, const DensityTable& table);

  // Trains from scratch: k-means over `samples` (at most `kmeansIterations` passes that do not
  // converge, the start shuffled when `randomStart`), then one estimation. Components left
  // without a sample, as with fewer samples than components, get weight 0.
  void initTrain(std::span<const Colour> samples, int kmeansIterations, bool randomStart);

  // Starts a re-estimation; means, covariances and weights stay until updateModel.
  void init();
  void addSample(int component, const Colour& colour) {
    Component& c = m_components[component];
    c.sum += colour;
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) c.productSum[3 * r + k] += colour[r] * colour[k];
    }
    ++c.count;
    ++m_totalCount;
  }
  void updateModel();

  // The density of one component at a colour, not weighted; 0 for a component of weight 0.
  double operator()(int component, const Colour& colour) const;

  struct Likelihood {
    double density = 0;  // Of the whole mixture.
    int component = 0;   // The one of largest unweighted density; the lower of equal ones.
  };
  Likelihood operator()(const Colour& colour) const;
  int whichGaussian(const Colour& colour) const { return (*this)(colour).component; }

  int componentCount() const { return static_cast<int>(m_components.size()); }
  double weight(int component) const { return m_components[component].weight; }
  const Colour& mean(int component) const { return m_components[component].mean; }

  // Of the k-means start: each centroid, and how many samples it has gathered over all passes.
  const std::vector<Colour>& centroids() const { return m_centroids; }
  const std::vector<size_t>& memberCounts() const { return m_memberCounts; }

  static double distance(const Colour& a, const Colour& b);

 private:
  using Matrix = std::array<double, 9>;  // Row by row.

  struct Component {
    Matrix inverseCovariance{};
    Matrix covariance{};
    Matrix productSum{};  // Of colour * colour^T over the samples.
    double determinant = 0;
    double sqrtDeterminant = 0;
    double normaliser = 0;  // 1 / sqrt(2 pi) / sqrt(determinant).
    Colour sum;
    Colour mean;
    double weight = 0;
    int count = 0;
  };

  void calcInverseCovAndDeterm(int component);

  // The k-means start.
  void iterate(std::span<const Colour> samples, bool randomStart);
  void initCentroids(std::span<const Colour> samples, bool randomStart);
  bool computeCentroids();

  std::vector<Component> m_components;
  int m_totalCount = 0;
  int m_kmeansIterations = 0;

  std::vector<Colour> m_centroids;
  // Every pass adds its members to those of the passes before, so a centroid is the mean over all
  // of them; the sums carry that mean without keeping the members.
  std::vector<Colour> m_memberSums;
  std::vector<size_t> m_memberCounts;
  std::vector<size_t> m_assignments;  // The centroid of each sample.

  const DensityTable* m_densityTable;
};

}  // namespace tavex::vel::xqpx::detection::detail
