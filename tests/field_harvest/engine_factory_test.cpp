// The OCR engine factory.
#include <gtest/gtest.h>

#include "field_harvest/common/engine_lock.h"
#include "field_harvest/engines/eqpx_engine.h"
#include "field_harvest/engines/ocr_engine_factory.h"
#include "field_harvest/engines/tesseract_engine.h"
#include "tests/field_harvest/fixtures.h"

namespace field_harvest_test {
namespace {

using namespace tavex::field_harvest::ocr_engine;
using configuration::EngineKind;

std::string failureOf(EngineKind kind) {
  try {
    OcrEngineFactory().create(kind);
  } catch (const std::runtime_error& failure) {
    return failure.what();
  }
  return "none";
}

TEST(OcrEngineFactoryTest, MakesTheEnginesOfThisPlatform) {
  const OcrEngineFactory factory;
  for (int kind : {0, 5, -1}) EXPECT_EQ(factory.create(static_cast<EngineKind>(kind)), nullptr);
  EXPECT_EQ(factory.create(std::wstring(L"Nothing_Find")), nullptr);
  EXPECT_NE(dynamic_cast<eqpx::EqpxEngine*>(factory.create(configuration::Eqpx).get()), nullptr);
  EXPECT_EQ(failureOf(configuration::Abbyy), "ABBYY engine is not supported on this platform");
  EXPECT_EQ(failureOf(configuration::Google),
            "TavexNitide engine is not supported on this platform");
  EXPECT_EQ(failureOf(configuration::Tesseract),
            "Tesseract engine must be initialized explicitly on this platform");

  const RecordingBridge bridge;
  const auto engine =
      cloned(static_cast<const IOcrEngineFactory&>(factory))->create(L"tesseract_x");
  EXPECT_NE(dynamic_cast<tvx_tesseract::TesseractEngine*>(engine.get()), nullptr);
}

}  // namespace
}  // namespace field_harvest_test
