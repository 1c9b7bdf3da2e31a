#include "tests/support/temp_folder.h"
#include "tests/vel/validation/fixtures.h"
#include "vel/validation/script/script_validation_engine.h"

namespace tavex::vel::validation {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class ScriptValidationEngineTest : public testing::Test {
 protected:
  // Runs the validate phase over `document` and returns the script's errors.
  Texts run(const std::string& script) {
    folder.write("Customization.script", script);
    ScriptValidationEngine engine;
    engine.initialize(configuration::ConfigurationWriter()
                          .beginSection(L"MultiExtractionEngine")
                          .beginSection(L"Models")
                          .string(L"ModelPath", Io::fromUTF8(folder.path()))
                          .build());
    return engine.validate(document);
  }

  test_support::TempFolder folder;
  Document document = documentOf({"A=x", "B=y", "B=z"});
};

TEST_F(ScriptValidationEngineTest, HooksSeeEarlierChangesButAddedFieldsGetNoCall) {
  EXPECT_THAT(run(R"(
    function validateB(f) return {{index=2, label="B", value=f[2].value.."é"},
                                  {index="2", label="C", value=#f, confidence=0.25}} end
    function validateC(f) error("called") end)"),
              ElementsAre());
  EXPECT_EQ(fieldsOf(document), Texts({"A=x", "B=y", "B=zéé", "C=3@0.25"}));
  EXPECT_EQ(document.getField(1).getRectangle().left, 1);
  EXPECT_EQ(document.getField(3).getRectangle().left, 2);
}

TEST_F(ScriptValidationEngineTest, SkipsBadIndexesAndStopsAtAMalformedUpdate) {
  run(R"(function validateA(f) return {
    {index=3, label="A", value="past"}, {index=-1, label="A", value="before"}, {index=0/0}, {},
    {index=0, label="B", value="moved", confidence="high"},
    {index=0, label="A"}, {index=0, label="A", value="late"}} end
    function validateB(f) return "text" end)");
  EXPECT_EQ(fieldsOf(document), Texts({"A=x", "B=moved@0", "B=z"}));
  EXPECT_EQ(document.getField(1).getRectangle().left, 0);
}

TEST_F(ScriptValidationEngineTest, ReportsScriptErrorsAndGoesOn) {
  EXPECT_THAT(run("function ("), ElementsAre(HasSubstr("Customization.script:1")));
  EXPECT_THAT(run(R"(
    local trap = {__index = function() error("trap") end}
    function validateA(f) return {{index=0, label="A", value="kept"}, setmetatable({}, trap)} end
    setmetatable(_G, trap)
    error({}))"),
              ElementsAre(HasSubstr("not a string"), HasSubstr("trap"), HasSubstr("trap"),
                          HasSubstr("trap")));
  EXPECT_EQ(fieldsOf(document).front(), "A=kept");

  EXPECT_THAT([&] { run("function validateA(f) return {{index=0, label='', value=''}} end"); },
              FailsWith("[05009]"));
}

}  // namespace
}  // namespace tavex::vel::validation
