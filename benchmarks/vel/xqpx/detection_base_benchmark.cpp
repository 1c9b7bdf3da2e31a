// The detection library's own algorithms, each beside the OpenCV routine it is measured against,
// on the same input and on one thread: blur ratings beside the 17 transforms they take, connected
// components beside OpenCV's 8-way labelling, the magnetic-stripe search, and glare removal
// beside the feature matching and registration that OpenCV does for it.

#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/support/documents.h"
#include "tests/support/scenes.h"
#include "vel/xqpx/detail/blur.h"
#include "vel/xqpx/detail/connected_components.h"
#include "vel/xqpx/detail/glare/glare_remover.h"
#include "vel/xqpx/detection/MultiDetector/magnetic_strip_adjuster.h"
#include "vel/xqpx/detection/MultiDetector/multi_detector.h"
#include "vel/xqpx/detection/detector_factory.h"

namespace {

using namespace tavex::vel::xqpx;

// OpenCV's own threads would blur the comparison.
[[maybe_unused]] const bool kOneThread = (cv::setNumThreads(1), true);

// Lays the portrait page into a landscape frame, its corners given by rows: top left, top right,
// bottom left, bottom right. The page is squeezed to roughly 1200 x 1000 pixels with slightly
// uneven sides. Both blur benchmarks start from this picture.
cv::Mat photographedPage() {
  const cv::Mat page = test_support::render_prose_page({1240, 1754}, {}, 250, 3);
  const test_support::Corners corners = {cv::Point2f(200, 100), cv::Point2f(1400, 130),
                                         cv::Point2f(170, 1120), cv::Point2f(1430, 1100)};
  return test_support::photograph(page, {1600, 1200}, corners).image;
}

// The 17 pictures that a rating transforms: 16 tiles and the whole, at 400 x 400.
std::vector<cv::Mat> ratedPictures(const cv::Mat& grey) {
  std::vector<cv::Mat> pictures;
  // The 1600 x 1200 photograph gives tiles of 400 x 300; a remainder of the division would be left
  // out of the tiles.
  const int width = grey.cols / 4, height = grey.rows / 4;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j)
      pictures.push_back(grey(cv::Rect(i * width, j * height, width, height)));
  }
  pictures.push_back(grey);
  for (cv::Mat& picture : pictures) {
    // The tiles start as views of grey. Their new size differs from 400 x 300, so resizing gives
    // each its own buffer, and the whole picture, handled last, still has its original pixels.
    cv::resize(picture, picture, {400, 400}, 0, 0, cv::INTER_CUBIC);
    // cv::dft accepts only floating-point input.
    picture.convertTo(picture, CV_32F);
  }
  return pictures;
}

void BM_BlurConfidence(benchmark::State& state) {
  const cv::Mat picture = photographedPage();
  for (auto _ : state) benchmark::DoNotOptimize(detail::Blur::getBlurConfidence(picture));
}
BENCHMARK(BM_BlurConfidence)->Unit(benchmark::kMillisecond);

void BM_OpenCvDftOf17Pictures(benchmark::State& state) {
  // Cutting, scaling and conversion happen before the loop, so the time is that of the transforms
  // alone.
  const std::vector<cv::Mat> pictures = ratedPictures(test_support::to_gray(photographedPage()));
  cv::Mat spectrum;
  for (auto _ : state) {
    for (const cv::Mat& picture : pictures) cv::dft(picture, spectrum, cv::DFT_COMPLEX_OUTPUT);
    benchmark::DoNotOptimize(spectrum.data);
  }
}
BENCHMARK(BM_OpenCvDftOf17Pictures)->Unit(benchmark::kMillisecond);

cv::Mat binaryPage() {
  cv::Mat grey = test_support::to_gray(test_support::render_prose_page({2000, 1500}, {}, 255, 5));
  // Inverted because labelling treats nonzero pixels as foreground: dark text up to level 128
  // becomes 255 and the paper becomes 0.
  cv::threshold(grey, grey, 128, 255, cv::THRESH_BINARY_INV);
  return grey;
}

