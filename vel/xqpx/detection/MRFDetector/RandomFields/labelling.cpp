/*
 * Turns a colour image into a per-pixel foreground and background map by alternately fitting two
 * colour mixtures and relabelling pixels with them. labelPixels drives the stage: seedLabels marks
 * the seeds, initGaussians trains on them, and then either ICM runs or a fixed number of rounds of
 * learnGaussians followed by updateProbability. Labels, components and mixtures are passed by
 * reference and updated in place. learnGaussians reads the components that an earlier assignment
 * or relabelling left, so one of those must come first. Undecided pixels count for the side that
 * is not trusted, which lets them train a model before they have a label.
 */
#include "vel/xqpx/detection/MRFDetector/RandomFields/labelling.h"

#include <cmath>
#include <future>

namespace tavex::vel::xqpx::detection::detail {
namespace {

constexpr double kBackgroundShare = 0.8;  // Of the two densities, for the ratio decision.
constexpr double kGibbsTemperature = 0.25;
constexpr double kGibbsDraw = 0.001;  // The draw's upper end; above it no foreground is taken.
constexpr uchar kInverted = 255;

// The image must be CV_8UC3, since `at<cv::Vec3b>` reinterprets the pixel bytes and checks the
// type only in debug builds; labelPixels checks it before any pixel is read. The channels keep
// their stored order.
Colour colourAt(const cv::Mat& image, int row, int column) {
  const cv::Vec3b& pixel = image.at<cv::Vec3b>(row, column);
  return {static_cast<double>(pixel[0]), static_cast<double>(pixel[1]),
          static_cast<double>(pixel[2])};
}

// Stands in for the colours of a side that has no seed: (250, 240, 230) becomes (5, 15, 25).
Colour inverted(const Colour& colour) {
  return {kInverted - colour[0], kInverted - colour[1], kInverted - colour[2]};
}

// Whether the pixel counts as the background's in the variant that trusts `trusted`.
bool sidesWithBackground(Trusted trusted, int label) {
  // Labels 0 to 3 give the same answer in both variants. Only kUndecided differs: it goes to the
  // foreground when the background is trusted, and to the background when the foreground is.
  return trusted == Trusted::kBackground ? isBackgroundLabel(label) : !isForegroundLabel(label);
}

Trusted trustedFor(Decision decision) {
  return decision == Decision::kLikelihood ? Trusted::kBackground : Trusted::kForeground;
}

// The likelihood test relies on the numeric order of Label: the seeds 0 and 1 lie below
// kBackground, while 2, 3 and 5 are decided again in each round. Under kRatio a background seed is
// decided too, and so loses its seed label.
bool decides(Decision decision, int label) {
  return decision == Decision::kLikelihood ? label >= kBackground : label != kForegroundSeed;
}

int decide(Decision decision, double background, double foreground) {
  if (decision == Decision::kLikelihood)
    return background >= foreground ? kBackground : kForeground;
  // 0/0 is not above the share: foreground.
  return background / (background + foreground) > kBackgroundShare ? kBackground : kForeground;
}

template <class Visit>
void forEachPixel(const Labels& labels, Visit visit) {
  for (int row = 0; row < labels.rows; ++row) {
    for (int column = 0; column < labels.cols; ++column) visit(row, column);
  }
}

struct Evidence {
  double background = 0;
  double foreground = 0;
  int backgroundComponent = 0;
  int foregroundComponent = 0;
};

// The one relabelling loop; `evidenceAt` gives a pixel's densities and best components.
template <class EvidenceAt>
void relabel(Decision decision, EvidenceAt evidenceAt, Labels& labels, ComponentMap& components) {
  const Trusted trusted = trustedFor(decision);
  forEachPixel(labels, [&](int row, int column) {
    uchar& label = labels(row, column);
    // Seeds need evidence as well: their label may stay, but their component is still refreshed
    // below.
    const Evidence evidence = evidenceAt(row, column, label);
    if (decides(decision, label)) {
      label = static_cast<uchar>(decide(decision, evidence.background, evidence.foreground));
    }
    // Reads the label after the decision, so a pixel that has just changed sides gets a component
    // in its new mixture and the next learnGaussians trains on the new split.
    components(row, column) = sidesWithBackground(trusted, label)
                                  ? cv::Vec2i(evidence.backgroundComponent, -1)
                                  : cv::Vec2i(-1, evidence.foregroundComponent);
  });
}

// Whether a pixel turns foreground, from its energies as background and as foreground.
template <class Accept>
double sweep(const cv::Mat& image, const Mixtures& mixtures, double beta, Accept acceptForeground,
             Labels& labels) {
  double energy = 0;
  forEachPixel(labels, [&](int row, int column) {
    uchar& label = labels(row, column);
    // Seeds stay fixed and add nothing to the returned energy, though they still influence their
    // neighbours through doubleton.
    if (label < kBackground) return;
    const Colour colour = colourAt(image, row, column);
    const cv::Point pixel(column, row);
    const double asBackground =
        doubleton(labels, pixel, kBackground, beta) - std::log(mixtures.background(colour).density);
    const double asForeground =
        doubleton(labels, pixel, kForeground, beta) - std::log(mixtures.foreground(colour).density);
    const bool foreground = acceptForeground(asBackground, asForeground);
    // Written in place, so the visiting order matters: going row by row, a pixel sees the new
    // labels of its upper and left neighbours and the earlier labels of its lower and right ones.
    label = foreground ? kForeground : kBackground;
    energy += foreground ? asForeground : asBackground;
  });
  return energy;
}

// The components come first because learnGaussians groups its samples by them. Both calls need the
// same `trusted`: with different values an undecided pixel would train neither model.
void reestimate(const cv::Mat& image, const Labels& labels, Trusted trusted, Mixtures& mixtures,
                ComponentMap& components) {
  assignGaussianIndices(image, labels, mixtures, trusted, components);
  learnGaussians(image, labels, components, trusted, mixtures);
}

Trusted trustedForSampling(int samplingMode) {
  return samplingMode == kSquareOnly ? Trusted::kForeground : Trusted::kBackground;
}

}  // namespace

Labels seedLabels(cv::Size size, const RandomFieldsConfigurationDetail& settings) {
  Labels labels(size, kUndecided);
  const cv::Rect whole(cv::Point(), size);
  const int rows = size.height;
  const int columns = size.width;
  if (settings.samplingMode == kFrameAndSquare || settings.samplingMode == kFrameOnly) {
    const int m = settings.backgroundMargin;
    // The bands overlap in the corners and are cut to the image, so a margin wider than the image
    // marks the whole map instead of raising.
    for (const cv::Rect band :
         {cv::Rect(0, 0, m, rows), cv::Rect(0, 0, columns, m), cv::Rect(columns - m, 0, m, rows),
          cv::Rect(0, rows - m, columns, m)}) {
      labels(band & whole).setTo(kBackgroundSeed);
    }
  }
  if (settings.samplingMode == kFrameAndSquare || settings.samplingMode == kSquareOnly) {
    // Halved because the square is built outwards from the centre. For 400 by 300 pixels and a
    // ratio of 0.2, `half` is min(30, 40) = 30, giving a 60 by 60 square at (170, 120). It is
    // drawn after the frame and wins where the two overlap.
    const double ratio = settings.foregroundSizeRatio * 0.5;
    const int half = std::min(static_cast<int>(rows * ratio), static_cast<int>(columns * ratio));
    const cv::Rect square(columns / 2 - half, rows / 2 - half, 2 * half, 2 * half);
    labels(square & whole).setTo(kForegroundSeed);
  }
  return labels;
}

void initGaussians(const cv::Mat& image, const Labels& labels, Mixtures& mixtures, int samplingMode,
                   ComponentMap& components, int kmeansIterations, bool randomStart) {
  std::vector<Colour> bgdSamples;
  std::vector<Colour> fgdSamples;
  const bool known =
      samplingMode == kFrameAndSquare || samplingMode == kFrameOnly || samplingMode == kSquareOnly;
  forEachPixel(labels, [&](int row, int column) {
    if (!known) return;
    const int label = labels(row, column);
    const bool seedsBackground = samplingMode != kSquareOnly && isBackgroundLabel(label);
    const bool seedsForeground = samplingMode != kFrameOnly && isForegroundLabel(label);
    if (!seedsBackground && !seedsForeground) return;
    const Colour colour = colourAt(image, row, column);
    if (samplingMode == kFrameAndSquare) {
      (seedsBackground ? bgdSamples : fgdSamples).push_back(colour);
    } else {
      // One seed trains its own side, and its inverted colours the other.
      (seedsBackground ? bgdSamples : fgdSamples).push_back(colour);
      (seedsBackground ? fgdSamples : bgdSamples).push_back(inverted(colour));
    }
  });
  // A margin of 0, or a square whose half side truncates to 0, leaves a needed seed set empty and
  // stops here, before any training.
  CV_Assert(!bgdSamples.empty() && !fgdSamples.empty());
  mixtures.background.initTrain(bgdSamples, kmeansIterations, randomStart);
  mixtures.foreground.initTrain(fgdSamples, kmeansIterations, randomStart);
  // Undecided pixels get a foreground component here, which the first learnGaussians after a frame
  // seed relies on. For kSquareOnly labelPixels assigns them again, to the background.
  assignGaussianIndices(image, labels, mixtures, Trusted::kBackground, components);
}

void assignGaussianIndices(const cv::Mat& image, const Labels& labels, const Mixtures& mixtures,
                           Trusted trusted, ComponentMap& components) {
  forEachPixel(labels, [&](int row, int column) {
    const Colour colour = colourAt(image, row, column);
    components(row, column) = sidesWithBackground(trusted, labels(row, column))
                                  ? cv::Vec2i(mixtures.background.whichGaussian(colour), -1)
                                  : cv::Vec2i(-1, mixtures.foreground.whichGaussian(colour));
  });
}

void learnGaussians(const cv::Mat& image, const Labels& labels, const ComponentMap& components,
                    Trusted trusted, Mixtures& mixtures) {
  // Both models are rebuilt from the samples of this one pass, so init has to precede the first
  // addSample and updateModel has to follow the last.
  mixtures.background.init();
  mixtures.foreground.init();
  forEachPixel(labels, [&](int row, int column) {
    const int label = labels(row, column);
    const cv::Vec2i component = components(row, column);
    // A component of -1 keeps the pixel out of that mixture. The label is tested for the trusted
    // side only, so undecided pixels can train the other model.
    const bool background =
        component[0] >= 0 && (trusted == Trusted::kForeground || isBackgroundLabel(label));
    const bool foreground =
        component[1] >= 0 && (trusted == Trusted::kBackground || isForegroundLabel(label));
    if (!background && !foreground) return;
    const Colour colour = colourAt(image, row, column);
    if (background) mixtures.background.addSample(component[0], colour);
    if (foreground) mixtures.foreground.addSample(component[1], colour);
  });
  mixtures.background.updateModel();
  mixtures.foreground.updateModel();
}

void computeProbs(const cv::Mat& image, const Labels& labels, const Gaussians& model,
                  Decision decision, Probabilities& probabilities) {
  probabilities.density.create(labels.size());
  probabilities.component.create(labels.size());
  forEachPixel(labels, [&](int row, int column) {
    const Gaussians::Likelihood likelihood = model(colourAt(image, row, column));
    // A kept label needs no density, as relabel does not compare it. The component is stored for
    // those pixels too, because relabel writes it for seeds as well; the narrowing to uchar holds
    // indices up to 255.
    probabilities.density(row, column) =
        decides(decision, labels(row, column)) ? likelihood.density : 0;
    probabilities.component(row, column) = static_cast<uchar>(likelihood.component);
  });
}

void updateProbability(const cv::Mat& image, const Mixtures& mixtures, Decision decision,
                       ProbabilityMaps* parallelMaps, Labels& labels, ComponentMap& components) {
  if (parallelMaps == nullptr) {
    relabel(
        decision,
        [&](int row, int column, int) {
          const Colour colour = colourAt(image, row, column);
          const Gaussians::Likelihood background = mixtures.background(colour);
          const Gaussians::Likelihood foreground = mixtures.foreground(colour);
          return Evidence{background.density, foreground.density, background.component,
                          foreground.component};
        },
        labels, components);
    return;
  }
  // Each task gets its own copy of one model and of the headers; the pixels are only read, and
  // each task writes its own maps.
  const auto evaluate = [decision](cv::Mat pixels, Labels seeds, Gaussians model,
                                   Probabilities* maps) {
    computeProbs(pixels, seeds, model, decision, *maps);
  };
  Probabilities& background = parallelMaps->background;
  Probabilities& foreground = parallelMaps->foreground;
  // With no launch policy given, the library may run the task on another thread or defer it until
  // get().
  std::future<void> backgroundTask =
      std::async(evaluate, image, labels, mixtures.background, &background);
  std::future<void> foregroundTask =
      std::async(evaluate, image, labels, mixtures.foreground, &foreground);
  // Both tasks read the label pixels that relabel is about to overwrite, so both must finish
  // first. get() also rethrows a task's exception; if the first one throws, the other future's
  // destructor still waits for its task.
  backgroundTask.get();
  foregroundTask.get();
  relabel(
      decision,
      [&](int row, int column, int) {
        return Evidence{background.density(row, column), foreground.density(row, column),
                        background.component(row, column), foreground.component(row, column)};
      },
      labels, components);
}

void ICM(const cv::Mat& image, Labels& labels, Mixtures& mixtures, double beta, int maxIterations,
         int samplingMode, double energyThreshold) {
  ComponentMap components(labels.size());
  // The labels may still be mostly undecided here. They count as foreground in this first fit, so
  // the first sweep compares the background seeds' colours with those of the rest.
  reestimate(image, labels, Trusted::kBackground, mixtures, components);
  // The strict comparison leaves ties with the background, including the case where both energies
  // are infinite.
  const auto lowerForeground = [](double asBackground, double asForeground) {
    return asForeground < asBackground;
  };
  double previous = 0;
  // The limit is tested after the sweep, so a limit of 8 allows iterations 0 to 8, nine sweeps.
  // Since `previous` starts at 0, the first sweep ends the loop early only if its energy is itself
  // within the threshold of 0.
  for (int iteration = 0;; ++iteration) {
    const double energy = sweep(image, mixtures, beta, lowerForeground, labels);
    // Done before the stop test, so on return the mixtures are fitted to the final labels.
    reestimate(image, labels, trustedForSampling(samplingMode), mixtures, components);
    // An infinite energy (a colour that neither model explains) stops after the second sweep.
    if (iteration >= maxIterations || !(std::abs(previous - energy) > energyThreshold)) return;
    previous = energy;
  }
}

void gibbs(const cv::Mat& image, Labels& labels, Mixtures& mixtures, double beta, int maxIterations,
           double energyThreshold) {
  // Seeded afresh in each call, so two runs on the same image may give different labels.
  std::random_device device("/dev/urandom");
  std::mt19937 generator(device());
  std::uniform_real_distribution<double> draw(0, kGibbsDraw);
  ComponentMap components(labels.size());
  // Leaves no pixel undecided, so doubleton finds a side for each neighbour from the first sweep
  // on.
  updateProbability(image, mixtures, Decision::kLikelihood, nullptr, labels, components);
  const auto acceptForeground = [&](double asBackground, double asForeground) {
    const double rise = asForeground - asBackground;
    return rise < 0 || std::exp(-kGibbsTemperature * rise) < draw(generator);
  };
  double previous = 0;
  for (int iteration = 0;; ++iteration) {
    sweep(image, mixtures, beta, acceptForeground, labels);
    reestimate(image, labels, Trusted::kBackground, mixtures, components);
    // Computed anew because the sum from sweep leaves out the seeds, uses the mixtures from before
    // the re-estimation and sees neighbours that may change later in the same sweep.
    const double energy = calculateEnergy(image, labels, mixtures, beta);
    // The draw may swing the labels between two states for ever: the sweeps are counted too.
    if (iteration >= maxIterations || !(std::abs(previous - energy) > energyThreshold)) return;
    previous = energy;
  }
}

double doubleton(const Labels& labels, cv::Point pixel, int label, double beta) {
  // 0 for undecided labels, which share a side with nothing.
  static constexpr uchar kSideOf[256] = {1, 2, 1, 2};
  // The mask keeps the index within the table's 256 entries whatever int is passed.
  const uchar side = kSideOf[label & 0xff];
  const int row = pixel.y;
  const int column = pixel.x;
  double energy = 0;
  const auto add = [&](int r, int c) {
    const uchar neighbour = kSideOf[labels(r, c)];
    // With beta 0.025, three neighbours on the same side and one on the other give -0.075 + 0.025
    // = -0.05. An undecided neighbour costs +beta for either candidate label, so it favours
    // neither.
    energy += side != 0 && neighbour == side ? -beta : beta;
  };
  // Neighbours outside the map are skipped, so a corner pixel has two terms and ranges from -2
  // beta to 2 beta.
  if (row + 1 < labels.rows) add(row + 1, column);
  if (column + 1 < labels.cols) add(row, column + 1);
  if (row > 0) add(row - 1, column);
  if (column > 0) add(row, column - 1);
  return energy;
}

Singleton singleton(const cv::Mat& image, const Mixtures& mixtures, cv::Point pixel, int label) {
  const bool background = isBackgroundLabel(label);
  if (!background && !isForegroundLabel(label)) return {};
  const Gaussians& model = background ? mixtures.background : mixtures.foreground;
  const Gaussians::Likelihood likelihood = model(colourAt(image, pixel.y, pixel.x));
  // A density of 0 gives an infinite energy, which carries into the sum of calculateEnergy.
  return {-std::log(likelihood.density), likelihood.component};
}

double localEnergy(const cv::Mat& image, const Labels& labels, const Mixtures& mixtures,
                   cv::Point pixel, int label, double beta) {
  return singleton(image, mixtures, pixel, label).energy + doubleton(labels, pixel, label, beta);
}

double calculateEnergy(const cv::Mat& image, const Labels& labels, const Mixtures& mixtures,
                       double beta) {
  double singletons = 0;
  double doubletons = 0;
  forEachPixel(labels, [&](int row, int column) {
    const cv::Point pixel(column, row);
    const int label = labels(row, column);
    singletons += singleton(image, mixtures, pixel, label).energy;
    doubletons += doubleton(labels, pixel, label, beta);
  });
  // Each neighbouring pair was counted from both of its ends with the same value, hence the half:
  // two adjacent pixels on one side add -beta twice but count as -beta.
  return singletons + 0.5 * doubletons;
}

// Counts the pixels decided as foreground; kForegroundSeed pixels are not included.
int countFgd(const Labels& labels) { return cv::countNonZero(labels == kForeground); }

Labels labelPixels(const cv::Mat& image, const RandomFieldsConfigurationDetail& settings,
                   const DensityTable& table) {
  Labels labels = seedLabels(image.size(), settings);
  if (image.empty())
    cv::error(cv::Error::StsBadArg, "image is empty", "process", __FILE__, __LINE__);
  if (image.type() != CV_8UC3) {
    cv::error(cv::Error::StsBadArg, "image must have CV_8UC3 type", "process", __FILE__, __LINE__);
  }
  Mixtures mixtures{Gaussians(settings.numBgdGaussians, table),
                    Gaussians(settings.numFgdGaussians, table)};
  ComponentMap components(labels.size());
  initGaussians(image, labels, mixtures, settings.samplingMode, components,
                settings.numItersGaussian, settings.randomInit);
  if (settings.iterCount <= 0) return {};

  if (settings.mode != 0) {
    ICM(image, labels, mixtures, settings.beta, settings.iterCount, settings.samplingMode,
        settings.energyThreshold);
    return labels;
  }
  const bool squareOnly = settings.samplingMode == kSquareOnly;
  ProbabilityMaps maps;  // Filled anew in every iteration.
  // The decision also fixes the trusted side through trustedFor, so learning and relabelling agree
  // on where undecided pixels belong.
  const Decision decision = squareOnly ? Decision::kRatio : Decision::kLikelihood;
  for (int iteration = 0; iteration < settings.iterCount; ++iteration) {
    if (squareOnly) {
      // The first round needs this because initGaussians put the undecided pixels on the
      // foreground side, where learnGaussians would skip them when the foreground is trusted.
      assignGaussianIndices(image, labels, mixtures, Trusted::kForeground, components);
    }
    // Learns from the components of the previous round, or of initGaussians in the first;
    // updateProbability then replaces them for the next. The loop has no convergence test and runs
    // all `iterCount` rounds.
    learnGaussians(image, labels, components, trustedFor(decision), mixtures);
    updateProbability(image, mixtures, decision, settings.useMultiCores ? &maps : nullptr, labels,
                      components);
  }
  return labels;
}

}  // namespace tavex::vel::xqpx::detection::detail
