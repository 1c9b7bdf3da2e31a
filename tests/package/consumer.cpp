// A C++ host of the detection library and of the main library's services that hosts build
// themselves: it converts a buffer, writes and reads the picture back, passes it through the
// engine's record, finds a card with the page detector built by name and with a multi-detector of
// its own, reads a passport's zone through the MRZ extraction engine, trains the SMO trainer and
// reads constants that the main library exports.
// Argument: a photographed passport page.

#include <eqpx.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "vel/classification/svm/smo_linear_binary_trainer.h"
#include "vel/content_analytics/extraction/extraction_engine.h"
#include "vel/content_analytics/extraction/mrz/mrz_extraction_engine.h"
#include "vel/mrz/mrz_parser_common.h"
#include "vel/xqpx/InputOutput/conversion.h"
#include "vel/xqpx/InputOutput/conversion_eqpx.h"
#include "vel/xqpx/core/error.h"
#include "vel/xqpx/core/image_files.h"
#include "vel/xqpx/detection/MultiDetector/multi_detector.h"
#include "vel/xqpx/detection/detector_factory.h"

using namespace tavex::vel;
namespace fs = std::filesystem;

namespace {

int failures = 0;

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

// A light card of 800 by 520 pixels at (200, 150), on a dark desk, as rows of BGR bytes.
constexpr int kWidth = 1200, kHeight = 900;
const cv::Rect kCard(200, 150, 800, 520);

std::vector<uint8_t> cardOnDesk() {
  std::vector<uint8_t> pixels(kWidth * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool card = kCard.contains({x, y});
      uint8_t* pixel = &pixels[(y * kWidth + x) * 3];
      pixel[0] = card ? 225 : 40;
      pixel[1] = card ? 228 : 50;
      pixel[2] = card ? 230 : 60;
    }
  }
  return pixels;
}

// Whether the four corners lie within a few pixels of the card's.
bool foundTheCard(const xqpx::detection::Document& document) {
  const auto& corners = document.boundary.corners;
  if (corners.size() != 4) return false;
  const cv::Point2f expected[] = {kCard.tl(),
                                  {float(kCard.br().x), float(kCard.y)},
                                  kCard.br(),
                                  {float(kCard.x), float(kCard.br().y)}};
  for (int i = 0; i < 4; ++i) {
    if (std::hypot(corners[i].x - expected[i].x, corners[i].y - expected[i].y) > 8) return false;
  }
  return true;
}

void findsTheCard(const xqpx::QpxImage& scene) {
  auto& factory = xqpx::detection::DetectorFactory::getInstance();
  const std::unique_ptr<xqpx::detection::Detector> page(factory.CreateDetector(L"MRFDetector"));
  page->configure(configuration::Configuration(), L"Page");
  page->process(scene);
  check(foundTheCard(page->getDocument()), "the page detector finds the card");

  // The factory knows only the page and MRZ detectors: a host builds the multi-detector itself.
  configuration::Configuration settings;
  settings.loadFromString(
      LR"(<Configuration>
      <Section name="Still">
        <Parm name="DetectorType" type="string" value="MultiDetector"/>
        <Parm name="Mode" type="string" value="Still"/>
        <Parm name="ConcurrentThreadsCount" type="int" value="2"/>
        <List name="DetectorConfigurations">
          <Parm type="string" value="Page"/><Parm type="string" value="Zone"/>
        </List>
      </Section>
      <Section name="Page"><Parm name="DetectorType" type="string" value="MRFDetector"/></Section>
      <Section name="Zone">
        <Parm name="DetectorType" type="string" value="MrzDetector"/>
        <Parm name="MaxSideSize" type="int" value="2000"/>
      </Section>
    </Configuration>)");
  xqpx::detection::MultiDetector multi;
  multi.configure(settings, L"Still");
  multi.process(scene);
  check(foundTheCard(multi.getDocument()), "the multi-detector finds the card");
  check(multi.getDocument().name == L"MRFDetector", "the page detector's result wins");
  const xqpx::QpxImage card = multi.getProcessedImage();
  check(card.width() > 700 && card.xDpi() > 0, "the multi-detector cuts the card out");
}

