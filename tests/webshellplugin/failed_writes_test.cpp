// Writes that fail, or run beside files and links made beforehand: the file that a write was to
// replace stays in place, and nothing new is left beside it.
#include <fcntl.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "drawn_names.h"
#include "file_writers.h"
#include "folder_contents.h"
#include "taken_starts.h"
#include "test_conditions.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/platform/path_holds.h"
#include "webshellplugin/standin/codec.h"
#include "webshellplugin/standin/environment.h"
#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/image.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// A link to nothing and a link to a live file outside, at the first names that a temporary file
// is offered: each is passed over, never followed or replaced.
TEST(FailedWrites, LinksAtTheNamesOfferedAreNeitherFollowedNorReplaced) {
  const test_support::TempFolder folder, outside;
  outside.write("live", "live");
  const auto expectLinksUntouched = [&](const std::string& what) {
    EXPECT_TRUE(fs::is_symlink(folder.file(".dead"))) << what;
    EXPECT_TRUE(fs::is_symlink(folder.file(".live"))) << what;
    EXPECT_EQ(namesIn(outside.path()), std::set<std::string>{"live"}) << what;
    EXPECT_EQ(contentOf(outside.file("live")), "live") << what;
  };
  fs::create_symlink(outside.file("gone"), folder.file(".dead"));
  fs::create_symlink(outside.file("live"), folder.file(".live"));
  const std::string target = folder.write("t.png", "old");

  {
    const OfferedNames names({".dead", ".live"});
    ASSERT_TRUE(platform::writeWholeFile(target, bytesOf("new")));
  }
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{".dead", ".live", "t.png"}));
  expectLinksUntouched("the write");
}

TEST(FailedWrites, AWriteThatFailsLeavesItsTargetAndNothingBesideIt) {
  const test_support::TempFolder folder;
  const std::string target = folder.write("t.png", "old");
  const std::set<std::string> names = namesIn(folder.path());
  {
    const FileSizeLimit limit(16);
    for (int attempt = 0; attempt < 3; ++attempt)
      EXPECT_FALSE(platform::writeWholeFile(target, std::vector<std::uint8_t>(1024, 'n')));
  }
  EXPECT_EQ(contentOf(target), "old");
  EXPECT_EQ(namesIn(folder.path()), names);

  // A streamed write given up before its commit leaves nothing either; a whole one replaces.
  {
    platform::FileReplacement abandoned(target);
    EXPECT_TRUE(abandoned.write("half"));
  }
  EXPECT_EQ(contentOf(target), "old");
  EXPECT_EQ(namesIn(folder.path()), names);
  platform::FileReplacement whole(target);
  EXPECT_TRUE(whole.write("ne"));
  EXPECT_TRUE(whole.write(bytesOf("w")));
  EXPECT_TRUE(whole.commit());
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(namesIn(folder.path()), names);
}

// How a write ends. The kits of the test's own write at the path itself, as a kit that writes
// in place does; the stand-in kit's own write is the one kept from growing.
enum class Outcome {
  Written,             // the stand-in kit writes the whole file and answers success
  KitFailsAtOnce,      // a failure answered before anything is written
  KitFailsAfterPart,   // a failure answered once part of the file is at the path
  KitFailsAfterAll,    // a failure answered once the whole file is at the path
  KitThrowsAfterPart,  // part of the file is at the path, then the kit throws
  FileCannotGrow,      // the stand-in kit's write, on a file kept from growing past a few bytes
};

bool isTheKitsOwn(Outcome outcome) {
  return outcome != Outcome::Written && outcome != Outcome::FileCannotGrow;
}

bool isEmpty(const std::string& path) { return !fs::exists(fs::symlink_status(path)); }

// Writes at `path` what a kit that fails as `outcome` says leaves there.
void writeAsTheKitFails(Outcome outcome, const std::string& path) {
  const platform::EncodedBytes whole = standin::encodePngBytes(testPicture(6, 4));
  const std::size_t length = outcome == Outcome::KitFailsAfterAll ? whole.size()
                             : outcome == Outcome::KitFailsAtOnce ? 0
                                                                  : whole.size() / 2;
  if (outcome != Outcome::KitFailsAtOnce) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(length));
  }
  if (outcome == Outcome::KitThrowsAfterPart) throw std::runtime_error("the kit broke down");
}

