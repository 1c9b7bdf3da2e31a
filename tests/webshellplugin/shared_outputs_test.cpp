// Runs that share an output file, through their starts and through a change of the output's
// path: what each file ends with, judged by what the kit truly wrote and how it truly
// ended each run, and where the runs take their places among the file's other writers. Every
// order is forced by the kit's gates and the test's results, never by a time.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "answer_steps.h"
#include "output_bench.h"
#include "test_host.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

struct PlannedRun {
  Write write = Write::None;
  bool succeeds = false;  // as the kit ends it
};

// The names that the kit was handed for the runs' outputs, in the order it was handed them, as the
// kit's own record and the page's actions tell it: each name's page file is the one the page named
// then, and the runs that may write it are its start's run, or, for a change's name, the runs then
// under way. The order of the names in a file is the order in which the page's writers came to it.
struct HandedNames {
  struct Handed {
    std::string name;
    std::string file;
    std::optional<std::size_t> startOf;  // the start it was read by; none for a change's
    std::set<std::size_t> underWay;      // the runs that the page had started and not heard end
  };
  void add(const std::optional<std::string>& name, const std::string& file,
           std::optional<std::size_t> startOf, std::set<std::size_t> underWay) {
    if (name) names.push_back({*name, file, startOf, std::move(underWay)});
  }
  const Handed* find(const std::string& name) const {
    for (const Handed& handed : names)
      if (handed.name == name) return &handed;
    return nullptr;
  }
  // Whether the run's truth may be told from what the kit says of it: whatever it wrote, it wrote
  // at a name handed for itself, its start's or a change's while it was under way, and no other
  // run wrote there.
  bool writesItsOwn(std::size_t run, const std::vector<RunTruth>& truths) const {
    const std::optional<std::string>& at = truths[run].wroteAt;
    if (!at) return true;
    const Handed* handed = find(*at);
    if (!handed) return false;
    const bool own = handed->startOf ? *handed->startOf == run : handed->underWay.contains(run);
    for (std::size_t other = 0; other < truths.size(); ++other)
      if (other != run && truths[other].wroteAt == at) return false;
    return own;
  }
  std::vector<Handed> names;
};

// What the file ends with by the truth: the picture of the run that succeeded at the last of the
// file's names where a run truly succeeded and truly wrote, else its old bytes.
std::string truthOf(const HandedNames& handed, const std::string& file,
                    const std::vector<RunTruth>& truths, const auto& nameOfRun) {
  std::string end = "old " + file;
  for (const HandedNames::Handed& name : handed.names) {
    if (name.file != file) continue;
    for (std::size_t run = 0; run < truths.size(); ++run)
      if (truths[run].status == standin::kSuccess && truths[run].wroteAt == name.name)
        end = nameOfRun(run);
  }
  return end;
}

