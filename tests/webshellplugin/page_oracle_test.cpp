// Rounds of the page's actions on two files of its own, sent to the plugin as a page sends them,
// without waiting for their answers, and held against the page model (page_model.h), which runs
// the same actions one at a time in the order sent. Both files are held by processing runs whose
// results the round tells in an order of its own, so that writes wait for their file's turn while
// the image's later actions (deletes, paths given, property reads and changes, removals) go on.
//
// Each round is judged as a whole once its work has run out: every action's answer, the answers
// of each image in the order it sent them (a write that may wait for its file's turn excepted,
// and none between images), each run's image-out event, every file in Documents with its picture
// and format, and each image's properties. A round's actions come from its seed and number alone,
// so a mismatch names both, the actions and the first difference. PAGE_ORACLE_ROUND=SEED:ROUND
// plays that round alone; PAGE_ORACLE_TRACES=N prints the whole trace of N mismatching rounds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output_bench.h"
#include "page_model.h"
#include "test_conditions.h"
#include "test_host.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

constexpr const char* kFiles[] = {"j/p.png", "j/q.png"};
constexpr int kImages = 4;
constexpr int kRoundsPerSeed = 200;
constexpr unsigned kSeeds[] = {11, 23, 37, 41, 59};
// The rounds whose whole trace is printed; later mismatches are counted with their first line.
// PAGE_ORACLE_TRACES asks for more.
int tracesShown() {
  const char* asked = std::getenv("PAGE_ORACLE_TRACES");
  return asked ? std::atoi(asked) : 4;
}

enum class Op {
  Lay,
  Write,
  Delete,
  GivePath,
  ReadFromFile,
  Tag,
  MimeType,
  Properties,
  Remove,
  RemoveAll,
  NameOutput,
  Start,
  Release,
  Settle,
};

// One action as the round sent it, what the model says the page is to hear, and where it stands
// among the image's actions.
struct Sent {
  std::string line;      // how the trace shows it
  std::string callback;  // empty for the round's own steps
  model::Expected expected;
  std::optional<std::size_t> image;
  // Out of the image's order of answers: a write that may wait for its file's turn, and a
  // property read or change, answered at once on the page's thread however many of the image's
  // earlier actions are still being served.
  bool unordered = false;
};

std::string nameOf(model::RunEnd end) {
  switch (end) {
    case model::RunEnd::Written:
      return "writes its output";
    case model::RunEnd::Unwritten:
      return "succeeds with no file";
    case model::RunEnd::Failed:
      return "fails";
  }
  return "";
}

class Round {
 public:
  Round(unsigned seed, int number, std::size_t startsAtOnce)
      : random_(seed * 1000003u + static_cast<unsigned>(number) * 7919u + startsAtOnce),
        page_(startsAtOnce),
        startsAtOnce_(startsAtOnce) {}

  // Plays the round; answers its first difference, or nothing.
  std::optional<std::string> play() {
    setUp();
    const int actions = 6 + pick(8);
    for (int step = 0; step < actions; ++step) act();
    finish();
    return judge();
  }

  std::string trace() const {
    std::ostringstream text;
    for (std::size_t at = 0; at < sent_.size(); ++at)
      text << "  " << at + 1 << ". " << sent_[at].line << "\n";
    return text.str();
  }

 private:
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
  bool chance(int inCount) { return pick(inCount) == 0; }
  const char* anyFile() { return kFiles[pick(2)]; }
  std::size_t anyImage() { return firstImage_ + static_cast<std::size_t>(pick(kImages)); }
  std::string imageName(std::size_t at) const { return "image " + std::to_string(at); }
  std::string callback() { return "c" + std::to_string(++calls_); }

  TestHost& host() { return bench_.host(); }

  void note(std::string line, const std::string& callback, model::Expected expected,
            std::optional<std::size_t> image = std::nullopt, bool unordered = false) {
    sent_.push_back({std::move(line), callback, std::move(expected), image, unordered});
  }