// An image that writes as the stand-in kit does, or fails as the test chooses; it notes whether
// it found its path empty, as a kit that writes in place would need.
class WatchedImage : public standin::Image {
 public:
  WatchedImage(std::string imageID, platform::ImageCodec& codec, Outcome outcome)
      : Image(std::move(imageID), codec, testPicture(6, 4)), outcome_(outcome) {}
  int specifyFilePath(const std::string& absolutePath) override {
    path_ = absolutePath;
    return Image::specifyFilePath(absolutePath);
  }
  int imageWriteToFile() override {
    foundEmpty = isEmpty(path_);
    if (!isTheKitsOwn(outcome_)) return Image::imageWriteToFile();
    writeAsTheKitFails(outcome_, path_);
    return standin::kFileWriteFailed;
  }
  std::optional<bool> foundEmpty;

 private:
  const Outcome outcome_;
  std::string path_;
};

// The stand-in processor, but for starts that the test has made fail: those write at the output
// path as `writeAsTheKitFails` does and then deliver a failed image-out, on a thread of the
// kit's, or throw. Each start notes whether it found the output path empty.
class FailingProcessor : public TakenStarts {
 public:
  using TakenStarts::TakenStarts;
  ~FailingProcessor() override { finish(); }

  void failNextStart(Outcome outcome) { nextFailure_ = outcome; }
  // Waits for the results of the starts made so far.
  void finish() {
    drain();
    if (delivery_.joinable()) delivery_.join();
  }
  std::optional<bool> foundEmpty;

 private:
  int start(std::shared_ptr<kit::tvxQAFImage> image, Configuration configuration) override {
    const std::optional<std::string> path = getProcesedImageFilePath();
    foundEmpty = path && isEmpty(*path);
    const std::optional<Outcome> failure = std::exchange(nextFailure_, std::nullopt);
    if (!failure) return passOn(image, configuration);
    if (path) writeAsTheKitFails(*failure, *path);
    if (delivery_.joinable()) delivery_.join();
    delivery_ = std::thread([listener = listener()] {
      if (auto delegate = listener.lock()) delegate->imageOut(standin::kFileWriteFailed, "", {});
    });
    return standin::kSuccess;
  }

  std::optional<Outcome> nextFailure_;
  std::thread delivery_;
};

class KitWithFailingProcessor : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  FailingProcessor processor{*this};
};

// `length` bytes of the character, led by as many 'a' as it does not fill.
std::string filled(std::string_view character, std::size_t length) {
  std::string text(length % character.size(), 'a');
  while (text.size() < length) text += character;
  return text;
}

// A path below Documents whose absolute form is `total` bytes long (or the name alone when
// `total` is 0) and whose file name is `nameLength` bytes, ".png" included.
std::string relativeTarget(std::size_t documentsLength, std::string_view character,
                           std::size_t total, std::size_t nameLength) {
  const std::string name = filled(character, nameLength - 4) + ".png";
  if (total == 0) return name;
  std::string folders;
  // What the folders take, each with the slash that follows it.
  std::size_t left = total - documentsLength - 1 - nameLength;
  while (left > 0) {
    std::size_t part = std::min<std::size_t>(200, left - 1);
    if (left - (part + 1) == 1) --part;  // a folder takes two bytes at least
    folders += filled(character, part) + "/";
    left -= part + 1;
  }
  return folders + name;
}

struct Write {
  // The command's answer; for the processed output, what its image-out listener heard once the
  // start was answered success.
  Answer answer;
  std::optional<bool> kitFoundEmpty;  // the image write's and the processed output's
};

