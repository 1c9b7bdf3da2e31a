// Runs that share an output file, through their starts and through the join of a change of the
// output's path: what each file ends with, judged by what the kit truly wrote and how it truly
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

// The names that the kit was handed for the runs' outputs, in the order they were made, which is
// the order of the places that they stand for in their files' queues.
struct HandedNames {
  struct Handed {
    std::string name;
    std::size_t run;   // the newest run under way as the name was handed
    std::string file;  // the page's file named then
  };
  void add(const std::optional<std::string>& name, std::size_t run, const std::string& file) {
    if (name) names.push_back({*name, run, file});
  }
  const Handed* find(const std::string& name) const {
    for (auto handed = names.rbegin(); handed != names.rend(); ++handed)
      if (handed->name == name) return &*handed;
    return nullptr;
  }
  std::vector<Handed> names;
};

// Runs A, into p.png, which joins q.png as that is named, and one or two runs into q.png started
// after it: over a kit that keeps A inside its start while the others are started and accepted,
// or over one that accepts each at once and writes at the path named as the result comes. The
// kit ends the runs in `order`.
//
// Where every output was written at a name handed for its own run, and every result that names
// no file (a failure, or a success that wrote nothing) came while its run was the first accepted
// of those under way, the plugin can tell each output's run: each file then ends with the output
// of the last of its places whose run truly succeeded and truly wrote there, or its old bytes.
// Otherwise a file ends with its old bytes or with a picture that the kit wrote at one of its
// names. Either way every result is heard and nothing is left behind.
void runShared(bool late, const std::vector<PlannedRun>& runs,
               const std::vector<std::size_t>& order) {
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
  HandedNames handed;
  std::vector<std::size_t> accepted;

  bench.nameOutput("out/p.png");
  const std::size_t a = planRun(0);
  if (!late) kit.gate(a).arm();
  bench.start("A");
  if (late) {
    ASSERT_TRUE(bench.answeredOk("A"));
    accepted.push_back(a);
  } else {
    ASSERT_TRUE(kit.gate(a).waitInside());
  }
  handed.add(kit.truth(a).handed, a, "p");
  bench.nameOutput("out/q.png");
  handed.add(kit.getProcesedImageFilePath(), a, "q");
  for (std::size_t run = 1; run < count; ++run) {
    ASSERT_EQ(planRun(run), run);
    bench.start(nameOfRun(run));
    ASSERT_TRUE(bench.answeredOk(nameOfRun(run)));
    accepted.push_back(run);
    handed.add(kit.truth(run).handed, run, "q");
  }
  if (!late) {
    kit.gate(a).open();
    ASSERT_TRUE(bench.answeredOk("A"));
    accepted.push_back(a);
  }

  bool knowable = true;
  std::set<std::size_t> underWay(accepted.begin(), accepted.end());
  for (const std::size_t ended : order) {
    const std::size_t firstAccepted =
        *std::ranges::find_if(accepted, [&](std::size_t run) { return underWay.contains(run); });
    kit.end(ended, runs[ended].succeeds ? standin::kSuccess : standin::kFileWriteFailed);
    underWay.erase(ended);
    const RunTruth truth = kit.truth(ended);
    const bool namesItsFile = truth.status == standin::kSuccess && truth.wroteAt;
    if (!namesItsFile && firstAccepted != ended) knowable = false;
  }
  host.settle();
  for (std::size_t run = 0; run < count; ++run) {
    const std::optional<std::string> wroteAt = kit.truth(run).wroteAt;
    const HandedNames::Handed* where = wroteAt ? handed.find(*wroteAt) : nullptr;
    if (wroteAt && (!where || where->run != run)) knowable = false;
  }
  SCOPED_TRACE(knowable ? "each output's run can be told" : "not every output's run can be told");

  for (const std::string file : {"p", "q"}) {
    SCOPED_TRACE(file + ".png");
    std::string expected = "old " + file;
    std::set<std::string> mayHold{expected};
    for (const HandedNames::Handed& name : handed.names) {
      if (name.file != file) continue;
      for (std::size_t run = 0; run < count; ++run) {
        const RunTruth truth = kit.truth(run);
        if (truth.wroteAt != name.name) continue;
        mayHold.insert(nameOfRun(run));
        if (run == name.run && truth.status == standin::kSuccess) expected = nameOfRun(run);
      }
    }
    const std::string left = bench.whose("out/" + file + ".png");
    if (knowable) {
      EXPECT_EQ(left, expected);
    } else {
      EXPECT_TRUE(mayHold.contains(left)) << left;
    }
  }
  EXPECT_EQ(host.answersFor("L").size(), count + 1);
  EXPECT_FALSE(bench.processingUnderWay());
  bench.finish();
}

