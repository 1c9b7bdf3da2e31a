// docs/plugin-actions.md against the plugin: it names every action of the table once and no
// other, and each action reads the kind of argument that its row gives.
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "test_host.h"

namespace webshell::testing {
namespace {

constexpr std::string_view kParametersIncorrect = "The parameters you have sent are incorrect.";

struct Documented {
  std::string kind;
  int rows = 0;
};

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The actions of the reference's tables: each row's first cell holds one or more action names in
// backticks, and its second cell begins with the kind of argument, up to the first colon or blank.
std::map<std::string, Documented> documentedActions(std::string_view reference) {
  std::map<std::string, Documented> actions;
  std::istringstream lines{std::string(reference)};
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("| `q")) continue;
    const std::size_t firstEnd = line.find('|', 1);
    const std::size_t secondEnd = line.find('|', firstEnd + 1);
    if (firstEnd == std::string::npos || secondEnd == std::string::npos) continue;
    const std::string names = line.substr(1, firstEnd - 1);
    const std::string argument = trimmed(line.substr(firstEnd + 1, secondEnd - firstEnd - 1));
    const std::string kind = argument.substr(0, argument.find_first_of(": "));
    for (std::size_t open = names.find('`'); open != std::string::npos;
         open = names.find('`', open + 1)) {
      const std::size_t close = names.find('`', open + 1);
      if (close == std::string::npos) break;
      Documented& documented = actions[names.substr(open + 1, close - open - 1)];
      documented.kind = kind;
      ++documented.rows;
      open = close;
    }
  }
  return actions;
}

std::string referenceText() {
  std::ifstream file(SOURCE_ROOT "/docs/plugin-actions.md");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ActionReference, NamesEveryActionOfTheTableOnceAndNoOther) {
  const std::map<std::string, Documented> documented = documentedActions(referenceText());
  std::set<std::string, std::less<>> table;
  for (const plugin::ActionRow& row : plugin::actionTable()) {
    table.emplace(row.action);
    const auto entry = documented.find(std::string(row.action));
    if (entry == documented.end()) {
      ADD_FAILURE() << row.action << " is not in the reference";
    } else {
      EXPECT_EQ(entry->second.rows, 1) << row.action << " is in more than one row";
    }
  }
  for (const auto& [action, entry] : documented) {
    EXPECT_TRUE(table.contains(action)) << action << " is in the reference but not in the table";
    EXPECT_TRUE(std::set<std::string>({"none", "string", "array", "dictionary", "number", "any"})
                    .contains(entry.kind))
        << action << " has no argument kind: " << entry.kind;
  }
}

TEST(ActionReference, ReadsTheRowsOfATable) {
  const std::map<std::string, Documented> documented = documentedActions(
      "| Action | Argument |\n|---|---|\n"
      "| `qafOne` | none | - |\n"
      "| `qafTwo`, `qafThree` | dictionary: \"imageID\" | - |\n"
      "| `qafTwo` | string | - |\n"
      "Some text naming `qafFour`.\n");
  ASSERT_EQ(documented.size(), 3u);
  EXPECT_EQ(documented.at("qafOne").kind, "none");
  EXPECT_EQ(documented.at("qafThree").kind, "dictionary");
  EXPECT_EQ(documented.at("qafTwo").rows, 2);
}

// The answer that a probe drew, as the page sees it: its status and its message, or nothing.
std::string answerOf(TestHost& host, std::string_view action, std::string_view arguments,
                     const std::string& callbackId) {
  EXPECT_TRUE(host.call(action, arguments, callbackId));
  host.settle();
  const std::vector<Answer> answers = host.answersFor(callbackId);
  if (answers.empty()) return "no answer";
  return (answers[0].ok() ? "success " : "failure ") + toJson(answers[0].message);
}

bool refusesAsParameters(const std::string& answer) {
  return answer == "failure \"" + std::string(kParametersIncorrect) + "\"";
}

// A host with what the actions check before their argument: a capture server, a server
// extractor, the camera view with every experience bound, and a stored image, page, document type
// and document; and arguments of each kind that name them.
struct ProbeHost {
  TestHost host;
  std::map<std::string, std::string> ofKind;

