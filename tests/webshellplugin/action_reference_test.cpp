// docs/plugin-actions.md against the plugin: it names every action of the table once and no
// other, each action reads the kind of argument that its row gives, and none calls a member of
// the kit's environment that its row, its section and its service's line of the members' table
// leave out.
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "recording_kit.h"
#include "test_host.h"

namespace webshell::testing {
namespace {

constexpr std::string_view kParametersIncorrect = "The parameters you have sent are incorrect.";
constexpr std::string_view kMembersSection = "Which members each service calls";

using Names = std::set<std::string, std::less<>>;

struct Documented {
  std::string kind;
  int rows = 0;
  std::string section;
  Names members;  // named in the row's last cell
};

struct Reference {
  std::map<std::string, Documented> actions;
  std::vector<std::string> sections;  // in the page's order
  // The members that each section names in its text, outside its tables.
  std::map<std::string, Names> sectionMembers;
  // The members' table: each service's line, and the one of every service.
  std::map<std::string, Names> serviceMembers;
};

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::vector<std::string> cellsOf(std::string_view row) {
  std::vector<std::string> cells;
  for (std::size_t at = 1, end; (end = row.find('|', at)) != std::string_view::npos; at = end + 1)
    cells.push_back(trimmed(row.substr(at, end - at)));
  return cells;
}

std::vector<std::string> namesInBackticks(std::string_view text) {
  std::vector<std::string> names;
  for (std::size_t open = text.find('`'); open != std::string_view::npos;) {
    const std::size_t close = text.find('`', open + 1);
    if (close == std::string_view::npos) break;
    names.emplace_back(text.substr(open + 1, close - open - 1));
    open = text.find('`', close + 1);
  }
  return names;
}

// The environment's members among the names in backticks, without their arguments; the
// platform's ("platform.camera") and the kit objects' ("tvxQAHPage.setSide") are left out.
Names environmentMembers(std::string_view text) {
  Names members;
  for (const std::string& name : namesInBackticks(text)) {
    const std::string member = name.substr(0, name.find('('));
    if (member.find('.') == std::string::npos) members.insert(member);
  }
  return members;
}

// An action's row names one or more actions in backticks in its first cell, gives the kind of
// their argument at the head of its second (up to a colon or a blank) and the members they call
// in its last. A line of the members' table names a service's section in its first cell.
Reference readReference(std::string_view text) {
  Reference reference;
  std::string section;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("## ")) reference.sections.push_back(section = line.substr(3));
    if (!line.starts_with("|")) {
      reference.sectionMembers[section].merge(environmentMembers(line));
      continue;
    }
    const std::vector<std::string> cells = cellsOf(line);
    if (section == kMembersSection && cells.size() >= 2)
      reference.serviceMembers[cells[0]] = environmentMembers(cells[1]);
    if (!line.starts_with("| `q") || cells.size() < 3) continue;
    const std::string kind = cells[1].substr(0, cells[1].find_first_of(": "));
    for (const std::string& action : namesInBackticks(cells[0])) {
      Documented& documented = reference.actions[action];
      documented.kind = kind;
      ++documented.rows;
      documented.section = section;
      documented.members = environmentMembers(cells.back());
    }
  }
  return reference;
}

Reference shippedReference() {
  std::ifstream file(SOURCE_ROOT "/docs/plugin-actions.md");
  std::ostringstream text;
  text << file.rdbuf();
  return readReference(text.str());
}

TEST(ActionReference, ReadsTheRowsOfItsTables) {
  const Reference reference = readReference(
      "## Pages\n"
      "Makes a page, `newPage`.\n"
      "| Action | Argument | Calls |\n|---|---|---|\n"
      "| `qahOne` | none | `tvxQAHPage.setSide`, `newDocument(type)`, `platform.uuids` |\n"
      "| `qahTwo`, `qahThree` | dictionary: \"pageID\" | - |\n"
      "| `qahTwo` | string | - |\n"
      "Some text naming `qahFour`.\n"
      "## Which members each service calls\n"
      "| Pages | `newPage` | `uuids` |\n");
  ASSERT_EQ(reference.actions.size(), 3u);
  const Documented& one = reference.actions.at("qahOne");
  EXPECT_EQ(one.kind, "none");
  EXPECT_EQ(one.section, "Pages");
  EXPECT_EQ(one.members, Names{"newDocument"});
  EXPECT_EQ(reference.actions.at("qahThree").kind, "dictionary");
  EXPECT_EQ(reference.actions.at("qahTwo").rows, 2);
  EXPECT_EQ(reference.sectionMembers.at("Pages"), (Names{"newPage", "qahFour"}));
  EXPECT_EQ(reference.serviceMembers.at("Pages"), Names{"newPage"});
}