std::string nameOf(Write write) {
  return write == Write::None      ? "nothing"
         : write == Write::AtStart ? "at its start"
                                   : "at its result";
}

// Two and three runs sharing q.png through a join and starts, every order of their results, each
// a success or a failure, each written at its start, at its result or not at all.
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
            std::string trace = late ? "late kit:" : "kit holding A:";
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
            SCOPED_TRACE(trace);
            runShared(late, runs, order);
            if (::testing::Test::HasFailure()) return;
          }
        }
      } while (std::ranges::next_permutation(order).found);
    }
  }
}

// A result that comes while both starts into q.png are still inside the kit settles the run
// whose file it names, whichever start returns first, in that run's place, behind an image write
// sent between the starts; the other run's failure then leaves that output.
TEST(SharedOutputs, AResultWhileEveryStartIsInsideSettlesTheRunItNames) {
  for (const bool firstReturnsFirst : {true, false}) {
    SCOPED_TRACE(firstReturnsFirst ? "A returns first" : "B returns first");
    OutputBench bench;
    TellingProcessor& kit = bench.processor();
    bench.lay("out/q.png", "old q", testPicture(4, 3));
    bench.nameOutput("out/q.png");
    const std::size_t a = bench.plan({.name = "A"});
    const std::size_t b = bench.plan({.name = "B", .write = Write::AtResult});
    kit.gate(a).arm();
    kit.gate(b).arm();
    bench.start("A");
    ASSERT_TRUE(kit.gate(a).waitInside());
    bench.writeImage(bench.store("W", testPicture(5, 5)), "out/q.png", "W");
    bench.start("B");
    ASSERT_TRUE(kit.gate(b).waitInside());
    kit.end(b, standin::kSuccess);
    for (const std::size_t run : firstReturnsFirst ? std::vector{a, b} : std::vector{b, a}) {
      kit.gate(run).open();
      ASSERT_TRUE(bench.answeredOk(run == a ? "A" : "B"));
    }
    kit.end(a, standin::kFileWriteFailed);
    bench.host().settle();
    EXPECT_EQ(bench.host().answersFor("L").size(), 3u);
    EXPECT_TRUE(bench.answeredOk("W"));
    EXPECT_EQ(bench.whose("out/q.png"), "B");
    EXPECT_FALSE(bench.processingUnderWay());
  }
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
  bench.writeImage(second, "out/q.png", "W");
  const std::size_t b = bench.plan({.name = "B", .write = Write::AtStart});
  bench.start("B");
  inside.open();
  host.settle();
  EXPECT_TRUE(bench.answeredOk("V"));
  ASSERT_TRUE(bench.answeredOk("A"));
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

// A run's result keeps every file of the run until the page has heard it: an image write that
// waits for a file which the run joined is answered only after the result.
TEST(SharedOutputs, AResultHoldsEveryFileOfItsRunUntilHeard) {
  OutputBench bench;
  TestHost& host = bench.host();
  bench.lay("out/p.png", "old p", testPicture(3, 3));
  bench.nameOutput("out/p.png");
  const std::size_t a = bench.plan({.name = "A", .write = Write::AtStart});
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
  bench.processor().end(a, standin::kFileWriteFailed);
  host.settle();
  EXPECT_EQ(writesAnsweredAsHeard, std::optional<std::size_t>(0));
  EXPECT_TRUE(bench.answeredOk("W"));
  EXPECT_EQ(bench.whose("out/p.png"), "old p");
  EXPECT_EQ(bench.whose("out/q.png"), "W");
}

}  // namespace
}  // namespace webshell::testing
