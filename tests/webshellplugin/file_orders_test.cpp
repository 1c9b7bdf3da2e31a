// Pairs and triples of the page's actions on one file and one image: a processing start, the
// change that names the file as the output, an image write into it, a change of the image's path
// to it, and a read, a delete, a removal of the image and a removal of every image, in every
// order, each settled before the next or all sent at once, with the run's result after any of
// them, a success or a failure. Each case is checked against a model of the page's rules: one
// order per file, in which each writer takes its place as it is sent (a run in the file named at
// its start, or at a change while it is under way), only the move of a writer's file waiting for
// its place; reads and deletes acting on what lies at the path; one order per image, in which
// every action on it is served once those sent before it have been answered.
#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "named_values.h"
#include "output_bench.h"
#include "test_host.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

enum class Act { Start, Change, Write, SetPath, Read, Delete, Remove, RemoveAll };

constexpr Act kActs[] = {Act::Start, Act::Change, Act::Write,  Act::SetPath,
                         Act::Read,  Act::Delete, Act::Remove, Act::RemoveAll};

std::string callbackOf(Act act) {
  constexpr Named<Act> kCallbacks[] = {
      {Act::Start, "S"}, {Act::Change, "C"}, {Act::Write, "W"},  {Act::SetPath, "P"},
      {Act::Read, "R"},  {Act::Delete, "D"}, {Act::Remove, "X"}, {Act::RemoveAll, "Y"},
  };
  return nameIn(kCallbacks, act);
}

struct Case {
  std::vector<Act> acts;
  std::optional<std::size_t> resultAfter;  // the index of the action after which the run ends
  bool succeeds = false;
  bool atOnce = false;  // sent without waiting for the earlier ones' work between results
};

// What the page is to hear and find.
struct Expected {
  std::vector<std::string> heard;            // every answer in order, when each is settled
  std::map<std::string, bool> answeredOk;    // the outcomes that the rules fix
  std::map<std::string, int> resultsBefore;  // how many results are heard before each
  std::vector<std::string> imageOrder;       // the image's answers, in the order served
  std::string file = "old";                  // whose picture out/f.png holds
  std::optional<std::string> imagePath;      // the image's "filePath"; nothing once removed
};

// The page's rules, played in order. The image starts stored without a file; out/f.png holds the
// page's old picture; no output is named until the change. Every path given is out/f.png.
class Model {
 public:
  explicit Model(const Case& played) : played_(played) { expected_.heard.push_back("L"); }

  Expected play() {
    for (std::size_t index = 0; index < played_.acts.size(); ++index) {
      send(played_.acts[index]);
      if (played_.resultAfter == index) result();
    }
    if (stored_) expected_.imagePath = hasFile_ ? "out/f.png" : "(none)";
    return expected_;
  }

 private:
  struct Waiting {
    Act act;
    bool withOutput = false;  // a removal of all that found the run's output stored
    bool answered = false;    // answered as it was sent
  };

  void send(Act act) {
    if (act == Act::Start) {
      runUnderWay_ = true;
      runPlaced_ = named_;
      return answer("S", true);
    }
    if (act == Act::Change) {
      named_ = true;
      runPlaced_ |= runUnderWay_;
      return;
    }
    Waiting sent{act, act == Act::RemoveAll && outputStored_};
    // A write, a property change and a removal of all look for the image as they arrive: one
    // that a removal sent before took is answered at once, outside the image's order.
    const bool looksAtArrival = act == Act::Write || act == Act::SetPath || act == Act::RemoveAll;
    const bool storedAsSent = storedSent_;
    if (act == Act::Remove || act == Act::RemoveAll) storedSent_ = false;
    // A property change is answered at once, and reaches the image in its order.
    if (act == Act::SetPath && storedAsSent) {
      answerOpen(callbackOf(act), true);
      sent.answered = true;
    }
    if (looksAtArrival && !storedAsSent) {
      // The store never empties: it holds the inputs of the starts too.
      if (act == Act::RemoveAll && sent.withOutput) removeOutput();
      return answerOpen(callbackOf(act), act == Act::RemoveAll);
    }
    if (!waiting_.empty()) return waiting_.push_back(sent);
    serve(sent);
  }

  void serve(const Waiting& next) {
    const std::string callback = callbackOf(next.act);
    switch (next.act) {
      case Act::Write:
        if (!stored_ || hasFile_) return answer(callback, false);
        if (runUnderWay_ && runPlaced_) {
          // The kit writes at once; the move, and every action on the image after it, waits for
          // the run's place in the file.
          writeBehindRun_ = true;
          waiting_.push_front(next);
          return;
        }
        return writeIn();
      case Act::SetPath:
        if (stored_) pathGiven_ = true;
        if (!next.answered) answer(callback, stored_);
        return;
      case Act::Read: {
        const bool read = stored_ && (hasFile_ || pathGiven_) && file_ != "(none)";
        if (read) hasFile_ = true;
        return answer(callback, read);
      }
      case Act::Delete: {
        const bool deleted = stored_ && hasFile_ && file_ != "(none)";
        if (deleted) file_ = "(none)";
        // The kit forgets the path only of an image that had a file.
        if (stored_ && hasFile_) hasFile_ = pathGiven_ = false;
        return answer(callback, stored_ && deleted);
      }
      case Act::Remove:
      case Act::RemoveAll:
        if (stored_ && hasFile_) file_ = "(none)";
        stored_ = hasFile_ = pathGiven_ = false;
        if (next.withOutput) removeOutput();
        return answer(callback, true);
      default:
        return;
    }
  }