// One host for every writer: a statistics store with rows of its own, below Documents but
// away from the targets, and a processor that writes its output into a file and tells "L".
class Writers {
 public:
  Writers() : host(std::make_unique<KitWithFailingProcessor>()) {
    EXPECT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"filePath": "store/s.csv"}])").ok());
    host.answer("qamAppStatsStartRecord");
    EXPECT_TRUE(host.answer("qamAppStatsBeginSession", R"([{"category": "capture"}])").ok());
    EXPECT_TRUE(host.answer("qamAppStatsLogSessionEvent", R"([{"type": "tap"}])").ok());
    EXPECT_TRUE(host.answer("qamAppStatsEndSession", R"([{"success": "yes"}])").ok());
    EXPECT_TRUE(host.answer("qamAppStatsWriteToFile").ok());
    exported = "sequence,device,kind,session,first,second\n" + contentOf(store());
    host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L");
    input = host.storePicture(testPicture(6, 4));
  }

  std::string store() const { return host.documents() + "/store/s.csv"; }

  // Sets the processor's output for the processed output's writers.
  void prepare(Writer writer) {
    if (!isProcessed(writer)) return;
    const char* representation =
        writer == Writer::ProcessedFile ? "image_rep_file" : "image_rep_both";
    EXPECT_TRUE(host.answer("qagImageProcessorSetOptions",
                            std::string(R"([{"ProcessedImage": {"representation": ")") +
                                representation +
                                R"(", "mimeType": "MIMETYPE_PNG"}, "BasicSettingsProfile": {}}])")
                    .ok());
  }

  Write write(Writer writer, const std::string& relative, Outcome outcome) {
    switch (writer) {
      case Writer::ImageWrite:
        return writeImage(relative, outcome);
      case Writer::Export: {
        const std::string arguments = toJson(host::Value(host::Array{host::Value(host::Dictionary{
            {"format", host::Value("CSV")}, {"filePath", host::Value(relative)}})}));
        const LimitFor limit(outcome);
        return {host.answer("qamAppStatsExport", arguments), std::nullopt};
      }
      case Writer::ProcessedFile:
      case Writer::ProcessedBoth:
        return process(relative, outcome);
      case Writer::StoreWrite:
        break;  // the store's writes add to it; they have a table of their own
    }
    ADD_FAILURE() << nameOf(writer) << " is no writer of this table";
    return {};
  }

  TestHost host;
  std::string exported;  // what an export of the store writes

 private:
  // While it lives, a write meant to fail in the file cannot make it grow.
  class LimitFor {
   public:
    explicit LimitFor(Outcome outcome) {
      if (outcome == Outcome::FileCannotGrow) limit_.emplace(16);
    }

   private:
    std::optional<FileSizeLimit> limit_;
  };

  FailingProcessor& processor() {
    return static_cast<KitWithFailingProcessor&>(host.kit()).processor;
  }

  Write writeImage(const std::string& relative, Outcome outcome) {
    auto image = std::make_shared<WatchedImage>("watched-" + std::to_string(++made_),
                                                host.kit().platform().codec(), outcome);
    host.services().imageArray().addImageToDictionary(image);
    const std::string arguments = toJson(host::Value(host::Array{host::Value(host::Dictionary{
        {"imageID", host::Value(image->getImageID())}, {"filePath", host::Value(relative)}})}));
    const LimitFor limit(outcome);
    Answer answer = host.answer("qafImageWriteToFile", arguments);
    return {std::move(answer), image->foundEmpty};
  }

  Write process(const std::string& relative, Outcome outcome) {
    EXPECT_TRUE(host.answer("qagSpecifyProcessedImageFilePath",
                            toJson(host::Value(host::Array{host::Value(relative)})))
                    .ok());
    if (isTheKitsOwn(outcome)) processor().failNextStart(outcome);
    const std::size_t heard = host.answersFor("L").size();
    Answer started;
    {
      const LimitFor limit(outcome);
      started = host.answer("qagProcessImage", "[\"" + input + "\"]");
      processor().finish();
    }
    const std::optional<bool> foundEmpty = processor().foundEmpty;
    if (!started.ok()) return {started, foundEmpty};
    const std::vector<Answer> events = host.answersFor("L");
    EXPECT_EQ(events.size(), heard + 1);
    if (events.size() <= heard) return {};
    return {events.back(), foundEmpty};
  }

  std::string input;
  int made_ = 0;
};

// What lies at a target before a write, and which names the write draws beside it.
enum class Names {
  TakenFirst,  // each naming meets names that are taken before it finds a free one
  AllTaken,    // every name drawn is taken beside the target, where no writer needs one: each
               // writes at a private name in the plugin's own folder and moves it in
};

