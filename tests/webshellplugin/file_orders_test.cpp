// Pairs and triples of the page's actions on one file and one image: a processing start, the
// change that names the file as the output, an image write into it, and a read, a delete and a
// removal of the image, in every order of sending, with the run's result after each of them, a
// success or a failure. Each case is checked against a model of the page's rules: one queue of
// writers per file, in the order sent, a run's place lasting until its result has been heard;
// reads and deletes acting at once on what lies at the path; one order per image.
#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output_bench.h"
#include "test_host.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

enum class Act { Start, Change, Write, Read, Delete, Remove };

constexpr Act kActs[] = {Act::Start, Act::Change, Act::Write, Act::Read, Act::Delete, Act::Remove};

const char* callbackOf(Act act) {
  switch (act) {
    case Act::Start:
      return "S";
    case Act::Change:
      return "C";
    case Act::Write:
      return "W";
    case Act::Read:
      return "R";
    case Act::Delete:
      return "D";
    case Act::Remove:
      return "X";
  }
  return "?";
}

struct Case {
  std::vector<Act> acts;
  std::optional<std::size_t> resultAfter;  // the index of the action after which the run ends
  bool succeeds = false;
  bool atOnce = false;  // sent without waiting for the earlier ones' work between results
};

// What the page is to hear and find.
struct Expected {
  std::vector<std::string> heard;          // callbacks in the order answered
  std::map<std::string, bool> answeredOk;  // the answers whose outcome the rules fix
  std::string file = "old";                // whose picture out/f.png holds
  std::optional<std::string> imagePath;    // the image's "filePath"; nothing once removed
};

// The page's rules, played in order. The image starts stored without a file; out/f.png holds the
// page's old picture; no output is named until the change.
Expected modelOf(const Case& played) {
  Expected expected;
  expected.heard.push_back("L");
  bool named = false, runUnderWay = false, runHoldsFile = false;
  bool stored = true, hasFile = false;
  std::deque<Act> waiting;      // the image's writers behind the run's place in the file
  std::set<Act> sentThisGroup;  // the image's writers sent at once since the last result
  const auto answer = [&](Act act, std::optional<bool> ok) {
    expected.heard.push_back(callbackOf(act));
    if (ok) expected.answeredOk[callbackOf(act)] = *ok;
  };
  const auto serve = [&](Act act) {
    switch (act) {
      case Act::Write:
        if (!stored || hasFile) return answer(act, false);
        expected.file = "I";
        hasFile = true;
        return answer(act, true);
      case Act::Delete:
        if (!stored || !hasFile) return answer(act, false);
        expected.file = "(none)";
        hasFile = false;
        return answer(act, true);
      case Act::Remove:
        if (hasFile) expected.file = "(none)";
        stored = hasFile = false;
        return answer(act, true);
      case Act::Read:
        return answer(act, stored && hasFile && expected.file != "(none)");
      default:
        return;
    }
  };
  const auto result = [&] {
    runUnderWay = false;
    if (played.succeeds && runHoldsFile) expected.file = "run";
    expected.heard.push_back("L");
    expected.answeredOk["L"] = played.succeeds;
    for (; !waiting.empty(); waiting.pop_front()) serve(waiting.front());
    sentThisGroup.clear();
  };
  for (std::size_t index = 0; index < played.acts.size(); ++index) {
    const Act act = played.acts[index];
    switch (act) {
      case Act::Start:
        runUnderWay = true;
        runHoldsFile = named;
        answer(act, true);
        break;
      case Act::Change:
        named = true;
        runHoldsFile |= runUnderWay;
        break;
      case Act::Write:
      case Act::Delete:
      case Act::Remove:
        if (!waiting.empty() || (act == Act::Write && stored && runUnderWay && runHoldsFile)) {
          waiting.push_back(act);
        } else {
          serve(act);
        }
        sentThisGroup.insert(act);
        break;
      case Act::Read:
        // A read keeps no place behind the image's writers: behind a waiting one, or sent at once
        // after one, what it finds is not fixed.
        if (!waiting.empty() || (played.atOnce && !sentThisGroup.empty())) {
          answer(act, std::nullopt);
        } else {
          serve(act);
        }
        break;
    }
    if (played.resultAfter == index) result();
  }
  if (stored) expected.imagePath = hasFile ? "out/f.png" : "(none)";
  return expected;
}