// Runs into p.png, A alone or A and B, which are under way as q.png is named, and the runs left
// into q.png started after it, each accepted at once: over a kit that writes at the path it read
// as the start was made, or over one that writes at the path named as the result comes. The kit
// ends the runs in `order`.
//
// Each file is judged by what the kit truly did, recorded by the kit itself, never by the
// plugin's rules: it ends with the picture of the last run that truly succeeded at one of its
// names, in the order the page's writers came to it, or with its old bytes, and the page hears a
// success for each run that truly succeeded at a name and a failure for each that truly failed.
// That holds strictly wherever every run wrote, if at all, only at a name handed for itself. A kit
// that writes at a name handed for another run (one that reads its output path as its result
// comes, after a later start's) cannot be told apart from that run: the file then ends with its
// old bytes or a picture that a run truly succeeded with at one of its names. Either way every
// result is heard, nothing is left under way, and nothing is left behind.
void runShared(bool late, const std::vector<PlannedRun>& runs,
               const std::vector<std::size_t>& order, std::size_t intoP) {
  OutputBench bench;
  TestHost& host = bench.host();
  TellingProcessor& kit = bench.processor();
  bench.lay("out/p.png", "old p", testPicture(3, 3));
  bench.lay("out/q.png", "old q", testPicture(4, 3));
  const std::size_t count = runs.size();
  const auto nameOfRun = [](std::size_t run) { return std::string(1, "ABC"[run]); };
  const auto planRun = [&](std::size_t run) {
    return bench.plan({.name = nameOfRun(run), .write = runs[run].write, .readsLate = late});
  };
  bench.nameOutput("out/p.png");
  for (std::size_t run = 0; run < count; ++run) {
    if (run == intoP) bench.nameOutput("out/q.png");
    ASSERT_EQ(planRun(run), run);
    bench.start(nameOfRun(run));
    ASSERT_TRUE(bench.answeredOk(nameOfRun(run)));
  }
  std::set<std::size_t> underWayAtTheChange;
  for (std::size_t run = 0; run < intoP; ++run) underWayAtTheChange.insert(run);

  // The kit's own record of the names, in the order it was handed them: each start's, and the
  // change's, while the runs into p.png were under way.
  HandedNames handed;
  for (const std::string& name : kit.handedNames()) {
    std::optional<std::size_t> startOf;
    for (std::size_t run = 0; run < count; ++run)
      if (kit.truth(run).handed == name) startOf = run;
    if (startOf) {
      std::set<std::size_t> underWay;
      for (std::size_t run = 0; run <= *startOf; ++run) underWay.insert(run);
      handed.add(name, *startOf < intoP ? "p" : "q", startOf, underWay);
    } else if (!handed.names.empty()) {
      handed.add(name, "q", std::nullopt, underWayAtTheChange);
    }
  }
  for (const std::size_t ended : order)
    kit.end(ended, runs[ended].succeeds ? standin::kSuccess : standin::kFileWriteFailed);
  host.settle();

  std::vector<RunTruth> truths;
  for (std::size_t run = 0; run < count; ++run) truths.push_back(kit.truth(run));
  bool strict = true;
  for (std::size_t run = 0; run < count; ++run) strict = strict && handed.writesItsOwn(run, truths);
  for (const std::string file : {"p", "q"}) {
    SCOPED_TRACE(file + ".png");
    const std::string left = bench.whose("out/" + file + ".png");
    if (strict) {
      EXPECT_EQ(left, truthOf(handed, file, truths, nameOfRun)) << "judged strictly";
      continue;
    }
    std::set<std::string> mayHold{"old " + file};
    for (const HandedNames::Handed& name : handed.names) {
      for (std::size_t run = 0; run < count; ++run)
        if (name.file == file && truths[run].status == standin::kSuccess &&
            truths[run].wroteAt == name.name)
          mayHold.insert(nameOfRun(run));
    }
    EXPECT_TRUE(mayHold.contains(left)) << left << ", judged by the pictures it may take";
  }
  const std::vector<Answer> heard = host.answersFor("L");
  ASSERT_EQ(heard.size(), count + 1);
  if (strict) {
    std::size_t wroteAndSucceeded = 0, failed = 0, successes = 0;
    for (const RunTruth& truth : truths) {
      if (truth.status != standin::kSuccess) ++failed;
      if (truth.status == standin::kSuccess && truth.wroteAt) ++wroteAndSucceeded;
    }
    for (std::size_t event = 1; event < heard.size(); ++event) successes += heard[event].ok();
    EXPECT_GE(successes, wroteAndSucceeded) << "a run that truly succeeded was told failed";
    EXPECT_GE(heard.size() - 1 - successes, failed) << "a run that truly failed was told success";
  }
  EXPECT_FALSE(bench.processingUnderWay());
  bench.finish();
}

std::string nameOf(Write write) {
  return write == Write::None      ? "nothing"
         : write == Write::AtStart ? "at its start"
                                   : "at its result";
}

