// The labelling stage of the random-field page detector: seeds a label map of the working image,
// trains a background and a foreground colour mixture from it, and relabels every undecided pixel
// by the likelihood of its colour, or by ICM with a smoothing term.
//
// The steps come in two variants that differ in which side's labels they trust: the background's
// when the models are seeded by a frame, the foreground's when only by a square. They share their
// loops and take the variant as a parameter.
#pragma once

#include <opencv2/core.hpp>
#include <random>
#include <vector>

#include "vel/xqpx/detection/MRFDetector/RandomFields/gaussians.h"
#include "vel/xqpx/detection/MRFDetector/RandomFields/random_fields_configuration.h"

namespace tavex::vel::xqpx::detection::detail {

enum Label : uchar {
  kBackgroundSeed = 0,
  kForegroundSeed = 1,
  kBackground = 2,
  kForeground = 3,
  kUndecided = 5,
};

constexpr bool isBackgroundLabel(int label) {
  return label == kBackgroundSeed || label == kBackground;
}
constexpr bool isForegroundLabel(int label) {
  return label == kForegroundSeed || label == kForeground;
}

using Labels = cv::Mat1b;
// Per pixel, its component in the background mixture and in the foreground mixture; -1 for none.
using ComponentMap = cv::Mat_<cv::Vec2i>;

struct Mixtures {
  Gaussians background;
  Gaussians foreground;
};

// The side whose own labels decide it; every other pixel goes to the other side.
enum class Trusted { kBackground, kForeground };

// How an undecided pixel is decided from its two mixture densities.
enum class Decision {
  kLikelihood,  // Background unless the foreground is denser; seeds keep their labels.
  kRatio,       // Background when it holds more than 80 percent; only foreground seeds keep theirs.
};

// The seeded label map of a working image of `size`: background seeds on a frame along the border
// and foreground seeds on a square in the centre, as the sampling mode asks; undecided elsewhere.
Labels seedLabels(cv::Size size, const RandomFieldsConfigurationDetail& settings);

// Trains both mixtures on the seeds of the sampling mode and assigns every pixel its component.
// An empty seed set, as with an unknown sampling mode, raises.
void initGaussians(const cv::Mat& image, const Labels& labels, Mixtures& mixtures, int samplingMode,
                   ComponentMap& components, int kmeansIterations, bool randomStart);

void assignGaussianIndices(const cv::Mat& image, const Labels& labels, const Mixtures& mixtures,
                           Trusted trusted, ComponentMap& components);
// Re-estimates both mixtures from the pixels' components, those of the untrusted side whatever
// their labels.
void learnGaussians(const cv::Mat& image, const Labels& labels, const ComponentMap& components,
                    Trusted trusted, Mixtures& mixtures);

// Mixture densities of one model where a decision needs them (0 elsewhere), and its best
// component at every pixel.
struct Probabilities {
  cv::Mat1d density;
  cv::Mat1b component;
};
// Fills `probabilities` at the size of `labels`, reusing its maps when they have that size.
void computeProbs(const cv::Mat& image, const Labels& labels, const Gaussians& model,
                  Decision decision, Probabilities& probabilities);

// What the parallel relabelling fills in each iteration, kept for the next.
struct ProbabilityMaps {
  Probabilities background;
  Probabilities foreground;
};

// Decides the pixels and sets every pixel's component by the decision's side. Given maps, the two
// mixtures are evaluated in two tasks, each on its own copy of its model and into its own maps.
void updateProbability(const cv::Mat& image, const Mixtures& mixtures, Decision decision,
                       ProbabilityMaps* parallelMaps, Labels& labels, ComponentMap& components);

// Iterated conditional modes: sweeps the undecided pixels, re-estimating after each sweep, until
// the energy changes by no more than `energyThreshold` or `maxIterations` + 1 sweeps have run.
void ICM(const cv::Mat& image, Labels& labels, Mixtures& mixtures, double beta, int maxIterations,
         int samplingMode, double energyThreshold);
// A randomised ICM: a pixel whose foreground energy is not lower turns foreground only by a rare
// draw. It stops like ICM, re-estimating and judging the whole map's energy after each sweep.
// Offered beside ICM; the detector does not use it.
void gibbs(const cv::Mat& image, Labels& labels, Mixtures& mixtures, double beta, int maxIterations,
           double energyThreshold);

// The smoothing energy of giving `label` to the pixel: -beta for each of its four neighbours on
// the same side, +beta for every other.
double doubleton(const Labels& labels, cv::Point pixel, int label, double beta);
struct Singleton {
  double energy = 0;  // -ln of the density of the label's mixture; 0 for an undecided label.
  int component = 0;
};
Singleton singleton(const cv::Mat& image, const Mixtures& mixtures, cv::Point pixel, int label);
double localEnergy(const cv::Mat& image, const Labels& labels, const Mixtures& mixtures,
                   cv::Point pixel, int label, double beta);
double calculateEnergy(const cv::Mat& image, const Labels& labels, const Mixtures& mixtures,
                       double beta);
int countFgd(const Labels& labels);

// The whole stage on a working image of three 8-bit channels: the final labels, or an empty map
// when the settings ask for no relabelling (the models are trained all the same).
Labels labelPixels(const cv::Mat& image, const RandomFieldsConfigurationDetail& settings,
                   const DensityTable& table);

}  // namespace tavex::vel::xqpx::detection::detail