// Runs the three stages in their order of dependence: runs of pixels are found, joined into sets,
// then gathered into components. All three lie inside the loop, and the sets are made anew on
// every pass.
void BM_ConnectedComponents(benchmark::State& state) {
  const cv::Mat picture = binaryPage();
  for (auto _ : state) {
    const detail::ImageRuns runs = detail::findAllRuns(picture);
    detail::UnionFind sets = detail::labelRuns(runs, false);
    benchmark::DoNotOptimize(detail::buildConnectedComponents(sets, runs, false).size());
  }
}
BENCHMARK(BM_ConnectedComponents)->Unit(benchmark::kMillisecond);

void BM_OpenCvConnectedComponents(benchmark::State& state) {
  const cv::Mat picture = binaryPage();
  cv::Mat labels;
  for (auto _ : state)
    benchmark::DoNotOptimize(cv::connectedComponents(picture, labels, 8, CV_32S));
}
BENCHMARK(BM_OpenCvConnectedComponents)->Unit(benchmark::kMillisecond);

// A card cut short at its magnetic stripe, as the page detector reports it.
void BM_MagneticStripAdjuster(benchmark::State& state) {
  QpxImage image(1400, 1200, 3);
  // Three fills, each painted over the one before: dark ground, a light card from y = 100 to 738,
  // and a dark stripe from 528 to 673. That leaves 65 rows of card below the stripe.
  image.detail().mat.setTo(cv::Scalar(90, 95, 100));
  image.detail().mat(cv::Rect(194, 100, 1012, 638)).setTo(cv::Scalar(235, 238, 240));
  image.detail().mat(cv::Rect(194, 528, 1012, 145)).setTo(cv::Scalar(30, 30, 35));
  // The boundary runs clockwise from the top left and stops at y = 528, the stripe's upper edge,
  // so the stripe and the rows below it lie outside.
  const detection::Document cut(
      L"MRFDetector",
      detection::DocumentBoundary({{194, 100}, {1206, 100}, {1206, 528}, {194, 528}},
                                  std::vector(4, 0.8f)),
      {}, 0.8f);
  for (auto _ : state) {
    // Starts every pass from the cut boundary again, not from one that an earlier pass has
    // adjusted.
    detection::Document document = cut;
    benchmark::DoNotOptimize(
        detection::detail::MagneticStripAdjuster().adjustDocument(document, image));
  }
}
BENCHMARK(BM_MagneticStripAdjuster)->Unit(benchmark::kMillisecond);

// Photographs one card twice, the second time 24 pixels further right, each with a white disc as
// glare. Both the removal benchmark and the OpenCV registration use this pair.
std::vector<detail::ImageData> twoShots() {
  const cv::Mat card = test_support::render_card(250);
  std::vector<detail::ImageData> shots;
  for (const float shift : {0.f, 24.f}) {
    const test_support::Corners corners = {
        cv::Point2f(150 + shift, 120), cv::Point2f(1050 + shift, 140),
        cv::Point2f(140 + shift, 700), cv::Point2f(1060 + shift, 690)};
    cv::Mat image = test_support::photograph(card, {1280, 960}, corners).image;
    // The disc's centre moves from x = 400 to x = 640 while the card moves only 24. On the card
    // the discs are thus about 216 pixels apart, well over their diameter of 80, so each shot
    // shows what the other hides.
    cv::circle(image, {400 + static_cast<int>(shift) * 10, 400}, 40, cv::Scalar::all(255),
               cv::FILLED);
    // photograph takes the corners by rows, whereas the boundary here goes round the card, hence
    // the swap of the last two.
    shots.push_back({image, {{corners[0], corners[1], corners[3], corners[2]}}});
  }
  return shots;
}