TEST(ActionReference, NamesEveryActionOfTheTableOnceAndNoOther) {
  const Reference reference = shippedReference();
  Names table;
  for (const plugin::ActionRow& row : plugin::actionTable()) {
    table.emplace(row.action);
    const auto entry = reference.actions.find(std::string(row.action));
    if (entry == reference.actions.end()) {
      ADD_FAILURE() << row.action << " is not in the reference";
    } else {
      EXPECT_EQ(entry->second.rows, 1) << row.action << " is in more than one row";
    }
  }
  const Names kinds = {"none", "string", "array", "dictionary", "number", "any"};
  for (const auto& [action, entry] : reference.actions) {
    EXPECT_TRUE(table.contains(action)) << action << " is in the reference but not in the table";
    EXPECT_TRUE(kinds.contains(entry.kind)) << action << " has no argument kind: " << entry.kind;
    EXPECT_TRUE(reference.serviceMembers.contains(entry.section))
        << "the members' table has no line for " << entry.section;
  }
}

// A section holds the actions of one family, and the sections come in the order of the families.
TEST(ActionReference, KeepsEachFamilyInASectionOfItsOwnInTheTablesOrder) {
  const Reference reference = shippedReference();
  std::map<std::string, std::set<plugin::Family>> families;
  for (const plugin::ActionRow& row : plugin::actionTable()) {
    const auto entry = reference.actions.find(std::string(row.action));
    if (entry != reference.actions.end()) families[entry->second.section].insert(row.family);
  }
  std::optional<plugin::Family> previous;
  for (const std::string& section : reference.sections) {
    if (!families.contains(section)) continue;
    const std::set<plugin::Family>& held = families[section];
    EXPECT_EQ(held.size(), 1u) << section << " holds the actions of more than one family";
    EXPECT_TRUE(!previous || *previous < *held.begin())
        << section << " is out of the table's order";
    previous = *held.begin();
  }
}

// A host that holds what the actions check before their argument: a capture server, a server
// extractor, the camera view with every experience bound, and a stored image, page, document type
// and document; with an argument of each kind that names them.
struct ProbeHost {
  TestHost host{std::make_unique<RecordingKit>()};
  RecordingKit& kit = static_cast<RecordingKit&>(host.kit());
  std::map<std::string, std::string> ofKind;

