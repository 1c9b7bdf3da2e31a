#include <boost/algorithm/string.hpp>

#include "tests/vel/validation/fixtures.h"
#include "vel/validation/name/name_validation_engine.h"

namespace tavex::vel::validation {
namespace {

const Keys kName = {{"EngineType", "NameValidationEngine"},
                    {"OutLabels", {"L", "F"}},
                    {"OutLabelMeanings", {"last", "first"}},
                    {"Format", "Standard"},
                    {"CreateOutputFields", "Always"}};

struct Name {
  std::string meanings;  // Separated by spaces.
  std::string text;
  std::string parts;  // Separated by "|", in the order of the meanings.
  bool isValid = true;
};

void expectSplits(const char* format, const std::vector<Name>& names) {
  for (const Name& name : names) {
    Texts meanings, parts, labels, after = {"A=" + name.text};
    boost::split(meanings, name.meanings, boost::is_any_of(" "));
    boost::split(parts, name.parts, boost::is_any_of("|"));
    for (const std::string& part : parts) {
      labels.push_back("P" + std::to_string(labels.size()));
      after.push_back(labels.back() + "=" + part + "@0.1");
    }
    const Keys keys = {{"Format", format}, {"OutLabels", labels}, {"OutLabelMeanings", meanings}};
    expectRuns<NameValidationEngine>(kName, {{keys, {after.front()}, after, name.isValid}});
  }
}

TEST(NameValidationEngine, SplitsStandardNames) {
  expectSplits(
      "Standard",
      {
          {"first middle last ordinal", "MR JOHN PAUL DE LA CRUZ JR.", "JOHN|PAUL|DE LA CRUZ|JR"},
          {"first middle last ordinal", "JOSÉ Pérez", "JOSÉ||Pérez|"},
          {"first middle last", "NAME: J.R. SMITH", "J|R|SMITH"},
          {"first middle last", "JOHN PAUL GEORGE SMITH", "JOHN|PAUL GEORGE|SMITH"},
          {"first middle last", "SMITH", "||SMITH", kInvalid},
          {"first middle last", "MR", "||", kInvalid},
          {"first last", "J.R. SMITH", "J.R.|SMITH", kInvalid},
          {"first last", "DON DE", "DON|DE"},
          {"last first middle", "VAN DER BERG HOOG, PIETER JAN", "VAN DER BERG HOOG|PIETER|JAN"},
          {"last first middle", "SMITH JOHN PAUL.", "SMITH|JOHN|PAUL"},
          {"last", "Name: John P. Smith", "John P Smith"},
          {"last", "O'NEIL", "O'NEIL", kInvalid},
      });
}

TEST(NameValidationEngine, SplitsLatinAmericanNames) {
  expectSplits("LatinAmerica",
               {
                   {"first last", "DON JUAN PEREZ", "JUAN|PEREZ"},
                   {"first last", "JUAN CARLOS PEREZ GOMEZ", "JUAN|CARLOS PEREZ GOMEZ"},
                   {"first middle last ordinal", "JUAN PEREZ GOMEZ Hijo", "JUAN||PEREZ GOMEZ|Hijo"},
               });
}

TEST(NameValidationEngine, LosesNoWordAndTakesNoSuffixForAName) {
  expectSplits(
      "Standard",
      {
          {"last first middle ordinal", "SMITH JR, JOHN", "SMITH|JOHN||JR"},
          {"last first middle", "SMITH JR, JOHN", "SMITH JR|JOHN|"},
          {"first middle ordinal last", "JOHN PAUL GEORGE SMITH", "JOHN|PAUL GEORGE||SMITH"},
          {"first middle ordinal last", "JOHN PAUL GEORGE III SMITH", "JOHN|PAUL GEORGE|III|SMITH"},
          {"first middle last ordinal", "MR. JOHN PAUL GEORGE SMITH JR.",
           "JOHN|PAUL GEORGE|SMITH|JR"},
      });
}

TEST(NameValidationEngine, AppendsOutputsInLabelOrderByItsCreationRule) {
  const Keys onValid = {{"CreateOutputFields", "OnEngineValid"}};
  const Keys joined = {{"InLabels", {"A", "Absent", "B"}}};
  expectRuns<NameValidationEngine>(
      kName,
      {{onValid, {"A=X Y", "F=old"}, {"A=X Y", "F=old", "F=Y@0.1", "L=X@0.1"}, kValid},
       {onValid, {"A=X-1 Y", "A=X Y"}, {"A=X-1 Y", "A=X Y"}, kInvalid},
       {{}, {}, {"L=@0.1", "F=@0.1"}, kInvalid},
       {joined, {"B=Y", "A=X"}, {"B=Y", "A=X", "F=Y@0.1", "L=X@0.1"}, kValid},
       {joined, {"A=X Y", "B=1", "B=2"}, {"A=X Y", "B=1", "B=2", "L=@0.1", "F=@0.1"}, kInvalid}});
}

TEST(NameValidationEngine, RefusesBadSections) {
  expectRefusals<NameValidationEngine>(
      kName,
      {{{{"InLabels", Texts()}}, "Must have at least input label"},
       {{{"OutLabels", Texts(5, "x")}}, "Cannot have more than four output labels"},
       {{{"OutLabels", {"L"}}}, "Output labels and meanings must have equal size"},
       {{{"OutLabelMeanings", {"last", "First"}}}, "Output label meaning not supported (First)"},
       {{{"Format", "latinamerica"}}, "Name format not supported (latinamerica)"},
       {{{"CreateOutputFields", "always"}}, "Invalid parameter .CreateOutputFields"}});
}

}  // namespace
}  // namespace tavex::vel::validation
