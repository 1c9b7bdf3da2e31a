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
    std::size_t run;   // the start's run, or the newest run under way as a change handed it
    std::string file;  // the page's file named then
    bool start;        // drawn for the run's start, not by a change
  };
  void add(const std::optional<std::string>& name, std::size_t run, const std::string& file,
           bool start) {
    if (name) names.push_back({*name, run, file, start});
  }
  const Handed* find(const std::string& name) const {
    for (auto handed = names.rbegin(); handed != names.rend(); ++handed)
      if (handed->name == name) return &*handed;
    return nullptr;
  }
  // Whether the run held a place in the name's file as the name was handed, and so may write it.
  bool mayWrite(const Handed& name, std::size_t run) const {
    for (const Handed& earlier : names) {
      if (earlier.file == name.file && earlier.run == run) return true;
      if (&earlier == &name) return false;
    }
    return false;
  }
  // The run that a result naming `named` (or nothing) settles, of those accepted and not yet
  // settled, in the order their starts returned: the run whose start the name was drawn for, else
  // the first that may have written the name, else the first.
  std::size_t settled(const Handed* named, const std::vector<std::size_t>& open) const {
    if (named && named->start && std::ranges::count(open, named->run) > 0) return named->run;
    if (named) {
      for (const std::size_t run : open)
        if (mayWrite(*named, run)) return run;
    }
    return open.front();
  }
  // Whether a success settled to `run` may move the picture at the name: the name it named, its
  // start's name, or a change's name that it may have written.
  bool takes(const Handed& name, std::size_t run, const Handed* named) const {
    if (!mayWrite(name, run)) return false;
    return &name == named || !name.start || name.run == run;
  }
  std::vector<Handed> names;
};

// Runs A, into p.png, which joins q.png as that is named, and one or two runs into q.png started
// after it: over a kit that keeps A inside its start while the others are started and accepted,
// or over one that accepts each at once and writes at the path named as the result comes. The
// kit ends the runs in `order`.
//
// The results are settled by the plugin's rules, which the test follows: a result that names a
// start's name settles that start's run, one that names none the first accepted run left. A place
// is told where what it moves is known: nothing, where the result settled to its run was a failure
// and the truth has the place move nothing; else its run's own output, where the run's own result
// settled it, it wrote only at a name handed for it, and no other run wrote at a name that its
// success may take. A file ends with the output of the last of its places whose run truly
// succeeded and truly wrote there, or its old bytes, wherever every place after that one is told.
// Elsewhere a result naming nothing heard while another run was first accepted, or a kit writing
// at a name handed for another run, has made the runs indistinguishable: the file then ends with
// its old bytes or with a picture written at one of its names that a success settled to a run
// may take. Either way every result is heard and nothing is left behind.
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
  handed.add(kit.truth(a).handed, a, "p", true);
  bench.nameOutput("out/q.png");
  handed.add(kit.getProcesedImageFilePath(), a, "q", false);
  for (std::size_t run = 1; run < count; ++run) {
    ASSERT_EQ(planRun(run), run);
    bench.start(nameOfRun(run));
    ASSERT_TRUE(bench.answeredOk(nameOfRun(run)));
    accepted.push_back(run);
    handed.add(kit.truth(run).handed, run, "q", true);
  }
  if (!late) {
    kit.gate(a).open();
    ASSERT_TRUE(bench.answeredOk("A"));
    accepted.push_back(a);
  }

  // The result that settled each run, as the plugin settles them, and what a success settled to a
  // run may move in.
  std::map<std::size_t, std::size_t> settledBy;
  std::set<std::string> takeable;
  std::vector<std::size_t> open = accepted;
  for (const std::size_t ended : order) {
    kit.end(ended, runs[ended].succeeds ? standin::kSuccess : standin::kFileWriteFailed);
    const RunTruth truth = kit.truth(ended);
    const bool succeeded = truth.status == standin::kSuccess;
    const HandedNames::Handed* named =
        succeeded && truth.wroteAt ? handed.find(*truth.wroteAt) : nullptr;
    const std::size_t settled = handed.settled(named, open);
    std::erase(open, settled);
    settledBy[settled] = ended;
    for (const HandedNames::Handed& name : handed.names)
      if (succeeded && handed.takes(name, settled, named)) takeable.insert(name.name);
  }
  host.settle();
  const auto wroteAt = [&](std::size_t run) -> const HandedNames::Handed* {
    const std::optional<std::string> name = kit.truth(run).wroteAt;
    return name ? handed.find(*name) : nullptr;
  };
  // Whether the place moves what the truth has it move, as above.
  const auto told = [&](const HandedNames::Handed& place) {
    const RunTruth truth = kit.truth(place.run);
    const bool movedByTruth = truth.status == standin::kSuccess && truth.wroteAt == place.name;
    const std::size_t by = settledBy.at(place.run);
    if (kit.truth(by).status != standin::kSuccess) return !movedByTruth;
    if (by != place.run) return false;
    const HandedNames::Handed* own = wroteAt(place.run);
    if (own && own->run != place.run) return false;
    for (std::size_t other = 0; other < count; ++other) {
      const HandedNames::Handed* at = wroteAt(other);
      if (other != place.run && at && handed.takes(*at, place.run, own)) return false;
    }
    return true;
  };

  for (const std::string file : {"p", "q"}) {
    SCOPED_TRACE(file + ".png");
    std::vector<const HandedNames::Handed*> places;
    for (const HandedNames::Handed& name : handed.names)
      if (name.file == file) places.push_back(&name);
    std::optional<std::string> expected = "old " + file;
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
      const HandedNames::Handed& name = **place;
      if (!told(name)) {
        expected.reset();
        break;
      }
      const RunTruth truth = kit.truth(name.run);
      if (truth.status == standin::kSuccess && truth.wroteAt == name.name) {
        expected = nameOfRun(name.run);
        break;
      }
    }
    const std::string left = bench.whose("out/" + file + ".png");
    if (expected) {
      EXPECT_EQ(left, *expected) << "judged strictly";
      continue;
    }
    std::set<std::string> mayHold{"old " + file};
    for (const HandedNames::Handed* name : places) {
      for (std::size_t run = 0; run < count; ++run)
        if (takeable.contains(name->name) && kit.truth(run).wroteAt == name->name)
          mayHold.insert(nameOfRun(run));
    }
    EXPECT_TRUE(mayHold.contains(left)) << left << ", judged by the pictures it may take";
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