  // The page's own files, its images, and both files held by runs.
  void setUp() {
    // The input of every start, stored by the bench.
    page_.addImage({"input", 6, 4});
    for (int at = 0; at < 2; ++at) {
      if (chance(2)) continue;
      const model::Picture picture{"page " + std::to_string(at), 6 + at, 7};
      bench_.lay(kFiles[at], picture.name, testPicture(picture.width, picture.height));
      page_.lay(kFiles[at], picture);
      note("lay " + std::string(kFiles[at]) + " with " + picture.name, "", {});
    }
    firstImage_ = page_.images().size();
    for (int at = 0; at < kImages; ++at) {
      const model::Picture picture{imageName(firstImage_ + at), 8 + at, 5};
      ids_[page_.addImage(picture)] =
          bench_.store(picture.name, testPicture(picture.width, picture.height));
    }
    // One image whose file writes the kit fails.
    failing_ = anyImage();
    bench_.image(ids_.at(failing_)).failsPartWay = true;
    note(imageName(failing_) + "'s writes fail in the kit", "", {});

    nameOutput(kFiles[0]);
    start(model::RunEnd::Written, false);
    nameOutput(kFiles[1]);
    if (startsAtOnce_ > 1) start(randomEnd(), false);
  }

  model::RunEnd randomEnd() {
    const int kind = pick(6);
    return kind < 3   ? model::RunEnd::Written
           : kind < 5 ? model::RunEnd::Failed
                      : model::RunEnd::Unwritten;
  }

  void act() {
    switch (pick(16)) {
      case 0:
      case 1:
      case 2:
        return write(anyImage(), anyFile());
      case 3:
      case 4:
        onImage("qafDeleteFileFromDisk", "delete the file of", anyImage(),
                [&](std::size_t at) { return page_.deleteFile(at); });
        return;
      case 5:
        return givePath(anyImage(), anyFile());
      case 6:
        return readFromFile(anyImage());
      case 7:
        return setProperty(anyImage(), "tag", "t" + std::to_string(calls_));
      case 8:
        return setProperty(anyImage(), "mimeType", "MIMETYPE_PNG");
      case 9:
      case 10:
        return properties(anyImage());
      case 11:
        onImage("qafRemoveImages", "remove", anyImage(),
                [&](std::size_t at) { return page_.remove(at); });
        return;
      case 12:
        return nameOutput(anyFile());
      case 13:
        return startUnlessAmbiguous(randomEnd(), chance(3));
      default:
        return releaseOne();
    }
  }

  void write(std::size_t at, const char* file) {
    const std::string cb = callback();
    // A write into a file that a run has held may wait for its turn there.
    const bool mayWait = page_.heldByRun(file);
    note("write " + imageName(at) + " into " + file, cb, page_.write(at, file, at == failing_), at,
         mayWait);
    if (at == failing_) failedWrites_[at].push_back(cb);
    bench_.writeImage(ids_.at(at), file, cb);
  }

  template <typename Step>
  std::string onImage(const std::string& action, const std::string& verb, std::size_t at,
                      Step step) {
    const std::string cb = callback();
    note(verb + " " + imageName(at), cb, step(at), at, action == "qafGetImageProperties");
    const std::string argument =
        action == "qafRemoveImages" ? "[[\"" + ids_.at(at) + "\"]]" : "[\"" + ids_.at(at) + "\"]";
    host().call(action, argument, cb);
    return cb;
  }

  void givePath(std::size_t at, const char* file) {
    const std::string cb = callback();
    bench_.name(file);
    note("give " + imageName(at) + " the path " + file, cb, page_.givePath(at, file), at, true);
    host().call("qafSetImageProperties",
                R"([{"imageID": ")" + ids_.at(at) + R"(", "filePath": ")" + file + R"("}])", cb);
  }

  // Read only once the file's writers have all been answered: the page waits for them first.
  void readFromFile(std::size_t at) {
    if (page_.underWay() > 0) return properties(at);
    host().settle();
    note("(the page waits for every answer)", "", {});
    readsFromFile_[at].push_back(
        onImage("qafImageReadFromFile", "read from its file", at,
                [&](std::size_t image) { return page_.readFromFile(image); }));
  }

