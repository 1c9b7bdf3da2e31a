// The trained field locator's extraction of a 300-word page beside OpenCV building the same dense
// 300 x 6409 layout matrix by region fills and scoring it with one matrix product; one thread.

#include <benchmark/benchmark.h>

#include <boost/numeric/ublas/vector_sparse.hpp>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <random>
#include <sstream>

#include "jnx/utilities/io.h"
#include "tests/support/temp_folder.h"
#include "vel/classification/svm/model_serializers.h"
#include "vel/content_analytics/extraction/rel/rel_extraction_engine.h"

namespace {

using namespace tavex::vel;
using document::Document;
using document::Rectangle;

// Compares the trained extraction engine with a direct OpenCV computation on the same synthetic
// page of word boxes. page supplies the boxes to both sides; model supplies random weights to the
// engine, while the OpenCV side draws its own in the same range and number. The two benchmarks
// therefore compare the cost of the work, not the scores.
constexpr int kLines = 20;
constexpr int kWordsPerLine = 15;
// 9 + 80 x 80 = 6409: nine cells for a word's place on the page, then a grid of its surroundings.
constexpr int kDimension = 6409;
constexpr int kClasses = 2;

Document page() {
  Document document;
  document.addPage(0, 1000, 1000);
  for (int line = 0; line < kLines; ++line) {
    for (int word = 0; word < kWordsPerLine; ++word) {
      // The last word starts at 20 + 65 x 14 = 930 and the last line at 20 + 48 x 19 = 932, so the
      // boxes end at 980 and 952, inside the 1000 x 1000 page.
      const int left = 20 + 65 * word, top = 20 + 48 * line;
      document.addElement(0, Rectangle(left, top, left + 50, top + 20), L"w");
    }
  }
  return document;
}

// Random weights over every feature, one class per field name.
classification::svm::MultiModel model() {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> weight(-1.0f, 1.0f);
  classification::svm::MultiModel multi;
  multi.setName("R|RELExtractionEngine|1.0.0");
  for (int k = 0; k < kClasses; ++k) {
    classification::svm::FeatureVector vector(kDimension);
    for (int i = 0; i < kDimension; ++i) vector.insert_element(i, weight(random));
    classification::svm::BinaryModel binary;
    binary.setKernelType(classification::svm::LINEAR);
    // With a linear kernel, a single support vector of weight 1 reduces the kernel sum to a plain
    // product with these weights.
    binary.getSupportVectors().emplace_back(1.0f, vector);
    multi.getBinaryModels().push_back(binary);
  }
  return multi;
}

void RelExtract(benchmark::State& state) {
  cv::setNumThreads(1);
  test_support::TempFolder folder;
  configuration::Configuration configuration;
  configuration.load(
      tavex::jnx::utilities::Io::fromUTF8(SOURCE_ROOT "/examples/config/extraction.xml"));
  configuration.setStringValue(L"R.Models.ModelPath", folder.path());
  content_analytics::extraction::RELExtractionEngine engine;
  engine.initialize(configuration, L"R");
  std::stringstream stream;
  stream << "12345\n";
  classification::svm::MultiModelSerializer::serialize(model(), stream, true);
  engine.loadRuntimeModelFrom(stream);
  const Document words = page();
  for (auto _ : state) {
    // Each pass extracts from a fresh copy, and the time of copying is part of the result.
    Document document = words;
    benchmark::DoNotOptimize(engine.extract(document));
  }
}
BENCHMARK(RelExtract)->Unit(benchmark::kMillisecond);

void OpenCvDenseScores(benchmark::State& state) {
  cv::setNumThreads(1);
  const Document words = page();
  std::vector<Rectangle> boxes;
  for (const auto& element : words.getElements()) boxes.push_back(element.getRectangle());
  cv::Mat weights(kDimension, kClasses, CV_32F);
  cv::randu(weights, -1.0f, 1.0f);
  cv::Mat dense(static_cast<int>(boxes.size()), kDimension, CV_32F), scores;
  for (auto _ : state) {
    // The matrix is reused, so the fills of the previous pass have to be cleared.
    dense.setTo(0.0f);
    for (int i = 0; i < dense.rows; ++i) {
      const Rectangle& r = boxes[static_cast<std::size_t>(i)];
      const auto [cx, cy] = r.center();
      // Marks one cell of a 3 x 3 division of the page by the box's top left corner: top 452 and
      // left 540 give row 1 and column 1, hence index 4.
      dense.at<float>(i, 3 * (r.top * 3 / 1000) + r.left * 3 / 1000) = 1.0f;
      // Reshaping makes a view, not a copy, so filling the grid writes straight into this row of
      // the matrix.
      cv::Mat grid = dense.row(i).colRange(9, kDimension).reshape(1, 80);
      for (const Rectangle& n : boxes) {
        const auto [nx, ny] = n.center();
        const float d = std::hypot(static_cast<float>(nx - cx), static_cast<float>(ny - cy));
        // Adding 1000 moves offsets from the word's centre into the positive range, in cells of 25
        // units. A word's own 50 x 20 box covers rows 39 to 40 and columns 39 to 41.
        const int r0 = (n.top + 1000 - cy) / 25, r1 = (n.bottom + 1000 - cy) / 25;
        const int c0 = (n.left + 1000 - cx) / 25, c1 = (n.right + 1000 - cx) / 25;
        // The value falls linearly with distance, from 1 for the word itself to 0.5 at 500 units;
        // where boxes share a cell, the later one wins.
        grid(cv::Rect(c0, r0, c1 - c0 + 1, r1 - r0 + 1)).setTo(d > 1000 ? 0.0f : 1 - d / 1000);
      }
    }
    cv::gemm(dense, weights, 1.0, cv::noArray(), 0.0, scores);
    benchmark::DoNotOptimize(scores.data);
  }
}
BENCHMARK(OpenCvDenseScores)->Unit(benchmark::kMillisecond);

}  // namespace