// Two and three runs sharing q.png through a change of the output's path, made while one run or
// two are under way, and starts, every order of their results, each a success or a failure, each
// written at its start, at its result or not at all.
TEST(SharedOutputs, EachFileEndsWithTheLastOutputThatTrulySucceededThereOrItsOldBytes) {
  const Write kWrites[] = {Write::None, Write::AtStart, Write::AtResult};
  for (const bool late : {false, true}) {
    for (const std::size_t count : {2u, 3u}) {
      std::vector<std::size_t> order(count);
      for (std::size_t run = 0; run < count; ++run) order[run] = run;
      do {
        for (int mix = 0; mix < 1 << count; ++mix) {
          int writes = 1;
          for (std::size_t run = 0; run < count; ++run) writes *= 3;
          for (int write = 0; write < writes; ++write) {
            std::vector<PlannedRun> runs;
            std::string trace = late ? "late kit:" : "kit reading at its start:";
            int pick = write;
            for (std::size_t run = 0; run < count; ++run) {
              const Write how = kWrites[pick % 3];
              pick /= 3;
              if (late && how == Write::AtStart) break;
              runs.push_back({how, (mix >> run & 1) != 0});
              trace += std::string(" ") + "ABC"[run] + " writes " + nameOf(how) +
                       (runs.back().succeeds ? " and succeeds;" : " and fails;");
            }
            if (runs.size() != count) continue;
            trace += " results of";
            for (const std::size_t run : order) trace += std::string(" ") + "ABC"[run];
            for (std::size_t intoP = 1; intoP < count; ++intoP) {
              SCOPED_TRACE(trace + "; q.png named after " + std::to_string(intoP) + " start(s)");
              runShared(late, runs, order, intoP);
              if (::testing::Test::HasFailure()) return;
            }
          }
        }
      } while (std::ranges::next_permutation(order).found);
    }
  }
}

// A start sent while another is inside the kit goes to the kit at once with a name of its own, and
// each run writes at the name it read: a result that comes while A is inside names A's and is A's;
// B's failure, with B alone under way, is B's. q.png ends with the image write sent between the
// starts, which stands after A's output and which B's failure leaves.
TEST(SharedOutputs, AStartSentWhileAnotherIsInsideTheKitGoesAtOnceWithItsOwnName) {
  OutputBench bench;
  TellingProcessor& kit = bench.processor();
  bench.lay("out/q.png", "old q", testPicture(4, 3));
  bench.nameOutput("out/q.png");
  const std::size_t a = bench.plan({.name = "A", .write = Write::AtResult});
  const std::size_t b = bench.plan({.name = "B", .write = Write::AtStart});
  kit.gate(a).arm();
  bench.start("A");
  ASSERT_TRUE(kit.gate(a).waitInside());
  bench.writeImage(bench.store("W", testPicture(5, 5)), "out/q.png", "W");
  bench.start("B");
  kit.end(a, standin::kSuccess);
  kit.gate(a).open();
  ASSERT_TRUE(bench.answeredOk("A"));
  ASSERT_TRUE(bench.answeredOk("B"));
  ASSERT_TRUE(kit.truth(a).handed && kit.truth(b).handed);
  EXPECT_NE(*kit.truth(a).handed, *kit.truth(b).handed);
  EXPECT_EQ(kit.truth(a).wroteAt, kit.truth(a).handed);
  EXPECT_EQ(kit.truth(b).wroteAt, kit.truth(b).handed);
  kit.end(b, standin::kFileWriteFailed);
  bench.host().settle();
  const std::vector<Answer> heard = bench.host().answersFor("L");
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_TRUE(heard[1].ok());
  EXPECT_FALSE(heard[2].ok());
  EXPECT_TRUE(bench.answeredOk("W"));
  EXPECT_EQ(bench.heard({"L", "W"}), (std::vector<std::string>{"L", "L", "W", "L"}));
  EXPECT_EQ(bench.whose("out/q.png"), "W");
  EXPECT_FALSE(bench.processingUnderWay());
}

