// The front end's whole-page readings against the bare calls they are made of, on a 300-dpi A4
// page of prose, and regional readings in one language.
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <opencv2/imgproc.hpp>

#include "field_harvest/common/omra_document.h"
#include "field_harvest/common/omra_image.h"
#include "field_harvest/engines/binarizing_tesseract_engine.h"
#include "field_harvest/engines/eqpx_engine.h"
#include "field_harvest/engines/tesseract_engine.h"
#include "field_harvest/tesseract/internal_tesseract_engine_factory.h"
#include "field_harvest/tesseract/pix_conversion.h"
#include "jnx/qpxwrapper/qpx.h"
#include "jnx/utilities/io.h"
#include "tests/support/documents.h"

namespace {

using namespace tavex::field_harvest;
using tavex::jnx::qpxwrapper::native::Qpx;
using tavex::jnx::qpxwrapper::native::QpxImage;

constexpr int kDpi = 300;
constexpr char kBinarization[] =
    "_DeviceType_0_DoNoPageDetection__DoEnhancedBinarization__DoDespeck_10";
// Differs from kBinarization in its last step alone: recognition takes the place of the
// despeckling, so one processPage call both cleans the page and reads it.
constexpr char kFindText[] =
    "_DeviceType_0_DoNoPageDetection__DoEnhancedBinarization__DoRecognizeTextMP_";

// Renders the page once, on the first call, and hands the same image to each benchmark afterwards.
// The size is A4 at kDpi: 210 mm / 25.4 * 300 is about 2480 pixels across, and 297 mm gives 3508
// down.
QpxImage& a4Page() {
  static QpxImage page = [] {
    // No benchmark below makes this call itself; it happens once, ahead of the first image built
    // from pixels.
    Qpx::initialize();
    cv::Mat gray;
    cv::cvtColor(test_support::render_prose_page({2480, 3508}), gray, cv::COLOR_BGR2GRAY);
    QpxImage image;
    // `gray` is destroyed when this lambda returns while the page lives on, so the image has to
    // own a copy of the pixels.
    image.fromMat(gray, /*copy=*/true, /*packBinary=*/false, kDpi);
    return image;
  }();
  return page;
}

// Widens byte by byte, which is right for ASCII such as the operation strings above but would
// garble multi-byte UTF-8.
std::wstring wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }

std::unique_ptr<ocr_engine::tvx_tesseract::TesseractEngine> tesseractEngine() {
  auto engine = std::make_unique<ocr_engine::tvx_tesseract::TesseractEngine>(
      std::make_unique<ocr_engine::tvx_tesseract::BinarizingInternalTesseractEngine>(
          ocr_engine::tvx_tesseract::InternalTesseractEngineFactory().create()),
      std::make_unique<document::OmraDocumentFactory>());
  // The find-text option carries the binarization operations here, the same string that the bare
  // benchmark below gives to processPage, so both sides are asked for the same page cleaning.
  engine->initialize(
      {.eqpxFindTextOpStringValue = wide(kBinarization), .tesseractDataPath = TESSDATA_FOLDER});
  return engine;
}

void TesseractFullPage(benchmark::State& state) {
  const auto engine = tesseractEngine();
  const image::OmraImage view(&a4Page());
  // Loads the language data, as the bare API does before its loop.
  size_t words = engine->fullPageOcr(view, L"Tesseract_Find_English")->getElements().size();
  for (auto _ : state)
    words = engine->fullPageOcr(view, L"Tesseract_Find_English")->getElements().size();
  // The count from the last iteration, not a sum, so it can be set beside the bare benchmark's
  // figure as a check that both read about the same text.
  state.counters["words"] = static_cast<double>(words);
}

