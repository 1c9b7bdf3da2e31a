// Long mixed rounds of the page's actions on three shared files, over a kit that records what it
// truly did: starts, results that succeed or fail part way, changes of the output's file, image
// writes that succeed or fail part way, reads, and deletes sent one after another without waiting
// for the answers of any but the starts, so that deletes race the writers' moves. Each file is
// judged by the kit's own record, never by what the plugin answered: it ends with the picture of
// the last of its writers, in the order the page sent them, that truly succeeded there, unless a
// delete may have come after that picture landed; and nothing is left in the private folder, nor
// in Documents beyond the three files. Over a kit that runs one start at a time, whose runs all end
// now and then to judge the files as they stand, and one that runs two at once, whose runs overlap
// throughout and whose results may name nothing: a failure never names an output, and a success
// names none where it wrote none. There a result that names nothing cannot always be told apart
// from the other run's, so each file is judged to hold a picture that truly landed there, or none,
// and no run is told a success that it did not truly write.
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output_bench.h"
#include "test_host.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

constexpr int kRounds = 400;
constexpr int kRoundsBetweenChecks = 25;
constexpr const char* kFiles[] = {"s/a.png", "s/b.png", "s/c.png"};

// One writer of a page's file as the page sent it, and what the kit's record says it left there.
struct Writer {
  std::string file;
  std::string picture;         // the name `whose` gives it
  bool landed = false;         // the kit truly succeeded and wrote the whole picture there
  std::size_t answerOf = 0;    // where its answer stands among the page's answers
  std::size_t heardFirst = 0;  // how many answers the page had heard before it could land
  std::optional<std::size_t> run;
  std::string callback;  // an image write's
};

// A delete sent and answered success, with the answers heard before it was sent.
struct Delete {
  std::string file, callback;
  std::size_t heardFirst = 0;
};

class Soak {
 public:
  Soak(unsigned seed, std::size_t startsAtOnce)
      : random_(seed), startsAtOnce_(startsAtOnce), overlap_(startsAtOnce > 1) {
    name(kFiles[0]);
  }

  void run() {
    for (int round = 1; round <= kRounds; ++round) {
      // Now and then every run is let end and the files are judged as they stand.
      if (!overlap_ && round % kRoundsBetweenChecks == 0) {
        while (!open_.empty()) endOne();
        bench_.host().settle();
        checkFiles();
      }
      switch (pick(9)) {
        case 0:
        case 1:
          start();
          break;
        case 2:
        case 3:
          endOne();
          break;
        case 4:
          name(kFiles[pick(3)]);
          break;
        case 5:
          write(kFiles[pick(3)]);
          break;
        case 6:
          read();
          break;
        case 7:
          remove();
          break;
        case 8:
          break;
      }
      if (::testing::Test::HasFatalFailure()) return;
    }
    while (!open_.empty()) endOne();
    bench_.host().settle();
  }