void readsTheZone(const std::string& passport) {
  configuration::Configuration settings;
  settings.loadFromString(
      LR"(<Configuration>
      <Section name="Passport">
        <Parm name="EngineType" type="string" value="MRZExtractionEngine"/>
        <Parm name="Debug" type="bool" value="no"/>
        <Section name="Alpha">
          <Section name="Extraction">
            <Parm name="minimumNumCharacters" type="int" value="10"/>
            <Parm name="MaXAllowableMissMatchCharacters" type="int" value="1"/>
            <List name="FieldNames">
              <Parm type="string" value="DocNumber"/><Parm type="string" value="DateOfBirth"/>
            </List>
          </Section>
          <Section name="MRZLocator">
            <Parm name="StandardSizeID" type="int" value="103"/>
            <Parm name="MinMRZContrast" type="float" value="0.25"/>
          </Section>
        </Section>
      </Section>
    </Configuration>)");
  content_analytics::extraction::MRZExtractionEngine engine;
  engine.initialize(settings, L"Passport");
  const xqpx::QpxImage page = xqpx::loadFromFile(passport);
  document::Document document;
  document.addPage(0, page.width(), page.height());
  document.getPage(0).setPageImageFileName(passport, 0);
  check(engine.extract(document), "the engine extracts");
  std::wstring number;
  for (const document::Field& field : document.getFields()) {
    if (field.getLabel() == L"DocNumber") number = field.getValue();
  }
  check(number == L"L898902C3", "the zone's document number is read");
}

void trainsTheSmoTrainer() {
  using classification::svm::FeatureVector;
  std::vector<FeatureVector> points(2, FeatureVector(1));
  points[0](0) = 1;
  points[1](0) = -1;
  classification::svm::SMOLinearBinaryTrainer trainer;
  const auto model = trainer.train(points, {1, -1}, {1, 1}, {});
  const std::vector<float> alphas = trainer.getAlphas();
  check(alphas.size() == 2 && std::abs(alphas[0] - 0.5f) < 1e-4f, "the multipliers are 0.5");
  check(std::abs(model.getThreshold()) < 1e-4f, "the threshold is 0");
}

// Data that a library exports and sets as it is loaded is one object in the process: the host reads
// what the library set, not a copy of its own taken before.
void readsExportedConstants() {
  check(content_analytics::extraction::EXTRACTION_ENGINE_VERSION == L"1.0.0",
        "the extraction engines' version is 1.0.0");
  check(mrz::MRZParserCommon::CountryCodes3[0] == L"ABW", "the first country code is ABW");
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 2 || EQPX_Init(eqpx_init_type{}) < 0) return 2;
  // The consumer's own folder, which it removes again.
  const fs::path folder =
      fs::temp_directory_path() / ("docsight-consumer-" + std::to_string(getpid()));
  fs::create_directories(folder);
  try {
    const std::vector<uint8_t> pixels = cardOnDesk();
    const xqpx::QpxImage converted =
        xqpx::convertFromBuffer(pixels.data(), kWidth, kHeight, kWidth * 3, 24, 3, true);
    const std::string file = (folder / "scene.png").string();
    check(xqpx::saveToFile(converted, file), "the scene is written");
    const xqpx::QpxImage scene = xqpx::loadFromFile(file);
    check(scene.width() == kWidth && scene.height() == kHeight, "the scene is read back");
    eqpx_image_type record;
    EQPX_InitImage(&record);
    xqpx::convertToEqpxImage(scene, &record, false);
    xqpx::QpxImage back;
    xqpx::convertFromEqpxImage(&record, back, true);
    EQPX_ReleaseImage(&record);
    check(back.width() == kWidth && back.height() == kHeight, "the scene goes through the engine");
    findsTheCard(scene);
    readsTheZone(arguments[1]);
    trainsTheSmoTrainer();
    readsExportedConstants();
  } catch (const core::Exception& error) {
    check(false, error.what());
  } catch (const std::exception& error) {
    check(false, error.what());
  }
  fs::remove_all(folder);
  EQPX_Shutdown();
  return failures == 0 ? 0 : 1;
}