// Starts and an image write into q.png while another image write is inside the kit there: each
// lands in the order the page sent it, so that q.png ends with the image write's picture, which
// the last run's failure leaves.
TEST(SharedOutputs, StartsAndWritesBehindAWriterInsideTheKitLandInTheOrderSent) {
  OutputBench bench;
  TestHost& host = bench.host();
  TellingProcessor& kit = bench.processor();
  bench.lay("out/q.png", "old q", testPicture(4, 3));
  bench.nameOutput("out/q.png");
  const std::string first = bench.store("V", testPicture(8, 3));
  const std::string second = bench.store("W", testPicture(5, 3));
  Gate& inside = bench.image(first).write;
  inside.arm();
  bench.writeImage(first, "out/q.png", "V");
  ASSERT_TRUE(inside.waitInside());
  const std::size_t a = bench.plan({.name = "A", .write = Write::AtStart});
  bench.start("A");
  // A's start reaches the kit before B's is sent, so that the kit's run A is A's start's: the
  // starts go to the kit each from a block of its own, in no order between them.
  ASSERT_TRUE(bench.answeredOk("A"));
  bench.writeImage(second, "out/q.png", "W");
  const std::size_t b = bench.plan({.name = "B", .write = Write::AtStart});
  bench.start("B");
  inside.open();
  host.settle();
  EXPECT_TRUE(bench.answeredOk("V"));
  EXPECT_TRUE(host.answersFor("W").empty());
  EXPECT_EQ(bench.whose("out/q.png"), "V");
  kit.end(a, standin::kSuccess);
  host.settle();
  EXPECT_TRUE(bench.answeredOk("W"));
  EXPECT_EQ(bench.whose("out/q.png"), "W");
  ASSERT_TRUE(bench.answeredOk("B"));
  kit.end(b, standin::kFileWriteFailed);
  host.settle();
  EXPECT_EQ(bench.heard({"L", "V", "W"}), (std::vector<std::string>{"L", "V", "L", "W", "L"}));
  EXPECT_EQ(bench.whose("out/q.png"), "W");
}

// A run under way as q.png is named holds a place there, and an image write sent after the name
// waits for the run's result. Where the run's output lands in q.png, the write is answered only
// after the page has heard that result, and its picture then stands over the run's. Where the run
// fails, its place in q.png passes with nothing moved: the write lands, and p.png keeps its bytes.
// (A result is told in the turn of the place whose file it fills, or of its start's; the run's
// other places pass as it ends, so that no run waits in one file while holding another.)
TEST(SharedOutputs, AWriteBehindARunsPlaceWaitsForItsResult) {
  for (const bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds ? "the run writes q.png" : "the run fails");
    OutputBench bench;
    TestHost& host = bench.host();
    bench.lay("out/p.png", "old p", testPicture(3, 3));
    bench.nameOutput("out/p.png");
    const std::size_t a = bench.plan({.name = "A", .write = Write::AtResult, .readsLate = true});
    bench.start("A");
    ASSERT_TRUE(bench.answeredOk("A"));
    bench.nameOutput("out/q.png");
    const std::string picture = bench.store("W", testPicture(5, 3));
    bench.writeImage(picture, "out/q.png", "W");
    host.settle();
    EXPECT_TRUE(host.answersFor("W").empty());
    std::optional<std::size_t> writesAnsweredAsHeard;
    AnswerStep step(host, "L", [&](bool) { writesAnsweredAsHeard = host.answersFor("W").size(); });
    host.services().engines().setDelegate(&step);
    bench.processor().end(a, succeeds ? standin::kSuccess : standin::kFileWriteFailed);
    host.settle();
    ASSERT_EQ(host.answersFor("L").size(), 2u);
    EXPECT_EQ(host.answersFor("L").back().ok(), succeeds);
    if (succeeds) {
      EXPECT_EQ(writesAnsweredAsHeard, std::optional<std::size_t>(0));
      EXPECT_EQ(host.answersFor("L").back().at("filePath"), host::Value("out/q.png"));
    }
    EXPECT_TRUE(bench.answeredOk("W"));
    EXPECT_EQ(bench.whose("out/p.png"), "old p");
    EXPECT_EQ(bench.whose("out/q.png"), "W");
    EXPECT_FALSE(bench.processingUnderWay());
  }
}

}  // namespace
}  // namespace webshell::testing