// One write of the writers' table: how it ends, over which file, beside which names. It is
// expected to leave the new file when it was written, and else the old file (or nothing, without
// one) with nothing beside it.
struct Row {
  const char* what;
  Outcome outcome;
  bool oldFile;
  Names names = Names::TakenFirst;
};

constexpr Row kRows[] = {
    {"the kit fails at once on a new file", Outcome::KitFailsAtOnce, false},
    {"the file cannot grow on a new file", Outcome::FileCannotGrow, false},
    {"the kit fails at once", Outcome::KitFailsAtOnce, true},
    {"the kit fails after writing part", Outcome::KitFailsAfterPart, true},
    {"the kit fails after writing all", Outcome::KitFailsAfterAll, true},
    {"the kit throws after writing part", Outcome::KitThrowsAfterPart, true},
    {"the file cannot grow", Outcome::FileCannotGrow, true},
    // Every name beside the target taken: no writer draws one there.
    {"every name beside it taken and the kit fails at once", Outcome::KitFailsAtOnce, true,
     Names::AllTaken},
    {"every name beside it taken and the kit writes", Outcome::Written, true, Names::AllTaken},
    {"written over an old file", Outcome::Written, true},
};

bool appliesTo(const Row& row, Writer writer) {
  return writer != Writer::Export || !isTheKitsOwn(row.outcome);
}

