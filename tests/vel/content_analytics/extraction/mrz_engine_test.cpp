#include "vel/content_analytics/extraction/mrz/mrz_extraction_engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/qpxwrapper/qpx_image.h"
#include "tests/support/documents.h"
#include "tests/support/temp_folder.h"
#include "tests/vel/content_analytics/extraction/extraction_fixtures.h"

namespace {

using namespace extraction_test;
using tavex::jnx::utilities::Io;
using tavex::vel::content_analytics::extraction::MRZExtractionEngine;

class MRZEngine : public testing::Test {
 protected:
  MRZEngine() {
    tavex::jnx::qpxwrapper::native::Qpx::initialize();
    std::string text =
        Io::readWholeTextFile(SOURCE_ROOT "/examples/config/passport_extraction.xml");
    const std::string section = "<Section name=\"Passport\">";
    text.insert(text.find(section) + section.size(),
                "<Parm name='EngineType' type='string' value='MRZExtractionEngine'/>"
                "<Parm name='Debug' type='bool' value='yes'/>"
                "<Parm name='DebugFile' type='string' value='" +
                    folder.file("mrz.log") + "'/>");
    configuration.loadFromString(Io::fromUTF8(text));
    configuration.setIntValue(L"Passport.Alpha.MRZLocator.StandardSizeID", 103);
    configuration.setWStringValues(L"Passport.Alpha.Extraction.FieldNames",
                                   std::vector<std::wstring>{L"DocNumber", L"DocClassName"});
    engine.initialize(configuration, L"Passport");
  }

  Document withImage(const std::string& path) {
    Document document;
    document.setName(L"NAME");
    document.addPage(0, 1476, 1038);
    document.getPage(0).setPageImageFileName(path, 0);
    document.addField(0, Rectangle(1, 1, 5, 5), L"A", L"a", 1.0f);
    document.addField(0, Rectangle(1, 1, 5, 5), L"B", L"b", 1.0f);
    return document;
  }

  test_support::TempFolder folder;
  Configuration configuration;
  MRZExtractionEngine engine;
};

TEST_F(MRZEngine, AddsTheZonesFieldsAfterTheDocumentsOwn) {
  tavex::jnx::qpxwrapper::native::QpxImage image;
  image.fromMat(test_support::render_mrz_document(test_support::kPassportZone, 300), true, false,
                300);
  image.toFile(folder.file("p.bmp"), 90);
  Document document = withImage(folder.file("p.bmp"));
  EXPECT_TRUE(engine.extract(document));
  EXPECT_EQ(fieldTexts(document), (std::vector<std::string>{"A=a", "B=b", "DocNumber=L898902C3",
                                                            "DocClassName=Passport"}));

  Document missing = withImage(folder.file("missing.bmp"));
  EXPECT_TRUE(engine.extract(missing));
  EXPECT_EQ(fieldTexts(missing), (std::vector<std::string>{"A=a", "B=b"}));

  EXPECT_FALSE(engine.addTrainingDocument(missing, -1));
  EXPECT_TRUE(engine.trainModel());
  const auto status = engine.getModelStatus();
  EXPECT_TRUE(status.isReady && !status.isTrainable);
  EXPECT_EQ(status.engineType + status.modelName + status.modelVersion,
            L"MRZExtractionEngineNoneNone");

  std::stringstream log;
  log << std::ifstream(folder.file("mrz.log")).rdbuf();
  EXPECT_EQ(log.str().find("[Passport] Initializing\n\n[Passport] Extracting document (NAME)\n"),
            0u);
  EXPECT_NE(log.str().find("[Passport] Train model (no operation)\n"), std::string::npos);

  configuration.setWStringValue(L"Passport.EngineType", L"RELExtractionEngine");
  EXPECT_THROW(engine.initialize(configuration, L"Passport"), std::runtime_error);
}

}  // namespace