// The benchmark argument becomes the GlareAlgorithm setting, so one function measures both values
// registered below. Making the remover and reading its settings are part of each pass.
void BM_GlareRemoval(benchmark::State& state) {
  tavex::vel::configuration::Configuration tree;
  tree.loadFromString(
      L"<Configuration><Section name=\"G\"><Parm name=\"GlareAlgorithm\" "
      L"type=\"int\" value=\"" +
      std::to_wstring(state.range(0)) + L"\"/></Section></Configuration>");
  std::vector<detail::ImageData> shots = twoShots();
  for (auto _ : state) {
    benchmark::DoNotOptimize(detail::GlareRemover().removeGlare(&tree, L"G", shots).image.data);
  }
}
BENCHMARK(BM_GlareRemoval)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// What OpenCV does of a removal: features of both shots, matching and the homography.
void BM_OpenCvRegistration(benchmark::State& state) {
  const std::vector<detail::ImageData> shots = twoShots();
  std::vector<cv::Mat> greys(2);
  // Grey conversion is done beforehand and does not count towards the registration time.
  for (int i = 0; i < 2; ++i) cv::cvtColor(shots[i].image, greys[i], cv::COLOR_BGR2GRAY);
  for (auto _ : state) {
    const cv::Ptr<cv::ORB> orb =
        cv::ORB::create(3000, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 20);
    std::vector<cv::KeyPoint> keypoints[2];
    cv::Mat descriptors[2];
    for (int i = 0; i < 2; ++i)
      orb->detectAndCompute(greys[i], cv::noArray(), keypoints[i], descriptors[i]);
    std::vector<cv::DMatch> matches;
    // Hamming distance suits ORB's binary descriptors. With cross-checking on, a pair is kept only
    // if each descriptor is the other's nearest.
    cv::BFMatcher(cv::NORM_HAMMING, true).match(descriptors[0], descriptors[1], matches);
    // Entries at the same index belong together, and findHomography relies on that pairing.
    std::vector<cv::Point2f> from, to;
    for (const cv::DMatch& match : matches) {
      from.push_back(keypoints[0][match.queryIdx].pt);
      to.push_back(keypoints[1][match.trainIdx].pt);
    }
    // RANSAC counts a pair as fitting if the mapped point lands within 3 pixels of its partner, so
    // wrong matches have little say in the result.
    benchmark::DoNotOptimize(cv::findHomography(from, to, cv::RANSAC, 3.0).data);
  }
}
BENCHMARK(BM_OpenCvRegistration)->Unit(benchmark::kMillisecond);

// A detector that finds the same card at once, so that what is measured is the multi-detector.
class InstantDetector : public detection::Detector {
 public:
  // Matches the creator that the factory registration expects; the caller owns the returned
  // object.
  static Detector* Create() { return new InstantDetector(); }
  void configure(const tavex::vel::configuration::Configuration&, const std::wstring&) override {}
  void reset() override {}
  void process(const QpxImage&) override {}
  QpxImage getProcessedImage() const override { return {}; }
  const std::wstring& getName() const override { return m_name; }
  const detection::Document& getDocument() const override { return m_document; }

 private:
  std::wstring m_name = L"Instant";
  // Fixed from construction and independent of the image, so getDocument has a valid answer even
  // though process does nothing.
  detection::Document m_document{
      L"Instant",
      detection::DocumentBoundary({{10, 10}, {90, 10}, {90, 60}, {10, 60}}, std::vector(4, 0.9f)),
      {},
      0.9f};
};

// What the multi-detector adds to two detectors, serially and on a pool of two threads.
void BM_MultiDetectorOverhead(benchmark::State& state) {
  // Has to come before configure, because sections A and B refer to the detector by this
  // registered name.
  detection::DetectorFactory::getInstance().RegisterDetector(L"Instant", &InstantDetector::Create);
  tavex::vel::configuration::Configuration tree;
  // Section M lists A and B, which both name the Instant type, so two identical results reach the
  // multi-detector. The benchmark argument sets its thread count.
  tree.loadFromString(
      L"<Configuration><Section name=\"M\"><Parm name=\"DetectorType\" type=\"string\" "
      L"value=\"MultiDetector\"/><Parm name=\"Mode\" type=\"string\" value=\"Still\"/>"
      L"<Parm name=\"ConcurrentThreadsCount\" type=\"int\" value=\"" +
      std::to_wstring(state.range(0)) +
      L"\"/><List name=\"DetectorConfigurations\"><Parm type=\"string\" value=\"A\"/><Parm "
      L"type=\"string\" value=\"B\"/></List></Section><Section name=\"A\"><Parm "
      L"name=\"DetectorType\" type=\"string\" value=\"Instant\"/></Section><Section "
      L"name=\"B\"><Parm name=\"DetectorType\" type=\"string\" value=\"Instant\"/></Section>"
      L"</Configuration>");
  detection::MultiDetector detector;
  detector.configure(tree, L"M");
  QpxImage image(1280, 960, 3);
  image.detail().mat.setTo(cv::Scalar::all(128));
  for (auto _ : state) {
    // With detectors that do no work, this time is mostly the cost of dispatching them and
    // combining their documents.
    detector.process(image);
    benchmark::DoNotOptimize(detector.getDocument().confidence);
  }
}
BENCHMARK(BM_MultiDetectorOverhead)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
