// The action table, the forwarding of every action, and the forms that answers take.
#include <set>

#include <gtest/gtest.h>

#include "test_host.h"

namespace webshell::testing {
namespace {

using plugin::Family;

// Pins the table's size and a sample of its methods, so that an action added, dropped or moved to
// another family has to be entered here too.
TEST(ActionTable, HoldsEveryActionOnceWithItsMethod) {
  std::set<std::string_view> actions;
  // A family not met before starts at zero, so the increment below needs no set-up, and a family
  // without rows reads as 0.
  std::map<Family, int> perFamily;
  for (const plugin::ActionRow& row : plugin::actionTable()) {
    // The set alone would hide a repeated action; `second` turns it into a failure that names the
    // action.
    EXPECT_TRUE(actions.insert(row.action).second) << row.action;
    ++perFamily[row.family];
  }
  // Four families are pinned one by one and make 140 of the 261. The remaining 121 are held by
  // this total alone.
  EXPECT_EQ(actions.size(), 261u);
  EXPECT_EQ(perFamily[Family::ImageCaptureControl], 106);
  EXPECT_EQ(perFamily[Family::ImageArray], 15);
  EXPECT_EQ(perFamily[Family::Engines], 16);
  EXPECT_EQ(perFamily[Family::Utility], 3);

  // Gives an empty name for an action that is not in the table, so a missing row shows as a plain
  // mismatch.
  const auto methodOf = [](std::string_view action) {
    for (const plugin::ActionRow& row : plugin::actionTable()) {
      if (row.action == action) return row.method;
    }
    return std::string_view();
  };
  // The samples are pairs where the method cannot be derived from the action by cutting a prefix:
  // qafGetImageIds maps to getImageIDArray, and qajPCDestroy to the shared name destroyExperience.
  EXPECT_EQ(methodOf("qamAppStatsAddAppThresholdListener"), "addThresholdListener");
  EXPECT_EQ(methodOf("qahCaptureServeraddProgressListener"), "addProgressListener");
  EXPECT_EQ(methodOf("qafGetImageIds"), "getImageIDArray");
  EXPECT_EQ(methodOf("qajSCStopCapture"), "stopCaptureOnSelfieCapture");
  EXPECT_EQ(methodOf("qajPCDestroy"), "destroyExperience");
}

// A false return from `exec` is how the host learns that an action is not the plugin's, so no
// answer may go out beside it.
TEST(Dispatcher, LeavesUnknownActionsToTheHostAndMatchesNamesExactly) {
  TestHost host;
  // Differs from the real qafGetTotalImages in case only.
  EXPECT_FALSE(host.call("qafgettotalimages"));
  EXPECT_FALSE(host.call("noSuchAction"));
  // Runs what might have been queued first; otherwise an answer still on its way would be missed.
  host.settle();
  EXPECT_TRUE(host.delegate().answers().empty());
}

// Each action of the built families answers once, and keeps its callback, whatever the argument.
TEST(Dispatcher, EveryBuiltActionAnswersOnceToOddArguments) {
  // Every family but the view controls.
  const std::set<Family> controls = {Family::ImageCaptureControl, Family::BarcodeCaptureControl,
                                     Family::ImageReviewEdit};
  // Listener actions that answer only events: the add and remove answer, nothing else comes.
  for (const char* arguments : {"[]", "[null]", "[7]"}) {
    // A host for each argument, so the three passes do not share stores or listeners.
    TestHost host;
    int callback = 0;
    for (const plugin::ActionRow& row : plugin::actionTable()) {
      // The view controls have their own sweep, with a table for the actions that answer twice or
      // not at all.
      if (controls.count(row.family)) continue;
      // An ID for each action keeps an event raised for an earlier listener out of this action's
      // count.
      const std::string id = "cb" + std::to_string(callback++);
      ASSERT_TRUE(host.call(row.action, arguments, id));
      host.settle();
      const std::vector<Answer> answers = host.answersFor(id);
      // No processing is running, so there is nothing to cancel and the one answer is a failure.
      // The check for emptiness protects answers[0], because the size is asserted only afterwards.
      if (row.action == "qagCancelImageProcess" && !answers.empty()) {
        EXPECT_EQ(answers[0].status, host::ResultStatus::Error);
      }
      ASSERT_EQ(answers.size(), 1u) << row.action << " " << arguments;
      EXPECT_TRUE(answers[0].keepCallback) << row.action;
    }
  }
}

// Arguments of the right outer kind with odd contents: nothing breaks, and no action answers its
// command more than a project query does (registered, result, unregistered).
TEST(Dispatcher, EveryBuiltActionSurvivesOddDictionariesAndTexts) {
  // The same exclusion as in the test above.
  const std::set<Family> controls = {Family::ImageCaptureControl, Family::BarcodeCaptureControl,
                                     Family::ImageReviewEdit};
  // The last argument puts values of a wrong kind or an unlikely content under many keys at once,
  // so that actions which look for a key find something odd there.
  for (const char* arguments :
       {"[{}]", R"(["x"])", R"([[1, null, "a"]])",
        R"([{"imageIDs": [7], "region": 3, "path": 1, "filePath": "", "format": null,
             "provider": "1", "fields": [7], "side": 1, "serverUrl": "u", "serverType": "server_vrl",
             "quickExtractionSettings": {"barcodes": [1]}, "documentSecurityObject": "=="}])"}) {
    TestHost host;
    int callback = 0;
    for (const plugin::ActionRow& row : plugin::actionTable()) {
      if (controls.count(row.family)) continue;
      const std::string id = "cb" + std::to_string(callback++);
      ASSERT_TRUE(host.call(row.action, arguments, id));
      host.settle();
      // An upper bound only: no answer at all also passes, and the status is not looked at.
      EXPECT_LE(host.answersFor(id).size(), 3u) << row.action << " " << arguments;
    }
  }
}

