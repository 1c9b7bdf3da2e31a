// The OCR front end's door: its configuration, then "<operations>" and the content of the
// operations file that the image engine's settings name. The file is always the door's own, so
// the path in the configuration is read but never opened.
#include "field_harvest/common/omra_document.h"
#include "field_harvest/common/omra_image.h"
#include "field_harvest/engines/eqpx_engine.h"
#include "field_harvest/engines/omra_ocr_configuration.h"
#include "jnx/utilities/io.h"
#include "tests/fuzz/door.h"
#include "tests/support/temp_folder.h"

namespace test_support {
namespace {

using namespace tavex::field_harvest;
using namespace ocr_engine::configuration;
using tavex::jnx::utilities::Io;

// Feeds arbitrary bytes to the OCR configuration and engine. readConfiguration cuts the input at
// the first marker, stores the tail as a file, loads the head as a configuration, points both
// operations paths at that file and calls recognise, which runs full-page and then regional OCR.
// The result is true when the input is taken and false on a std::runtime_error; other exceptions
// go on to the caller. configurationSeeds builds inputs in the same two-part form.
constexpr std::string_view kFileBreak = "<operations>";

// Reads nothing: it answers with an empty page, so that only the strings are under test.
class EmptyPageEngine : public ocr_engine::eqpx::IInternalEqpxEngine {
 public:
  EmptyPageEngine* clone() const override { return new EmptyPageEngine(*this); }
  std::unique_ptr<document::IDocument> process(const image::IImage&, const std::wstring&,
                                               int) override {
    auto page = std::make_unique<document::OmraDocument>();
    page->addPage({1, 1});
    return page;
  }
};

void recognise(const OmraOcrConfiguration& configuration, const EngineConfiguration& settings) {
  ocr_engine::eqpx::EqpxEngine engine(std::make_unique<EmptyPageEngine>());
  engine.initialize(settings);
  // The page is built from this object's address, so it is declared first and destroyed after the
  // page.
  tavex::jnx::qpxwrapper::native::QpxImage pixels;
  const image::OmraImage page(&pixels);
  engine.fullPageOcr(page, configuration.getVariantConfigurationName());

  std::vector<OcrField> knownFields;
  std::vector<FieldRegion> regions;
  for (const auto& [kind, fields] : configuration.getFieldConfigurationsByKind()) {
    for (const FieldConfiguration& field : fields) {
      // The result is dropped: the call puts the name through the parser, and a std::runtime_error
      // from it makes readConfiguration refuse the input.
      parseConfigurationName(field.configurationName);
      // Both lists grow in the same step, so equal positions in them describe the same field.
      knownFields.push_back({field.fieldName, L"", {1, 2, 3, 4}, 1});
      regions.push_back({field.fieldName, field.configurationName, field.templateName, {}});
    }
  }
  engine.regionalOcr(page, knownFields, regions);
}

bool readConfiguration(const std::string& bytes) {
  static const TempFolder folder;
  // Without a marker, find gives npos and the minimum makes the whole input configuration. For 10
  // such bytes split is 10, and the start of the tail, 10 + 12, is cut back to 10, which leaves an
  // empty file. An uncapped start would make substr throw std::out_of_range.
  const size_t split = std::min(bytes.find(kFileBreak), bytes.size());
  const std::string file =
      folder.write("operations", bytes.substr(std::min(split + kFileBreak.size(), bytes.size())));
  try {
    tavex::vel::configuration::Configuration tree;
    tree.loadFromString(Io::fromUTF8(bytes.substr(0, split)));
    OmraOcrConfiguration configuration(tree);
    configuration.isFallbackEnabled();
    parseConfigurationName(configuration.getVariantConfigurationName());
    EngineConfiguration settings = configuration.getEngineConfiguration();
    settings.eqpxFindTextOpStringFile = settings.eqpxRecognizeTextOpStringFile = Io::fromUTF8(file);
    configuration.setEngineConfiguration(settings);
    // Reading the fields and writing them back runs the setter as well, before recognise asks for
    // them by kind.
    configuration.setFieldConfigurations(configuration.getFieldConfigurations());
    // Not read back: an inheriting key could lead the path elsewhere.
    recognise(configuration, settings);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

// Neither argument is escaped, so a quote or an ampersand in a value would break the XML. The
// seeds keep their quoted Property tags after the marker, outside the XML.
std::string parameter(const std::string& name, const std::string& value) {
  return "<Parm name=\"" + name + "\" type=\"string\" value=\"" + value + "\"/>";
}

std::string section(const std::string& name, const std::string& content) {
  return "<Section name=\"" + name + "\">" + content + "</Section>";
}

// With `operations` as both strings, which then win over the file.
std::string configurationOf(const std::string& operations) {
  // FieldNames and the sections after it belong together: Total and Date are both listed and both
  // have a section of that name.
  return "<Configuration>" +
         section("AbbyyConfiguration",
                 section("FREngine", parameter("BinPath", "") + parameter("Version", "")) +
                     section("RTREngine", parameter("ResourcesPath", ""))) +
         section("EqpxConfiguration",
                 section("FindText", parameter("OpStringFile", "find.txt") +
                                         parameter("OpStringValue", operations)) +
                     section("RecognizeText", parameter("OpStringFile", "recognize.txt") +
                                                  parameter("OpStringValue", operations))) +
         section("GoogleConfiguration",
                 section("GoogleVisionEngine", parameter("BearerToken", ""))) +
         section("VariantConfiguration", parameter("ConfigurationName", "EQPX_Find")) +
         section("FieldsConfiguration",
                 "<List name=\"FieldNames\"><Parm type=\"string\" value=\"Total\"/>"
                 "<Parm type=\"string\" value=\"Date\"/></List>" +
                     section("Total", parameter("ConfigurationName", "EQPX_Recognize") +
                                          parameter("Template", "Invoice")) +
                     section("Date", parameter("ConfigurationName", "Tesseract_Recognize_English") +
                                         parameter("Template", "Invoice"))) +
         parameter("IsFallbackEnabled", "Yes") + "</Configuration>";
}

Inputs configurationSeeds() {
  // The first seed leaves the operation strings empty and fills the file; the second fills the
  // strings and leaves the file empty, so the two sources are tried apart.
  return {configurationOf("") + std::string(kFileBreak) +
              "_DeviceType_0_DoNoPageDetection__LoadSetting_<Property "
              "Name=\"ZT.LineLabels.01\" Value=\"Total\"/>_LoadSetting_<Property "
              "Name=\"ZT.LineSkipOCR.01\" Value=\"1\"/>_",
          configurationOf("_DeviceType_0_DoNoPageDetection_") + std::string(kFileBreak)};
}

}  // namespace

std::vector<Door> all_doors() {
  return {{"ocr_configuration", readConfiguration, configurationSeeds}};
}

}  // namespace test_support