// The binarisation and a recognition of its result, with the words read out.
void BareBinarizationAndTesseract(benchmark::State& state) {
  tesseract::TessBaseAPI api;
  const std::string path = tavex::jnx::utilities::Io::toUTF8(TESSDATA_FOLDER);
  api.Init(path.c_str(), "eng", tesseract::OEM_LSTM_ONLY);
  // Without this the API takes the whole image for a single block of text; PSM_AUTO adds the
  // layout analysis.
  api.SetPageSegMode(tesseract::PSM_AUTO);
  size_t words = 0;
  for (auto _ : state) {
    // Declared inside the loop, so each iteration starts with an empty image and report and also
    // pays for their release.
    QpxImage binarised;
    std::string report;
    Qpx::processPage(a4Page(), kBinarization, binarised, report);
    const auto pix = ocr_engine::tvx_tesseract::pixOfImage(image::OmraImage(&binarised));
    api.SetImage(pix.get());
    // Has to follow SetImage, since a new image brings its own resolution with it.
    api.SetSourceResolution(kDpi);
    api.Recognize(nullptr);
    // The caller owns the iterator. It reads results held by `api`, so it must go before the next
    // SetImage replaces them, as it does at the end of each iteration.
    const std::unique_ptr<tesseract::ResultIterator> word(api.GetIterator());
    // Reset per iteration; otherwise two iterations would report twice the words of the page.
    words = 0;
    // A new iterator already stands on the first word, so the word is read before the first Next.
    do {
      const std::unique_ptr<char[]> text(word->GetUTF8Text(tesseract::RIL_WORD));
      int left, top, right, bottom;
      word->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
      benchmark::DoNotOptimize(word->Confidence(tesseract::RIL_WORD));
      // The text is null where there is no word, so a page without any text counts 0 although the
      // body runs once.
      words += text != nullptr;
    } while (word->Next(tesseract::RIL_WORD));
  }
  state.counters["words"] = static_cast<double>(words);
}

// No reading is made before the loop, unlike in TesseractFullPage, so the engine's first full-page
// reading is timed with the rest.
void EqpxFullPage(benchmark::State& state) {
  ocr_engine::eqpx::EqpxEngine engine(std::make_unique<ocr_engine::eqpx::InternalEqpxEngine>());
  engine.initialize({.eqpxFindTextOpStringValue = wide(kFindText)});
  const image::OmraImage view(&a4Page());
  size_t words = 0;
  for (auto _ : state) words = engine.fullPageOcr(view, L"EQPX_Find")->getElements().size();
  state.counters["words"] = static_cast<double>(words);
}

void BareProcessPageAndZepl(benchmark::State& state) {
  for (auto _ : state) {
    QpxImage result;
    std::string report;
    std::string xml;
    Qpx::processPage(a4Page(), kFindText, result, report);
    // Takes the image and the report that processPage has just filled, so the two calls cannot
    // change places.
    Qpx::createZepl(result, report, "", xml);
    benchmark::DoNotOptimize(xml.data());
  }
}

// Ten one-line regions in English: the language data loads once for the engine.
void TesseractRegionsInOneLanguage(benchmark::State& state) {
  const auto engine = tesseractEngine();
  const image::OmraImage view(&a4Page());
  std::vector<FieldRegion> regions;
  for (int line = 0; line < 10; ++line) {
    const int top = 150 + 75 * line;
    regions.push_back({L"F" + std::to_wstring(line),
                       L"Tesseract_Recognize_English",
                       L"T",
                       {100, top, 2380, top + 75}});
  }
  engine->regionalOcr(view, {}, regions);  // Loads the language data.
  for (auto _ : state) benchmark::DoNotOptimize(engine->regionalOcr(view, {}, regions));
  // The total over the run, 10 regions * 3 iterations = 30, which kIsRate divides by the measured
  // time to give regions per second.
  state.counters["regions"] = benchmark::Counter(
      static_cast<double>(regions.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

// What every recognition pays to start Tesseract again with the languages it has loaded.
void TesseractInitWithLoadedLanguage(benchmark::State& state) {
  tesseract::TessBaseAPI api;
  const std::string path = tavex::jnx::utilities::Io::toUTF8(TESSDATA_FOLDER);
  // Loads the data outside the timing. The loop must repeat these same arguments on the same
  // object, because another path, language or mode would make Init load afresh.
  api.Init(path.c_str(), "eng", tesseract::OEM_LSTM_ONLY);
  for (auto _ : state)
    benchmark::DoNotOptimize(api.Init(path.c_str(), "eng", tesseract::OEM_LSTM_ONLY));
}

}  // namespace

BENCHMARK(TesseractInitWithLoadedLanguage)->Unit(benchmark::kMillisecond);
BENCHMARK(TesseractFullPage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BareBinarizationAndTesseract)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(EqpxFullPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareProcessPageAndZepl)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TesseractRegionsInOneLanguage)->Unit(benchmark::kMillisecond)->Iterations(3);
