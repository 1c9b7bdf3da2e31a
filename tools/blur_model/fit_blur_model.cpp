// Fits the blur model's weights and writes them as the library's table:
//
//   fit_blur_model vel/xqpx/detail/blur_weights.cpp
//
// Pictures are rendered pages, cards, travel documents and cheques, flat and photographed on a
// desk, kept sharp or blurred by defocus, Gaussian or motion blur, with sensor noise. Each gives
// a sample of the whole picture and of four tiles as the rating takes them. The model is a
// logistic one, sharp = 1, with the bias and the first four weights fixed and every other weight
// held within the range that the stored model's weights span; it is fitted with L2
// regularisation by projected gradient descent. One picture in five is held out and the accuracy
// on it printed. Everything is seeded: the same build writes the same table.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tests/support/documents.h"
#include "tests/support/scenes.h"
#include "vel/xqpx/detail/blur.h"

namespace {

using tavex::vel::xqpx::detail::Blur;
using tavex::vel::xqpx::detail::kBlurWeights;
namespace ts = test_support;

constexpr int kPictures = 900;
constexpr int kHeldOutEvery = 5;
constexpr int kTilesPerPicture = 4;
constexpr int kPinnedWeights = 4;
constexpr double kLowestWeight = -23.69, kHighestWeight = 23.86;
constexpr double kRegularisation = 1e-5;
constexpr int kIterations = 40;  // Newton steps at most
// A tile whose grey levels spread less than this is paper or desk: however stretched, it shows
// no sharp detail.
constexpr double kPlainTileDeviation = 6;  // grey levels

struct Sample {
  std::vector<double> features;
  int sharp;
  bool heldOut;
  bool whole;
};

cv::Mat renderedSource(std::mt19937& random, unsigned seed) {
  const int kind = static_cast<int>(random() % 5);
  const ts::Face faces[] = {ts::Face::kSans, ts::Face::kSerif, ts::Face::kMono, ts::Face::kSansBold,
                            ts::Face::kSerifItalic};
  std::uniform_real_distribution<double> unit(0, 1);
  ts::TextStyle style;
  style.face = faces[random() % 5];
  style.size = 20 + static_cast<int>(random() % 40);
  const ts::Desk desk{40 + static_cast<int>(random() % 80), 2, seed};
  const double dpi = 150 + 200 * unit(random);
  switch (kind) {
    case 0:
      return ts::render_prose_page(
          {800 + static_cast<int>(random() % 900), 1000 + static_cast<int>(random() % 1200)}, style,
          255, seed);
    case 1:
      return ts::lay_on_desk(ts::render_card(dpi), unit(random) * 30 - 15, 60, desk).image;
    case 2: {
      const cv::Mat page = ts::render_mrz_document(ts::kPassportZone, dpi);
      const cv::Size frame(1280, 960);
      const float j = static_cast<float>(unit(random) * 60);
      const ts::Corners corners = {cv::Point2f(150 + j, 120), cv::Point2f(1120, 140 + j),
                                   cv::Point2f(130, 820 - j), cv::Point2f(1150 - j, 850)};
      return ts::photograph(page, frame, corners, desk).image;
    }
    case 3:
      return ts::lay_on_desk(ts::render_cheque(ts::kChequeCodeLine, dpi), unit(random) * 10 - 5, 40,
                             desk)
          .image;
    default: {
      const cv::Mat page = ts::render_prose_page({900, 1200}, style, 245, seed);
      const ts::Corners corners = {cv::Point2f(200, 90), cv::Point2f(1060, 110),
                                   cv::Point2f(160, 1180), cv::Point2f(1120, 1150)};
      return ts::photograph(page, {1280, 1280}, corners, desk).image;
    }
  }
}

// Sharp pictures keep at most a trace of blur; the others get one of three kinds.
void degrade(cv::Mat& grey, bool sharp, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  if (sharp) {
    const double sigma = 0.7 * unit(random);
    if (sigma > 0.2) cv::GaussianBlur(grey, grey, {0, 0}, sigma);
  } else {
    switch (random() % 3) {
      case 0:
        cv::GaussianBlur(grey, grey, {0, 0}, 2.5 + 7 * unit(random));
        break;
      case 1: {
        const int radius = 3 + static_cast<int>(random() % 9);
        cv::Mat disc = cv::Mat::zeros(2 * radius + 1, 2 * radius + 1, CV_32F);
        cv::circle(disc, {radius, radius}, radius, cv::Scalar(1), cv::FILLED);
        cv::filter2D(grey, grey, -1, disc / cv::sum(disc)[0]);
        break;
      }
      default: {
        const int length = 9 + static_cast<int>(random() % 28);
        cv::Mat line = cv::Mat::zeros(length, length, CV_32F);
        const double angle = unit(random) * CV_PI;
        const cv::Point2d centre(length / 2.0, length / 2.0);
        const cv::Point2d reach(std::cos(angle) * length / 2.0, std::sin(angle) * length / 2.0);
        cv::line(line, centre - reach, centre + reach, cv::Scalar(1));
        cv::filter2D(grey, grey, -1, line / cv::sum(line)[0]);
        break;
      }
    }
  }
  ts::add_noise(grey, static_cast<int>(random() % 5), static_cast<unsigned>(random()));
}

// The features as the rating takes them: resized, stretched, transformed. Empty when flat.
std::vector<double> featuresOf(const cv::Mat& grey) {
  cv::Mat picture;
  cv::resize(grey, picture, cv::Size(Blur::kSide, Blur::kSide), 0, 0, cv::INTER_CUBIC);
  double lowest = 0, highest = 0;
  cv::minMaxLoc(picture, &lowest, &highest);
  if (lowest == highest) return {};
  cv::normalize(picture, picture, 0, 255, cv::NORM_MINMAX);
  const cv::Mat features = Blur::extractFeatures(picture);
  return std::vector<double>(features.begin<float>(), features.end<float>());
}

std::vector<Sample> samples() {
  std::vector<Sample> all;
  for (int picture = 0; picture < kPictures; ++picture) {
    std::mt19937 random(1000 + picture);
    const bool sharp = picture % 2 == 0;
    cv::Mat grey = ts::to_gray(renderedSource(random, 1 + picture));
    degrade(grey, sharp, random);
    const bool heldOut = picture % kHeldOutEvery == 0;
    if (auto features = featuresOf(grey); !features.empty()) {
      all.push_back({std::move(features), sharp ? 1 : 0, heldOut, true});
    }
    const cv::Size tile(grey.cols / 4, grey.rows / 4);
    for (int t = 0; t < kTilesPerPicture; ++t) {
      const cv::Rect area(static_cast<int>(random() % 4) * tile.width,
                          static_cast<int>(random() % 4) * tile.height, tile.width, tile.height);
      cv::Scalar mean, deviation;
      cv::meanStdDev(grey(area), mean, deviation);
      auto features = featuresOf(grey(area));
      if (features.empty()) continue;
      const bool showsDetail = sharp && deviation[0] >= kPlainTileDeviation;
      all.push_back({std::move(features), showsDetail ? 1 : 0, heldOut, false});
    }
  }
  return all;
}

double score(const std::vector<double>& weights, const Sample& sample) {
  double z = 0;
  for (int k = 0; k < Blur::kFeatures; ++k) z += sample.features[k] * weights[k];
  return z + Blur::kBias;
}

size_t trainedCount(const std::vector<Sample>& all) {
  return static_cast<size_t>(
      std::count_if(all.begin(), all.end(), [](const Sample& sample) { return !sample.heldOut; }));
}

double meanLoss(const std::vector<double>& weights, const std::vector<Sample>& all) {
  double loss = 0;
  size_t count = 0;
  for (const Sample& sample : all) {
    if (sample.heldOut) continue;
    const double z = score(weights, sample);
    // log(1 + e^-z) for sharp, log(1 + e^z) for blurred, without overflow.
    const double margin = sample.sharp ? z : -z;
    loss += margin > 0 ? std::log1p(std::exp(-margin)) : -margin + std::log1p(std::exp(margin));
    ++count;
  }
  double penalty = 0;
  for (int k = kPinnedWeights; k < Blur::kFeatures; ++k) penalty += weights[k] * weights[k];
  return loss / count + kRegularisation * penalty;
}

// Newton steps on the free weights, halved until the loss falls, each clamped into the range.
std::vector<double> fit(const std::vector<Sample>& all) {
  constexpr int kFree = Blur::kFeatures - kPinnedWeights;
  std::vector<double> weights(Blur::kFeatures, 0);
  for (int k = 0; k < kPinnedWeights; ++k) weights[k] = kBlurWeights[k];
  // Start with equal free weights that put the mean score at 0, where the model is not saturated
  // and Newton's steps are sound.
  double pinnedScore = 0, freeSum = 0;
  for (const Sample& sample : all) {
    if (sample.heldOut) continue;
    for (int k = 0; k < Blur::kFeatures; ++k) {
      if (k < kPinnedWeights) {
        pinnedScore += sample.features[k] * weights[k];
      } else {
        freeSum += sample.features[k];
      }
    }
  }
  for (int k = kPinnedWeights; k < Blur::kFeatures; ++k) {
    weights[k] = -(Blur::kBias * trainedCount(all) + pinnedScore) / freeSum;
  }
  double loss = meanLoss(weights, all);
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    cv::Mat gradient = cv::Mat::zeros(kFree, 1, CV_64F),
            hessian = cv::Mat::zeros(kFree, kFree, CV_64F);
    size_t count = 0;
    for (const Sample& sample : all) {
      if (sample.heldOut) continue;
      const double p = 1 / (1 + std::exp(-score(weights, sample)));
      const cv::Mat x(kFree, 1, CV_64F,
                      const_cast<double*>(sample.features.data() + kPinnedWeights));
      gradient += (p - sample.sharp) * x;
      hessian += (p * (1 - p)) * (x * x.t());
      ++count;
    }
    gradient /= double(count);
    hessian /= double(count);
    for (int k = 0; k < kFree; ++k) {
      gradient.at<double>(k) += 2 * kRegularisation * weights[k + kPinnedWeights];
      hessian.at<double>(k, k) += 2 * kRegularisation;
    }
    // Weights held at a bound that the gradient presses against stay there.
    for (int k = 0; k < kFree; ++k) {
      const double w = weights[k + kPinnedWeights], g = gradient.at<double>(k);
      if ((w <= kLowestWeight && g > 0) || (w >= kHighestWeight && g < 0)) {
        hessian.row(k).setTo(0);
        hessian.col(k).setTo(0);
        hessian.at<double>(k, k) = 1;
        gradient.at<double>(k) = 0;
      }
    }
    cv::Mat step;
    if (!cv::solve(hessian, gradient, step, cv::DECOMP_CHOLESKY)) {
      cv::solve(hessian, gradient, step, cv::DECOMP_SVD);
    }
    bool improved = false;
    for (double length = 1; length > 1e-4 && !improved; length /= 2) {
      std::vector<double> trial = weights;
      for (int k = 0; k < kFree; ++k) {
        trial[k + kPinnedWeights] =
            std::clamp(weights[k + kPinnedWeights] - length * step.at<double>(k), kLowestWeight,
                       kHighestWeight);
      }
      const double trialLoss = meanLoss(trial, all);
      if (trialLoss < loss) {
        weights = trial;
        improved = loss - trialLoss > 1e-9;
        loss = trialLoss;
      }
    }
    if (!improved) break;
  }
  return weights;
}