  void check() {
    const std::vector<Answer> answers = bench_.host().delegate().answers();
    const auto answerOf = [&](const std::string& callback, auto&& matches) -> std::size_t {
      for (std::size_t at = 0; at < answers.size(); ++at)
        if (answers[at].callbackId == callback && matches(answers[at])) return at;
      return answers.size();
    };
    std::size_t succeeded = 0, failed = 0;
    for (Writer& writer : writers_) {
      if (writer.run) {
        const RunTruth truth = bench_.processor().truth(*writer.run);
        const bool success = truth.status == standin::kSuccess;
        (success ? succeeded : failed) += 1;
        // The output image keeps its picture's size, "height" holding its width.
        const host::Value width(TellingProcessor::pictureOf(*writer.run).width());
        const std::size_t heard = answerOf("L", [&](const Answer& answer) {
          const host::Value* height = answer.message.find("height");
          return answer.ok() && height && *height == width;
        });
        // A success is told as one only once its file is in place.
        const bool wrote = success && truth.wroteAt;
        if (!overlap_) {
          EXPECT_EQ(heard != answers.size(), wrote)
              << "run " << *writer.run << " told as it did not end";
        } else if (heard != answers.size()) {
          EXPECT_TRUE(wrote) << "run " << *writer.run << " told a success it did not write";
        }
        if (writer.landed && heard != answers.size()) {
          EXPECT_EQ(answers[heard].message.find("filePath") ? toJson(answers[heard].at("filePath"))
                                                            : "(none)",
                    toJson(host::Value(writer.file)))
              << "run " << *writer.run;
        }
        continue;
      }
      writer.answerOf = answerOf(writer.callback, [](const Answer&) { return true; });
      ASSERT_NE(writer.answerOf, answers.size()) << writer.callback << " unanswered";
      EXPECT_EQ(answers[writer.answerOf].ok(), writer.landed) << writer.callback;
    }
    std::size_t events = 0, successes = 0;
    for (const Answer& answer : answers) {
      if (answer.callbackId != "L") continue;
      ++events;
      successes += answer.ok();
    }
    EXPECT_EQ(events, 1 + succeeded + failed);
    EXPECT_LE(successes, 1 + succeeded);
    // Some runs were accepted and ended either way, not all refused as busy.
    EXPECT_GT(succeeded, 10u);
    EXPECT_GT(failed, 5u);
    EXPECT_FALSE(bench_.processingUnderWay());

    if (overlap_) return checkFilesHoldWhatLanded();
    checkFiles();
  }

  // Each file holds a picture that truly landed there, or none.
  void checkFilesHoldWhatLanded() {
    for (const char* file : kFiles) {
      SCOPED_TRACE(file);
      std::set<std::string> mayHold{"(none)"};
      for (const Writer& writer : writers_)
        if (writer.file == file && writer.landed) mayHold.insert(writer.picture);
      const std::string left = bench_.whose(file);
      EXPECT_TRUE(mayHold.contains(left)) << "holds " << left << ", which never landed there";
    }
  }

  // Each file as the kit's record and the order of the page's actions leave it.
  void checkFiles() {
    const std::vector<Answer> answers = bench_.host().delegate().answers();
    for (Writer& writer : writers_) {
      writer.answerOf = answers.size();
      for (std::size_t at = 0; at < answers.size() && writer.answerOf == answers.size(); ++at) {
        const Answer& answer = answers[at];
        if (writer.run) {
          const host::Value* height = answer.message.find("height");
          if (answer.callbackId == "L" && answer.ok() && height &&
              *height == host::Value(TellingProcessor::pictureOf(*writer.run).width()))
            writer.answerOf = at;
        } else if (answer.callbackId == writer.callback) {
          writer.answerOf = at;
        }
      }
    }
    const auto answerOf = [&](const std::string& callback) {
      for (std::size_t at = 0; at < answers.size(); ++at)
        if (answers[at].callbackId == callback) return at;
      return answers.size();
    };
    for (const char* file : kFiles) {
      SCOPED_TRACE(file);
      const Writer* last = nullptr;
      for (const Writer& writer : writers_)
        if (writer.file == file && writer.landed) last = &writer;
      bool lastMayStand = last != nullptr, goneMayStand = last == nullptr;
      for (const Delete& removal : deletes_) {
        if (removal.file != file) continue;
        const std::size_t answered = answerOf(removal.callback);
        if (answered == answers.size() || !answers[answered].ok()) continue;
        if (last && removal.heardFirst > last->answerOf) lastMayStand = false;
        if (last && answered >= last->heardFirst) goneMayStand = true;
      }
      const std::string left = bench_.whose(file);
      if (lastMayStand && left == last->picture) continue;
      if (goneMayStand && left == "(none)") continue;
      ADD_FAILURE() << "holds " << left << "; the last to land truly was "
                    << (last ? last->picture : "none")
                    << (lastMayStand ? "" : ", which a delete sent after its answer removed");
    }
  }

  void finish() { bench_.finish(); }

 private:
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
  bool chance() { return pick(2) == 0; }
  std::size_t heard() { return bench_.host().delegate().answers().size(); }
  std::string callback(const char* kind) { return kind + std::to_string(++calls_); }