  ProbeHost() {
    host.platform().cameraPermission().setStatus(platform::CameraAuthorization::Authorized);
    host.platform().randomSource().scriptDraws(9999, {41});  // the capture control ID 42
    host.call("qahCaptureServerCreate",
              R"([{"serverUrl": "http://capture", "serverType": "SERVER_VRL"}])", "setup");
    host.call("qahServerExtractorCreate",
              R"([{"serverUrl": "http://extract", "serverType": "SERVER_VRL"}])", "setup");
    host.call("qajGetImageCaptureControlID", "[]", "setup");
    host.call("qajAddCameraView",
              R"([{"x": 0, "y": 0, "width": 320, "height": 400, "visibility": 1}])", "setup");
    for (const char* bind :
         {"qajFCEBindCaptureControl", "qajCHEBindCaptureControl", "qajDCBindCaptureControl",
          "qajPCBindCaptureControl", "qajSCBindCaptureControl"}) {
      host.call(bind, "[42]", "setup");
    }
    const std::string image = host.storePicture(testPicture(16, 12));
    const host::Value page = host.answer("qahCreatePageObject", "[]", "page").message;
    const host::Value type =
        host.answer("qahCreateDocumentTypeWithFieldTypes", "[[]]", "type").message;
    const host::Value typeName = entryOf(type, "typeName");
    const host::Value document =
        host.answer("qahCreateDocumentWithDocumentType", toJson(host::Array{typeName}), "document")
            .message;
    host.settle();
    ofKind["string"] = toJson(host::Array{image});
    ofKind["array"] = toJson(host::Array{host::Array{image, image}});
    ofKind["number"] = "[42]";
    const host::Dictionary keys = {
        {"imageID", image},
        {"imageIDs", host::Array{image}},
        {"pageID", entryOf(page, "pageID")},
        {"documentID", entryOf(document, "documentID")},
        {"documentTypeName", typeName},
        {"side", "BACK"},
        {"filePath", "probe.png"},
        {"format", "SQL"},
        {"projectName", "probe"},
        {"region", "US"},
        {"serverUrl", "http://probe"},
        {"serverType", "SERVER_VRL"},
        {"username", "user"},
        {"password", "secret"},
        {"x", 0},
        {"y", 0},
        {"width", 10},
        {"height", 10},
        {"guidingLine", "OFF"},
        {"resolutioniOS", 1},
        {"focusAreasiOS", host::Dictionary{{"width", 1}, {"height", 1}}},
        {"generateOutputImage", 1},
        {"captureExperinceType", "DocumentExperience"},
        {"quickExtractionSettings", host::Dictionary{}},
        {"ImageCaptureControlID", 42},
        {"CaptureExperienceOptions", host::Dictionary{}},
        {"ImageProcessorConfiguration", host::Dictionary{{"ippString", "probe"}}},
        {"BasicSettingsProfile", host::Dictionary{}},
        {"settings", host::Dictionary{}},
    };
    ofKind["dictionary"] = toJson(host::Array{keys});
  }
};

// The answer that a probe drew, as the page sees it: its status and its message, or nothing.
std::string answerOf(ProbeHost& probe, std::string_view action, std::string_view arguments,
                     const std::string& callbackId) {
  EXPECT_TRUE(probe.host.call(action, arguments, callbackId));
  probe.host.settle();
  const std::vector<Answer> answers = probe.host.answersFor(callbackId);
  if (answers.empty()) return "no answer";
  return (answers[0].ok() ? "success " : "failure ") + toJson(answers[0].message);
}

bool refusesAsParameters(const std::string& answer) {
  return answer == "failure \"" + std::string(kParametersIncorrect) + "\"";
}

// An action answers an argument of a kind that its row does not give as it answers null; one
// that reads nothing, or anything, refuses no argument as the parameters; a capture control ID
// is taken as a number or as a text of its digits.
TEST(ActionReference, EachActionReadsTheKindOfArgumentItsRowGives) {
  const Reference reference = shippedReference();
  const std::string kinds[] = {"string", "array", "dictionary", "number"};
  for (const plugin::ActionRow& row : plugin::actionTable()) {
    const auto entry = reference.actions.find(std::string(row.action));
    if (entry == reference.actions.end()) continue;
    const std::string& kind = entry->second.kind;
    ProbeHost probe;
    int call = 0;
    const auto answer = [&](const std::string& arguments) {
      return answerOf(probe, row.action, arguments, "probe" + std::to_string(call++));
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

// Every probe of the test above, and an argument of each kind that names what the host holds, so
// that each action goes as deep as it can. The platform's members are not compared: the stand-in
// kit's own work calls them too.
TEST(ActionReference, EachActionCallsOnlyTheKitMembersTheReferenceNames) {
  const Reference reference = shippedReference();
  const Names& everyService = reference.serviceMembers.at("every service");
  for (const plugin::ActionRow& row : plugin::actionTable()) {
    const auto entry = reference.actions.find(std::string(row.action));
    if (entry == reference.actions.end()) continue;
    const Documented& documented = entry->second;
    ProbeHost probe;
    probe.kit.forget();
    std::vector<std::string> sent = {"[]", "[null]", "[7]", "[\"\"]", "[{}]", "[[]]"};
    for (const auto& [kind, arguments] : probe.ofKind) sent.push_back(arguments);
    for (std::size_t call = 0; call < sent.size(); ++call)
      answerOf(probe, row.action, sent[call], "probe" + std::to_string(call));
    const auto namedIn = [&](const std::map<std::string, Names>& names, const std::string& member) {
      const auto found = names.find(documented.section);
      return found != names.end() && found->second.contains(member);
    };
    for (const std::string& member : probe.kit.called()) {
      if (everyService.contains(member)) continue;
      EXPECT_TRUE(documented.members.contains(member) || namedIn(reference.sectionMembers, member))
          << row.action << " calls " << member << ", which its row and section leave out";
      EXPECT_TRUE(namedIn(reference.serviceMembers, member))
          << row.action << " calls " << member << ", which the line of " << documented.section
          << " in the members' table leaves out";
    }
  }
}

}  // namespace
}  // namespace webshell::testing