  void writeIn() {
    file_ = "I";
    hasFile_ = pathGiven_ = true;
    answer("W", true);
  }

  // The run's output image goes, and with it the file it names.
  void removeOutput() {
    if (outputInFile_) file_ = "(none)";
    outputStored_ = outputInFile_ = false;
  }

  void result() {
    runUnderWay_ = false;
    if (played_.succeeds && runPlaced_) file_ = "run";
    expected_.heard.push_back("L");
    // A file output's success is one only once its file is in place: with no file named for the
    // run, it is the write failure, and no output is stored.
    expected_.answeredOk["L"] = played_.succeeds && runPlaced_;
    outputStored_ = played_.succeeds && runPlaced_;
    outputInFile_ = played_.succeeds && runPlaced_;
    ++results_;
    std::deque<Waiting> waiting = std::move(waiting_);
    waiting_.clear();
    if (writeBehindRun_) {
      writeBehindRun_ = false;
      waiting.pop_front();
      writeIn();
    }
    for (const Waiting& next : waiting) serve(next);
  }

  // Served in the image's order.
  void answer(const std::string& callback, bool ok) {
    expected_.heard.push_back(callback);
    expected_.answeredOk[callback] = ok;
    expected_.resultsBefore[callback] = results_;
    if (callback != "S") expected_.imageOrder.push_back(callback);
  }
  // Answered at once, outside the image's order: where it falls among the image's answers is the
  // rules' only when each action is settled.
  void answerOpen(const std::string& callback, bool ok) {
    expected_.heard.push_back(callback);
    expected_.answeredOk[callback] = ok;
    expected_.resultsBefore[callback] = results_;
  }

  const Case& played_;
  Expected expected_;
  bool named_ = false, runUnderWay_ = false, runPlaced_ = false;
  bool stored_ = true, storedSent_ = true, hasFile_ = false, pathGiven_ = false;
  bool outputStored_ = false, outputInFile_ = false;
  bool writeBehindRun_ = false;
  int results_ = 0;
  std::string& file_ = expected_.file;
  std::deque<Waiting> waiting_;
};

std::string describe(const Case& played) {
  std::string text = played.atOnce ? "sent at once:" : "each settled:";
  for (std::size_t index = 0; index < played.acts.size(); ++index) {
    text += " " + callbackOf(played.acts[index]);
    if (played.resultAfter == index) text += played.succeeds ? " [run succeeds]" : " [run fails]";
  }
  return text;
}

void send(OutputBench& bench, Act act, const std::string& image) {
  TestHost& host = bench.host();
  switch (act) {
    case Act::Start:
      // An input of its own, stored as it is sent, which no removal sent before it finds.
      host.call("qagProcessImage", "[\"" + host.storePicture(testPicture(6, 4)) + "\"]", "S");
      return;
    case Act::Change:
      bench.nameOutput("out/f.png");
      return;
    case Act::Write:
      bench.writeImage(image, "out/f.png", "W");
      return;
    case Act::SetPath:
      host.call("qafSetImageProperties",
                R"([{"imageID": ")" + image + R"(", "filePath": "out/f.png"}])", "P");
      return;
    case Act::Read:
      bench.onImage("qafImageReadFromFile", image, "R");
      return;
    case Act::Delete:
      bench.onImage("qafDeleteFileFromDisk", image, "D");
      return;
    case Act::Remove:
      host.call("qafRemoveImages", "[[\"" + image + "\"]]", "X");
      return;
    case Act::RemoveAll:
      host.call("qafRemoveAllImages", "[]", "Y");
      return;
  }
}

void play(const Case& played) {
  const Expected expected = Model(played).play();
  OutputBench bench;
  TestHost& host = bench.host();
  bench.lay("out/f.png", "old", testPicture(3, 3));
  const std::string image = bench.store("I", testPicture(5, 3));
  std::optional<std::size_t> run;
  for (std::size_t index = 0; index < played.acts.size(); ++index) {
    const Act act = played.acts[index];
    if (act == Act::Start)
      run = bench.plan({.name = "run", .write = Write::AtResult, .readsLate = true});
    send(bench, act, image);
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
  const std::vector<std::string> heard = bench.heard(callbacks);
  if (!played.atOnce) {
    EXPECT_EQ(heard, expected.heard);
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
  // Where each answer falls among the results, and the image's answers in its order.
  std::map<std::string, int> resultsBefore;
  std::vector<std::string> imageOrder;
  int results = -1;
  for (const std::string& callback : heard) {
    if (callback == "L") {
      ++results;
      continue;
    }
    resultsBefore[callback] = results;
    if (std::ranges::find(expected.imageOrder, callback) != expected.imageOrder.end())
      imageOrder.push_back(callback);
  }
  for (const auto& [callback, before] : expected.resultsBefore)
    EXPECT_EQ(resultsBefore[callback], before) << "results heard before " << callback;
  EXPECT_EQ(imageOrder, expected.imageOrder);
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