  void setProperty(std::size_t at, const std::string& key, const std::string& value) {
    const std::string cb = callback();
    note("set " + key + " of " + imageName(at) + " to " + value, cb,
         key == "tag" ? page_.setTag(at, value) : page_.setMimeType(at, value), at, true);
    host().call("qafSetImageProperties",
                R"([{"imageID": ")" + ids_.at(at) + R"(", ")" + key + R"(": ")" + value + R"("}])",
                cb);
  }

  // A read sent before a write of the image that the kit fails has been answered may show that
  // write's path, as the page would have it had the write worked (a properties read after a
  // write shows its path), or none, as the failed write leaves it: its file is not judged. So too
  // before a read from a file has been answered: whether the path it reads becomes the image's
  // file is the kit's to tell, and a properties read is answered at once.
  void properties(std::size_t at) {
    const auto unheard = [&](const std::string& cb) { return host().answersFor(cb).empty(); };
    const bool failureUnheard = std::ranges::any_of(failedWrites_[at], unheard) ||
                                std::ranges::any_of(readsFromFile_[at], unheard);
    onImage("qafGetImageProperties",
            failureUnheard ? "read the properties (but its file) of" : "read the properties of", at,
            [&](std::size_t image) {
              model::Expected expected = page_.properties(image, ids_.at(image), false);
              if (failureUnheard) {
                for (const char* key : {"filePath", "fileRep", "representation"})
                  expected.properties.erase(key);
              }
              return expected;
            });
  }

  void nameOutput(const char* file) {
    const std::string cb = callback();
    bench_.name(file);
    note("name the output " + std::string(file), cb, page_.nameOutput(file));
    host().call("qagSpecifyProcessedImageFilePath", "[\"" + std::string(file) + "\"]", cb);
  }

  // A start reaches the kit before the page goes on, so that the kit's record of each run is its
  // start's; a run told inside its start has its result told from within the kit's call.
  void start(model::RunEnd end, bool inside) {
    const bool busy = page_.kitFull();
    const std::size_t number = bench_.processor().runs();
    const model::Picture picture{"run " + std::to_string(number),
                                 TellingProcessor::pictureOf(number).width(),
                                 TellingProcessor::pictureOf(number).height()};
    std::optional<std::size_t> run;
    const std::string cb = callback();
    note("start into " + page_.named() + ": the kit " +
             (busy ? std::string("is busy") : nameOf(end) + (inside ? ", told inside" : "")),
         cb, page_.start(end, picture, run));
    Write write = Write::None;
    if (!busy && end == model::RunEnd::Written)
      write = inside || chance(2) ? Write::AtResult : Write::AtStart;
    const int status = end == model::RunEnd::Failed ? standin::kFileWriteFailed : standin::kSuccess;
    TellingProcessor::Plan plan{.name = picture.name,
                                .write = write,
                                .answer = busy ? standin::kProcessorBusy : standin::kSuccess};
    if (!busy && inside) {
      plan.inside = [this, status](std::size_t kitRun) {
        bench_.processor().result(kitRun, status);
      };
    }
    bench_.plan(std::move(plan));
    if (run) {
      kitRuns_[*run] = {number, status};
      if (inside) page_.release(*run);
    }
    bench_.start(cb);
    if (!host().delegate().waitFor(cb, 1)) note("(the start was not answered)", "", {});
  }

  void releaseOne() {
    std::vector<std::size_t> open;
    for (std::size_t run = 0; run < page_.runs().size(); ++run)
      if (page_.runs()[run].underWay) open.push_back(run);
    if (open.empty()) return properties(anyImage());
    release(open[static_cast<std::size_t>(pick(static_cast<int>(open.size())))]);
  }