void report(const std::vector<double>& weights, const std::vector<Sample>& all) {
  for (const bool heldOut : {false, true}) {
    for (const bool whole : {true, false}) {
      int right = 0, count = 0;
      for (const Sample& sample : all) {
        if (sample.heldOut != heldOut || sample.whole != whole) continue;
        right += (score(weights, sample) > 0) == (sample.sharp == 1) ? 1 : 0;
        ++count;
      }
      std::printf("%s %s: %d of %d right (%.1f %%)\n", heldOut ? "held out" : "trained on",
                  whole ? "pictures" : "tiles", right, count, 100.0 * right / count);
    }
  }
}

void writeTable(const std::vector<double>& weights, const std::string& path) {
  std::ofstream table(path);
  table << "// The blur model's weights, one per feature, fitted by tools/blur_model. Generated: "
           "do not edit.\n\n#include \"vel/xqpx/detail/blur.h\"\n\n"
           "namespace tavex::vel::xqpx::detail {\n\n"
           "const float kBlurWeights[Blur::kFeatures] = {\n";
  for (int k = 0; k < Blur::kFeatures; ++k) {
    char value[32];
    std::snprintf(value, sizeof value, "%.9e", static_cast<float>(weights[k]));
    table << (k % 4 == 0 ? "    " : " ") << value << "f," << (k % 4 == 3 ? "\n" : "");
  }
  table << "};\n\n}  // namespace tavex::vel::xqpx::detail\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <table.cpp>\n", argv[0]);
    return 2;
  }
  const std::vector<Sample> all = samples();
  const std::vector<double> weights = fit(all);
  report(weights, all);
  writeTable(weights, argv[1]);
  return 0;
}