// Makes a file at `name` in the folder, however long the two together.
void take(const std::string& folder, const std::string& name) {
  const platform::Descriptor opened(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  const platform::Descriptor file(
      ::openat(opened.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  ASSERT_TRUE(file.valid()) << name;
}

// The names that each naming meets first, taken beside every target.
const std::vector<std::string> kTakenNames = {".taken-0", ".taken-1"};

// Targets that only just fit, in characters of one, two and three bytes, beside names that the
// writers draw and find taken, by each writer of the plugin; writes that work and writes that
// fail in the kit, before, while or after it writes, or in the file. Either the new file or the
// old one is in place afterwards, never neither, and nothing else appears beside it.
TEST(FailedWrites, EveryWriterLeavesTheNewFileOrTheOldOne) {
  Writers writers;
  TestHost& host = writers.host;
  const std::size_t documents = host.documents().size();
  const std::set<std::string> kept = namesIn(host.documents());
  const std::string store = contentOf(writers.store());
  const std::string_view characters[] = {"a", "\u00e9", "\u20ac"};
  for (const Writer writer :
       {Writer::ImageWrite, Writer::Export, Writer::ProcessedFile, Writer::ProcessedBoth}) {
    writers.prepare(writer);
    for (const std::string_view character : characters) {
      // Slowed by a sanitizer, each writer takes characters of one width, a different one each.
      if (kUnderSanitizer &&
          character != characters[static_cast<std::size_t>(writer) % std::size(characters)])
        continue;
      for (const std::size_t total : {0, 4085, 4090, 4095}) {
        for (const std::size_t nameLength : {5, 245, 250, 255}) {
          const std::string relative = relativeTarget(documents, character, total, nameLength);
          const std::string target = host.documents() + "/" + relative;
          const std::string folder = fs::path(target).parent_path().string();
          SCOPED_TRACE(std::string(nameOf(writer)) + " in " + std::to_string(character.size()) +
                       "-byte characters, " + std::to_string(target.size()) + " bytes, a name of " +
                       std::to_string(nameLength));
          if (total != 0) {
            ASSERT_EQ(target.size(), total);
          }

          // A new file, its folders made by the write.
          const Write first = writers.write(writer, relative, Outcome::Written);
          EXPECT_TRUE(first.answer.ok());
          EXPECT_TRUE(fs::is_regular_file(target));
          fs::remove(target);
          for (const std::string& name : kTakenNames) take(folder, name);
          const std::set<std::string> taken = namesIn(folder);

          for (const Row& row : kRows) {
            if (!appliesTo(row, writer)) continue;
            SCOPED_TRACE(row.what);
            if (row.oldFile) std::ofstream(target) << "old";
            Write write;
            {
              const OfferedNames names(kTakenNames, row.names == Names::AllTaken
                                                        ? drawn_names::Order::ListedOnly
                                                        : drawn_names::Order::Cycling);
              write = writers.write(writer, relative, row.outcome);
            }
            const bool written = row.outcome == Outcome::Written;
            std::set<std::string> left = taken;
            if (written || row.oldFile) left.insert(fs::path(target).filename().string());
            if (written) {
              EXPECT_TRUE(write.answer.ok());
              if (writer == Writer::Export) {
                EXPECT_EQ(contentOf(target), writers.exported);
              } else {
                EXPECT_TRUE(host.kit().platform().codec().loadFile(target));
              }
              if (isProcessed(writer)) {
                EXPECT_EQ(write.answer.at("filePath"), host::Value(relative));
              }
            } else {
              EXPECT_EQ(write.answer.status, host::ResultStatus::Error);
              // A kit that throws is answered as the parameters are; a failure, by its code.
              if (row.outcome == Outcome::KitThrowsAfterPart) {
                EXPECT_EQ(write.answer.message,
                          host::Value("The parameters you have sent are incorrect."));
              } else {
                EXPECT_EQ(write.answer.at("ErrorMsg"),
                          host::Value(writer == Writer::Export ? "Statistics file failed"
                                                               : "Unable to write file"));
              }
              if (row.oldFile) {
                EXPECT_EQ(contentOf(target), "old");
              } else {
                EXPECT_TRUE(isEmpty(target));
              }
            }
            EXPECT_EQ(namesIn(folder), left);
            // The kit writes at a private name, where nothing lies.
            if (writer != Writer::Export) {
              EXPECT_EQ(write.kitFoundEmpty, true);
            }
            fs::remove(target);
          }
          for (const std::string& name : namesIn(host.documents())) {
            if (!kept.contains(name)) fs::remove_all(host.documents() + "/" + name);
          }
          // The answers heard so far are looked through by each call: the table stays linear.
          host.delegate().clear();
        }
      }
    }
  }
  EXPECT_EQ(contentOf(writers.store()), store);
}

// Two kits' images that write into one path at once: the first writes part of the file, waits
// until the second writer waits for the path (or has written, when nothing holds it back), and
// fails.
struct OverlappingWrites {
  class Kit : public standin::Image {
   public:
    Kit(std::string imageID, platform::ImageCodec& codec, OverlappingWrites& writes, bool first)
        : Image(std::move(imageID), codec, testPicture(6, 4)), writes_(writes), first_(first) {}
    int specifyFilePath(const std::string& absolutePath) override {
      path_ = absolutePath;
      return Image::specifyFilePath(absolutePath);
    }
    int imageWriteToFile() override {
      std::unique_lock lock(writes_.mutex);
      if (!first_) {
        lock.unlock();
        const int written = Image::imageWriteToFile();
        lock.lock();
        writes_.secondWritten = true;
        writes_.changed.notify_all();
        return written;
      }
      writeAsTheKitFails(Outcome::KitFailsAfterPart, path_);
      writes_.firstBegun = true;
      writes_.changed.notify_all();
      lock.unlock();
      // Fails only once the second writer waits for the path, or has written, when nothing
      // keeps it waiting.
      const auto start = std::chrono::steady_clock::now();
      while (platform::writersWaitingFor(path_) == 0 && !writes_.written() &&
             std::chrono::steady_clock::now() - start < kGiveUp) {
        std::this_thread::yield();
      }
      return standin::kFileWriteFailed;
    }

   private:
    OverlappingWrites& writes_;
    const bool first_;
    std::string path_;
  };

  bool written() {
    std::lock_guard lock(mutex);
    return secondWritten;
  }

  // Only a fault makes the first kit wait this long.
  static constexpr auto kGiveUp = std::chrono::seconds(20);
  std::mutex mutex;
  std::condition_variable changed;
  bool firstBegun = false, secondWritten = false;
};

// The second write's file stays, whether an image write or an export wrote it: the first image
// write's failure puts the old file back before the second begins, never over the second's file.
TEST(FailedWrites, WritesIntoOnePathTakeTurns) {
  for (const bool secondExports : {false, true}) {
    SCOPED_TRACE(secondExports ? "an export second" : "an image write second");
    TestHost host;
    const std::string target = host.documents() + "/t.png";
    if (secondExports) {
      ASSERT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"filePath": "s.csv"}])").ok());
      host.answer("qamAppStatsStartRecord");
      ASSERT_TRUE(host.answer("qamAppStatsBeginSession", "[{}]").ok());
      ASSERT_TRUE(host.answer("qamAppStatsWriteToFile").ok());
    }
    std::ofstream(target) << "old";
    const std::set<std::string> names = namesIn(host.documents());
    OverlappingWrites writes;
    const auto write = [&](bool first, const std::string& callbackId) {
      auto image = std::make_shared<OverlappingWrites::Kit>(
          callbackId, host.kit().platform().codec(), writes, first);
      host.services().imageArray().addImageToDictionary(image);
      host.call("qafImageWriteToFile",
                R"([{"imageID": ")" + callbackId + R"(", "filePath": "t.png"}])", callbackId);
    };
    write(true, "first");
    {
      std::unique_lock lock(writes.mutex);
      ASSERT_TRUE(writes.changed.wait_for(lock, std::chrono::seconds(5),
                                          [&] { return writes.firstBegun; }));
    }
    if (secondExports) {
      host.call("qamAppStatsExport", R"([{"format": "CSV", "filePath": "t.png"}])", "second");
    } else {
      write(false, "second");
    }
    host.settle();
    ASSERT_EQ(host.answersFor("first").size(), 1u);
    ASSERT_EQ(host.answersFor("second").size(), 1u);
    EXPECT_FALSE(host.answersFor("first")[0].ok());
    EXPECT_TRUE(host.answersFor("second")[0].ok());
    if (secondExports) {
      EXPECT_EQ(contentOf(target).substr(0, 9), "sequence,");
    } else {
      EXPECT_TRUE(host.kit().platform().codec().loadFile(target));
    }
    EXPECT_EQ(namesIn(host.documents()), names);
  }
}