  // A result that names no output (a failure, or a success with no file), told while other runs
  // are under way, cannot be told apart from theirs: it ends a run only once one alone is left
  // that it may have been, or once as many such results as runs; a start accepted before then
  // ends one of them as the README says, which need not be the kit's. The rounds keep to what
  // can be told apart: no start goes to the kit while such a result may be another run's, and a
  // result told inside its start names its output unless no other run is under way.
  bool ambiguityPending() const {
    return std::ranges::any_of(unnamedTold_, [&](const std::vector<std::size_t>& mayBe) {
      return std::ranges::any_of(mayBe,
                                 [&](std::size_t run) { return page_.runs()[run].underWay; });
    });
  }
  void startUnlessAmbiguous(model::RunEnd end, bool inside) {
    if (ambiguityPending()) return releaseOne();
    if (inside && end != model::RunEnd::Written && page_.underWay() > 0) inside = false;
    start(end, inside);
  }

  void release(std::size_t run) {
    note("the kit tells the result of run " + std::to_string(kitRuns_.at(run).first), "", {});
    if (page_.runs()[run].end != model::RunEnd::Written) {
      std::vector<std::size_t> others;
      for (std::size_t other = 0; other < page_.runs().size(); ++other)
        if (other != run && page_.runs()[other].underWay) others.push_back(other);
      if (!others.empty()) unnamedTold_.push_back(std::move(others));
    }
    page_.release(run);
    bench_.processor().end(kitRuns_.at(run).first, kitRuns_.at(run).second);
  }

  // Every run left is told, in an order of the round's own; now and then every image is removed
  // once the page has heard all.
  void finish() {
    std::vector<std::size_t> open;
    for (std::size_t run = 0; run < page_.runs().size(); ++run)
      if (page_.runs()[run].underWay) open.push_back(run);
    std::shuffle(open.begin(), open.end(), random_);
    for (const std::size_t run : open) release(run);
    if (chance(4)) {
      host().settle();
      note("(the page waits for every answer)", "", {});
      const std::string cb = callback();
      note("remove all images", cb, page_.removeAll());
      host().call("qafRemoveAllImages", "[]", cb);
    }
    host().settle();
  }

  // The answer as a trace shows it: of properties, only the keys the model judges.
  static std::string shown(const Answer& answer, const model::Expected& expected) {
    std::string text = answer.ok() ? "OK " : "ERROR ";
    if (!answer.ok() || !answer.message.asDictionary()) return text + toJson(answer.message);
    host::Dictionary judged;
    const auto keep = [&](const std::string& key) {
      if (const host::Value* found = answer.message.find(key)) judged.emplace(key, *found);
    };
    for (const auto& entry : expected.properties) keep(entry.first);
    if (expected.kind != model::Expected::Kind::Properties) {
      for (const char* key : {"ID", "eventType", "filePath", "width", "height"}) keep(key);
    }
    return text + toJson(host::Value(std::move(judged)));
  }

  // The answer against the model's, or what differs.
  std::optional<std::string> differs(const Answer& answer, const model::Expected& expected) {
    const auto codeAnswer = [&](int code) {
      return host::Value(host::Dictionary{{"ErrorMsg", host().kit().errors().findErrMsg(code)},
                                          {"ErrorDesc", host().kit().errors().findErrDesc(code)}});
    };
    const std::string heard = shown(answer, expected);
    switch (expected.kind) {
      case model::Expected::Kind::Nothing:
        return std::nullopt;
      case model::Expected::Kind::Code:
        for (const std::optional<int> code : {std::optional(expected.code), expected.orCode}) {
          if (code && answer.ok() == (*code == 0) && answer.message == codeAnswer(*code))
            return std::nullopt;
        }
        return "heard " + heard + ", not the answer of code " + std::to_string(expected.code);
      case model::Expected::Kind::Text:
        if (!answer.ok() && answer.message == host::Value(expected.text)) return std::nullopt;
        return "heard " + heard + ", not the failure \"" + expected.text + "\"";
      case model::Expected::Kind::Busy: {
        const host::Value busy(host::Dictionary{
            {"ErrorMsg", "Image processor is busy for page process"},
            {"ErrorDesc",
             "Another thread is calling the image processor for page process operation. "
             "Application can either retry after certain period of time, or cancel the "
             "operation."}});
        if (!answer.ok() && answer.message == busy) return std::nullopt;
        return "heard " + heard + ", not the busy answer";
      }
      case model::Expected::Kind::Properties:
        if (!answer.ok()) return "heard " + heard + ", not properties";
        for (const auto& [key, value] : expected.properties) {
          const host::Value* found = answer.message.find(key);
          const std::optional<std::string> got =
              found ? std::optional<std::string>(toJson(*found)) : std::nullopt;
          if (got != value)
            return "heard " + heard + ": \"" + key + "\" is " + got.value_or("absent") + ", not " +
                   value.value_or("absent");
        }
        return std::nullopt;
    }
    return std::nullopt;
  }