std::string describe(const Case& played) {
  std::string text = played.atOnce ? "sent at once:" : "each settled:";
  for (std::size_t index = 0; index < played.acts.size(); ++index) {
    text += std::string(" ") + callbackOf(played.acts[index]);
    if (played.resultAfter == index) text += played.succeeds ? " [run succeeds]" : " [run fails]";
  }
  return text;
}

void play(const Case& played) {
  const Expected expected = modelOf(played);
  OutputBench bench;
  TestHost& host = bench.host();
  bench.lay("out/f.png", "old", testPicture(3, 3));
  const std::string image = bench.store("I", testPicture(5, 3));
  std::optional<std::size_t> run;
  for (std::size_t index = 0; index < played.acts.size(); ++index) {
    const Act act = played.acts[index];
    switch (act) {
      case Act::Start:
        run = bench.plan({.name = "run", .write = Write::AtResult, .readsLate = true});
        bench.start("S");
        break;
      case Act::Change:
        bench.nameOutput("out/f.png");
        break;
      case Act::Write:
        bench.writeImage(image, "out/f.png", "W");
        break;
      case Act::Read:
        bench.onImage("qafImageReadFromFile", image, "R");
        break;
      case Act::Delete:
        bench.onImage("qafDeleteFileFromDisk", image, "D");
        break;
      case Act::Remove:
        host.call("qafRemoveImages", "[[\"" + image + "\"]]", "X");
        break;
    }
    if (!played.atOnce || played.resultAfter == index) host.settle();
    if (played.resultAfter == index && run) {
      bench.processor().end(*run, played.succeeds ? standin::kSuccess : standin::kFileWriteFailed);
      host.settle();
    }
  }
  host.settle();

  std::set<std::string> callbacks{"L"};
  for (const Act act : played.acts) callbacks.insert(callbackOf(act));
  callbacks.erase("C");
  if (!played.atOnce) {
    EXPECT_EQ(bench.heard(callbacks), expected.heard);
  }
  for (const std::string& callback : callbacks) {
    const std::size_t count = callback == "L" ? (run ? 2u : 1u) : 1u;
    EXPECT_EQ(host.answersFor(callback).size(), count) << callback;
  }
  for (const auto& [callback, ok] : expected.answeredOk) {
    const std::vector<Answer> answers = host.answersFor(callback);
    if (!answers.empty()) {
      EXPECT_EQ(answers.back().ok(), ok) << callback << ": " << toJson(answers.back().message);
    }
  }
  EXPECT_EQ(bench.whose("out/f.png"), expected.file);
  if (expected.imagePath) {
    EXPECT_EQ(bench.filePathOf(image), *expected.imagePath);
  } else {
    EXPECT_FALSE(host.answer("qafGetImageProperties", "[\"" + image + "\"]", "gone").ok());
  }
  bench.finish();
}

// Every ordered pair and triple of distinct actions.
std::vector<std::vector<Act>> sequences() {
  std::vector<std::vector<Act>> all;
  for (const Act first : kActs) {
    for (const Act second : kActs) {
      if (second == first) continue;
      all.push_back({first, second});
      for (const Act third : kActs) {
        if (third != first && third != second) all.push_back({first, second, third});
      }
    }
  }
  return all;
}

TEST(FileOrders, EachOrderOfTheFilesAndTheImagesActionsEndsAsItsRulesSay) {
  for (const bool atOnce : {false, true}) {
    for (const std::vector<Act>& acts : sequences()) {
      const auto start = std::ranges::find(acts, Act::Start);
      std::vector<std::optional<std::size_t>> results{std::nullopt};
      if (start != acts.end()) {
        results.clear();
        for (std::size_t after = start - acts.begin(); after < acts.size(); ++after)
          results.push_back(after);
      }
      for (const std::optional<std::size_t> resultAfter : results) {
        for (const bool succeeds : {true, false}) {
          if (!resultAfter && !succeeds) continue;
          const Case played{acts, resultAfter, succeeds, atOnce};
          SCOPED_TRACE(describe(played));
          play(played);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

}  // namespace
}  // namespace webshell::testing