std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Image writes, exports and bundle copies, and writes whose names cannot be drawn, close every
// descriptor that they open.
TEST(FailedWrites, NoWriteLeavesADescriptorOpen) {
  TestHost host;
  ASSERT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"filePath": "s.csv"}])").ok());
  host.answer("qamAppStatsStartRecord");
  ASSERT_TRUE(host.answer("qamAppStatsBeginSession", "[{}]").ok());
  ASSERT_TRUE(host.answer("qamAppStatsWriteToFile").ok());
  ASSERT_TRUE(host.answer("qagBundleCacheProvider", "[\"" + host.documents() + "/cache\"]").ok());
  const std::string bundle = host.documents() + "/b.zip";
  ASSERT_TRUE(platform::writeWholeFile(bundle, bytesOf("zip")));
  const auto writeAll = [&](int round) {
    const std::string image = host.storePicture(testPicture(6, 4));
    EXPECT_TRUE(host.answer("qafImageWriteToFile",
                            R"([{"imageID": ")" + image + R"(", "filePath": "i.png"}])")
                    .ok());
    host.answer("qafRemoveImages", "[[\"" + image + "\"]]");
    EXPECT_TRUE(
        host.answer("qamAppStatsExport", R"([{"format": "CSV", "filePath": "e.csv"}])").ok());
    EXPECT_TRUE(host.answer("qagBundleCacheProviderCacheProject",
                            R"([{"projectName": "P", "version": ")" + std::to_string(round % 2) +
                                R"(", "path": ")" + bundle + "\"}]")
                    .ok());
  };
  writeAll(0);  // whatever the host opens once is open from now on
  const std::size_t before = openDescriptors();
  for (int round = 1; round <= 50; ++round) writeAll(round);
  EXPECT_EQ(openDescriptors(), before);

  // A name source that throws, once the folder is open.
  const platform::NameSource previous =
      platform::replaceNameSource([]() -> std::string { throw std::runtime_error("no name"); });
  for (int round = 0; round < 50; ++round) {
    EXPECT_THROW(platform::FileReplacement{bundle}, std::runtime_error);
  }
  platform::replaceNameSource(previous);
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(contentOf(bundle), "zip");
}

}  // namespace
}  // namespace webshell::testing