  std::optional<std::string> judge() {
    if (auto found = judgeAnswers()) return found;
    if (auto found = judgeEvents()) return found;
    if (auto found = judgeFiles()) return found;
    return judgeImages();
  }

  std::optional<std::string> judgeAnswers() {
    const std::vector<Answer> all = host().delegate().answers();
    std::map<std::string, std::vector<std::size_t>> heardAt;
    for (std::size_t at = 0; at < all.size(); ++at) heardAt[all[at].callbackId].push_back(at);
    // Where each image's last answer so far stands among the page's answers.
    std::map<std::size_t, std::pair<std::size_t, std::string>> lastOf;
    for (std::size_t at = 0; at < sent_.size(); ++at) {
      const Sent& sent = sent_[at];
      if (sent.callback.empty()) continue;
      const std::vector<std::size_t>& heard = heardAt[sent.callback];
      const std::string which = "action " + std::to_string(at + 1) + " (" + sent.line + ")";
      if (heard.size() != 1)
        return which + " was answered " + std::to_string(heard.size()) + " times";
      if (auto wrong = differs(all[heard[0]], sent.expected)) return which + ": " + *wrong;
      if (!sent.image || sent.unordered) continue;
      const auto before = lastOf.find(*sent.image);
      if (before != lastOf.end() && before->second.first > heard[0])
        return which + " was answered before " + before->second.second + ", sent ahead of it";
      lastOf[*sent.image] = {heard[0], which};
    }
    return std::nullopt;
  }

  // One event for each run accepted, as its result was told, in any order between runs.
  std::optional<std::string> judgeEvents() {
    std::vector<Answer> events = host().answersFor("L");
    if (!events.empty()) events.erase(events.begin());  // the listener's registration
    for (std::size_t run = 0; run < page_.runs().size(); ++run) {
      // The kit's own record: it ended the run as planned, having written where it was told.
      const RunTruth truth = bench_.processor().truth(kitRuns_.at(run).first);
      if (truth.status != kitRuns_.at(run).second ||
          (page_.runs()[run].end == model::RunEnd::Written) != truth.wroteAt.has_value() ||
          (truth.wroteAt && truth.wroteAt != truth.handed))
        return "the kit's record of run " + std::to_string(kitRuns_.at(run).first) +
               " is not the round's plan";
      const model::Expected expected = page_.event(run);
      const auto match = std::ranges::find_if(
          events, [&](const Answer& event) { return !differs(event, expected); });
      if (match == events.end()) {
        std::string heard;
        for (const Answer& event : events) heard += "\n    " + shown(event, expected);
        return "run " + std::to_string(kitRuns_.at(run).first) + " (" +
               nameOf(page_.runs()[run].end) +
               ") has no event of its own among those left:" + heard;
      }
      events.erase(match);
    }
    if (!events.empty()) return "an image-out event of no run: " + toJson(events.front().message);
    return std::nullopt;
  }