// Two plugins share one set of services, and commands sent to either are answered through that
// plugin's own delegate.
TEST(Dispatcher, SetsItselfTheDelegateOfEachSharedObject) {
  TestHost host;
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(0));
  // A second plugin over the same services takes the answers from then on.
  RecordingDelegate other;
  // Declared after `host` and `other`, so on the way out the second plugin goes first, while its
  // delegate and the services still exist.
  controls::Controls otherControls(host.services());
  plugin::tvxPlugin second(other, nullptr, host.services(), otherControls);
  host::exec(second, "qafGetTotalImages", {}, "cb2");
  host.settle();
  EXPECT_EQ(other.answersFor("cb2").size(), 1u);
  // The earlier plugin still answers its own commands after the second took over. The answer is
  // read without settling, so it has to come at once.
  host::exec(host.plugin(), "qafGetTotalImages", {}, "cb3");
  EXPECT_EQ(host.answersFor("cb3").size(), 1u);
}

// One value sent and the form in which it arrives. Only the bytes set `arrayBuffer`; the other
// cases rely on its default.
struct SuccessForm {
  host::Value value;
  host::Value arrives;
  bool arrayBuffer = false;
};

// Numbers and booleans arrive as integers: 2.75 loses its fraction and becomes 2, true becomes 1,
// and 1e12 stops at 2147483647, the largest 32-bit integer. The text "2.75" is left as it is.
TEST(PluginDelegate, PicksTheResultFormByTheValuesKind) {
  const SuccessForm cases[] = {
      {2.75, 2},
      {2.75f, 2},
      {true, 1},
      {false, 0},
      {std::int64_t{7}, 7},
      {1e12, 2147483647},
      {"2.75", "2.75"},
      {host::Array{1, "a"}, host::Array{1, "a"}},
      {host::Dictionary{{"k", "v"}}, host::Dictionary{{"k", "v"}}},
      {host::Bytes({1, 2, 3}), host::Bytes({1, 2, 3}), true},
      {host::Value(), host::Value()},
  };
  TestHost host;
  for (const SuccessForm& form : cases) {
    // The cases share one callback ID, so earlier answers have to go before the count of one can
    // hold.
    host.delegate().clear();
    host.plugin().sendSuccessCallBack(form.value, "cb");
    const std::vector<Answer> answers = host.answersFor("cb");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, host::ResultStatus::Ok);
    EXPECT_EQ(answers[0].message, form.arrives) << toJson(form.value);
    EXPECT_EQ(answers[0].arrayBuffer, form.arrayBuffer);
    EXPECT_TRUE(answers[0].keepCallback);
  }
}

// Text and dictionary both pass through unchanged; only the status marks them as failures.
TEST(PluginDelegate, SendsFailuresAsTextOrDictionaryWithErrorStatus) {
  TestHost host;
  host.plugin().sendFailureCallBack(host::Dictionary{{"ErrorMsg", "m"}}, "a");
  host.plugin().sendFailureCallBack("text", "b");
  // Without a callback ID there is nobody to answer, so this failure is dropped: three are sent
  // and two arrive.
  host.plugin().sendFailureCallBack("lost", std::nullopt);
  const std::vector<Answer> answers = host.delegate().answers();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].status, host::ResultStatus::Error);
  EXPECT_EQ(answers[0].message, host::Value(host::Dictionary{{"ErrorMsg", "m"}}));
  EXPECT_EQ(answers[1].status, host::ResultStatus::Error);
  EXPECT_EQ(answers[1].message, host::Value("text"));
  EXPECT_TRUE(answers[1].keepCallback);
}

}  // namespace
}  // namespace webshell::testing