  void name(const char* file) {
    bench_.nameOutput(file);
    named_ = file;
  }
  // A start goes to the kit before the next action is sent, so that the kit's record of each run
  // is the start's; the kit refuses it as busy while it runs as many as it may.
  void start() {
    const bool busy = open_.size() >= startsAtOnce_;
    const Write how = static_cast<Write>(pick(3));
    const bool fails = pick(3) == 0;
    const std::size_t run =
        bench_.plan({.name = "run " + std::to_string(bench_.processor().runs()),
                     .write = how,
                     .partial = fails && chance(),
                     .answer = busy ? standin::kProcessorBusy : standin::kSuccess});
    const std::string started = callback("start ");
    bench_.start(started);
    ASSERT_TRUE(bench_.host().delegate().waitFor(started, 1));
    if (busy) return;
    open_.push_back({run, fails});
    writers_.push_back({.file = named_, .picture = "run " + std::to_string(run), .run = run});
  }
  void endOne() {
    if (open_.empty()) return;
    const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(open_.size())));
    const auto [run, fails] = open_[at];
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(at));
    for (Writer& writer : writers_)
      if (writer.run == run) writer.heardFirst = heard();
    bench_.processor().end(run, fails ? standin::kFileWriteFailed : standin::kSuccess);
    const RunTruth truth = bench_.processor().truth(run);
    for (Writer& writer : writers_) {
      if (writer.run == run)
        writer.landed = !fails && truth.wroteAt && truth.wroteAt == truth.handed;
    }
  }
  void write(const char* file) {
    const std::string picture = "picture " + std::to_string(pictures_);
    const std::string id =
        bench_.store(picture, testPicture(8 + pictures_ % 90, 5 + pictures_ / 90));
    ++pictures_;
    const bool fails = pick(4) == 0;
    bench_.image(id).failsPartWay = fails;
    const std::string written = callback("write ");
    writers_.push_back({.file = file,
                        .picture = picture,
                        .landed = !fails,
                        .heardFirst = heard(),
                        .callback = written});
    (fails ? failedImages_ : written_).push_back({id, file});
    bench_.writeImage(id, file, written);
  }
  void read() {
    const auto& images = chance() || written_.empty() ? failedImages_ : written_;
    if (images.empty()) return;
    const auto& [id, file] =
        images[static_cast<std::size_t>(pick(static_cast<int>(images.size())))];
    bench_.onImage("qafGetImageAsBlob", id, callback("read "));
  }
  // Sent at once, as the others: it acts on the page's file as it stands then, outside the file's
  // order of writers, and so races the moves into it.
  void remove() {
    if (written_.empty()) return;
    const auto& [id, file] =
        written_[static_cast<std::size_t>(pick(static_cast<int>(written_.size())))];
    const std::string removal = callback("delete ");
    deletes_.push_back({file, removal, heard()});
    bench_.onImage("qafDeleteFileFromDisk", id, removal);
  }

  OutputBench bench_;
  std::mt19937 random_;
  const std::size_t startsAtOnce_;
  const bool overlap_;
  std::string named_;
  int calls_ = 0, pictures_ = 0;
  struct Open {
    std::size_t run;
    bool fails;
  };
  std::vector<Open> open_;
  std::vector<Writer> writers_;  // in the order the page sent them
  std::vector<Delete> deletes_;
  // Image ID and file, of the writes that the kit lets succeed and of those it fails.
  std::vector<std::pair<std::string, std::string>> written_, failedImages_;
};

TEST(OutputSoak, EveryFileEndsAsTheKitsRecordSays) {
  for (const std::size_t startsAtOnce : {1u, 2u}) {
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
      SCOPED_TRACE((startsAtOnce == 1 ? "one start at a time, seed " : "two at once, seed ") +
                   std::to_string(seed));
      Soak soak(seed, startsAtOnce);
      soak.run();
      soak.check();
      soak.finish();
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace webshell::testing