  // Every file under Documents, with its picture and format; nothing more.
  std::optional<std::string> judgeFiles() {
    std::set<std::string> present;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(bench_.documents(), error);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
      if (!entry->is_directory())
        present.insert(
            std::filesystem::relative(entry->path(), bench_.documents()).generic_string());
    }
    for (const std::string& file : present)
      if (!page_.files().contains(file)) return file + " is left, holding " + bench_.whose(file);
    for (const auto& [file, content] : page_.files()) {
      const std::string expected =
          content.picture.name + (content.format == model::Format::Png ? " as PNG" : " as JPEG");
      if (!present.contains(file)) return file + " is missing; it should hold " + expected;
      std::ifstream bytes(bench_.path(file), std::ios::binary);
      const int first = bytes.get();
      const std::string format = first == 0x89 ? " as PNG" : first == 0xff ? " as JPEG" : " as ?";
      const std::string held = bench_.whose(file) + format;
      if (held != expected) return file + " holds " + held + ", not " + expected;
    }
    return std::nullopt;
  }

  std::optional<std::string> judgeImages() {
    for (const auto& [at, id] : ids_) {
      const std::string cb = callback();
      host().call("qafGetImageProperties", "[\"" + id + "\"]", cb);
      const std::vector<Answer> heard = host().answersFor(cb);
      if (heard.size() != 1) return imageName(at) + "'s properties were not answered at once";
      if (auto wrong = differs(heard[0], page_.properties(at, id, true)))
        return "in the end, " + imageName(at) + ": " + *wrong;
    }
    return std::nullopt;
  }

  std::mt19937 random_;
  model::Page page_;
  const std::size_t startsAtOnce_;
  OutputBench bench_;
  std::vector<Sent> sent_;
  std::map<std::size_t, std::string> ids_;  // the model's images by their IDs
  // Each run of the model as the kit numbers it, with the status its result is told with.
  std::map<std::size_t, std::pair<std::size_t, int>> kitRuns_;
  std::map<std::size_t, std::vector<std::string>> failedWrites_;   // their callbacks
  std::map<std::size_t, std::vector<std::string>> readsFromFile_;  // their callbacks
  // For each result told that named no output while other runs were under way, those runs.
  std::vector<std::vector<std::size_t>> unnamedTold_;
  std::size_t firstImage_ = 0, failing_ = 0;
  int calls_ = 0;
};

// The rounds of one kit: one start at a time, or two at once.
// The one round asked for, as SEED:ROUND, or none.
std::optional<std::pair<unsigned, int>> roundAsked() {
  const char* asked = std::getenv("PAGE_ORACLE_ROUND");
  unsigned seed = 0;
  int number = 0;
  if (!asked || std::sscanf(asked, "%u:%d", &seed, &number) != 2) return std::nullopt;
  return std::pair{seed, number};
}

void playRounds(std::size_t startsAtOnce) {
  int mismatches = 0, rounds = 0;
  const std::optional<std::pair<unsigned, int>> asked = roundAsked();
  for (const unsigned seed : kSeeds) {
    for (int number = 1; number <= kRoundsPerSeed; ++number) {
      if (asked && *asked != std::pair{seed, number}) continue;
      ++rounds;
      std::optional<std::string> difference;
      std::string trace;
      {
        Round round(seed, number, startsAtOnce);
        difference = round.play();
        trace = round.trace();
      }
      if (!difference) continue;
      ++mismatches;
      if (mismatches <= tracesShown()) {
        ADD_FAILURE() << "seed " << seed << ", round " << number << ", a kit of " << startsAtOnce
                      << " start(s) at once:\n"
                      << trace << "first difference: " << *difference;
      } else {
        std::printf("mismatch: seed %u, round %d: %s\n", seed, number, difference->c_str());
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << rounds << " rounds";
}

TEST(PageOracle, EveryRoundEndsAsTheActionsRunOneAtATimeWithAKitOfOneStart) { playRounds(1); }

TEST(PageOracle, EveryRoundEndsAsTheActionsRunOneAtATimeWithAKitOfTwoStarts) { playRounds(2); }

}  // namespace
}  // namespace webshell::testing