  ProbeHost() {
    host.platform().cameraPermission().setStatus(platform::CameraAuthorization::Authorized);
    host.platform().randomSource().scriptDraws(9999, {41});
    host.call("qahCaptureServerCreate",
              R"([{"serverUrl": "http://capture", "serverType": "SERVER_VRL"}])", "setup");
    host.call("qahServerExtractorCreate",
              R"([{"serverUrl": "http://extract", "serverType": "SERVER_VRL"}])", "setup");
    host.call("qajGetImageCaptureControlID", "[]", "setup");
    host.call("qajAddCameraView", R"([{"x": 0, "y": 0, "width": 320, "height": 400,
                                       "visibility": true}])",
              "setup");
    for (const char* bind :
         {"qajFCEBindCaptureControl", "qajCHEBindCaptureControl", "qajDCBindCaptureControl",
          "qajPCBindCaptureControl", "qajSCBindCaptureControl"}) {
      host.call(bind, "[42]", "setup");
    }
    const std::string image = host.storePicture(testPicture(16, 12));
    const host::Value page = host.answer("qahCreatePageObject", "[]", "page").message;
    const host::Value type =
        host.answer("qahCreateDocumentTypeWithFieldTypes", "[[]]", "type").message;
    const std::string typeName = *entryOf(type, "typeName").asString();
    const host::Value document =
        host.answer("qahCreateDocumentWithDocumentType", "[\"" + typeName + "\"]", "document")
            .message;
    const std::string pageID = *entryOf(page, "pageID").asString();
    const std::string documentID = *entryOf(document, "documentID").asString();
    host.settle();
    ofKind["string"] = "[\"" + image + "\"]";
    ofKind["array"] = "[[\"" + image + "\", \"" + image + "\"]]";
    ofKind["dictionary"] = R"([{"imageID": ")" + image + R"(", "pageID": ")" + pageID +
                           R"(", "documentID": ")" + documentID + R"(", "side": "BACK",
        "documentTypeName": ")" +
                           typeName + R"(", "filePath": "probe.png", "format": "SQL",
        "projectName": "p", "region": "US", "IDType": 0, "imageIDs": [")" +
                           image + R"("],
        "serverUrl": "http://probe", "serverType": "SERVER_VRL", "username": "u", "password": "p",
        "x": 0, "y": 0, "width": 10, "height": 10, "guidingLine": "OFF", "focusAgain": true,
        "resolutioniOS": 1, "focusAreasiOS": {"width": 1, "height": 1}, "generateOutputImage": 1,
        "captureExperinceType": "DocumentExperience", "quickExtractionSettings": {},
        "ImageCaptureControlID": 42, "CaptureExperienceOptions": {}, "LookAndFeel": {}}])";
    ofKind["number"] = "[42]";
  }
};

// Each action answers an argument of a kind that its row does not give as it answers null, and
// one that reads nothing, or anything, refuses no argument as the parameters; a capture control
// ID is taken as a number or as a text of digits.
TEST(ActionReference, EachActionReadsTheKindOfArgumentItsRowGives) {
  const std::map<std::string, Documented> documented = documentedActions(referenceText());
  const std::string kinds[] = {"string", "array", "dictionary", "number"};
  for (const plugin::ActionRow& row : plugin::actionTable()) {
    const auto entry = documented.find(std::string(row.action));
    if (entry == documented.end()) continue;
    const std::string& kind = entry->second.kind;
    ProbeHost probe;
    int call = 0;
    const auto answer = [&](const std::string& arguments) {
      return answerOf(probe.host, row.action, arguments, "probe" + std::to_string(call++));
    };
    if (kind == "none" || kind == "any") {
      std::vector<std::string> sent = {"[7]", "[\"\"]", "[{}]", "[[]]"};
      if (kind == "none") sent.insert(sent.end(), {"[]", "[null]"});
      for (const std::string& arguments : sent) {
        EXPECT_FALSE(refusesAsParameters(answer(arguments)))
            << row.action << " refuses " << arguments << " though its row reads " << kind;
      }
      continue;
    }
    const std::string null = answer("[null]");
    EXPECT_TRUE(null.starts_with("failure")) << row.action << " takes null: " << null;
    for (const std::string& other : kinds) {
      if (other == kind || (kind == "number" && other == "string")) continue;
      EXPECT_EQ(answer(probe.ofKind[other]), null)
          << row.action << " reads " << other << " where its row gives " << kind;
    }
    if (kind != "number") continue;
    for (const std::string arguments : {"[42]", "[\"42\"]"}) {
      EXPECT_FALSE(refusesAsParameters(answer(arguments)))
          << row.action << " refuses " << arguments;
    }
  }
}

}  // namespace
}  // namespace webshell::testing
