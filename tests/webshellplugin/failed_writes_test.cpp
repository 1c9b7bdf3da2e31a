// Writes that fail, or run beside files and links made beforehand: the file that a write was to
// replace stays in place, and nothing new is left beside it.
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "test_conditions.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/image.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

std::string contentOf(const std::string& path) {
  const auto bytes = platform::readWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The names that temporary and set-aside files are given: first those listed, then fresh ones.
std::vector<std::string> listedNames;
std::atomic<std::size_t> namesDrawn{0};

std::string nextListedName() {
  const std::size_t drawn = namesDrawn++;
  return drawn < listedNames.size() ? listedNames[drawn] : ".fresh-" + std::to_string(drawn);
}

class ListedNames {
 public:
  explicit ListedNames(std::vector<std::string> names) {
    listedNames = std::move(names);
    namesDrawn = 0;
    previous_ = platform::replaceNameSource(&nextListedName);
  }
  ~ListedNames() { platform::replaceNameSource(previous_); }
  ListedNames(const ListedNames&) = delete;
  ListedNames& operator=(const ListedNames&) = delete;

 private:
  platform::NameSource previous_;
};

// A link to nothing and a link to a live file outside, at the first names that a temporary or
// set-aside file is offered: each is passed over, never followed or replaced.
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
    const ListedNames names({".dead", ".live"});
    ASSERT_TRUE(platform::writeWholeFile(target, bytesOf("new")));
  }
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{".dead", ".live", "t.png"}));
  expectLinksUntouched("the write");

  {
    const ListedNames names({".dead", ".live"});
    platform::SetAsideFile aside(target);
    ASSERT_TRUE(aside.held());
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    expectLinksUntouched("setting aside");
    EXPECT_EQ(contentOf(folder.file(".fresh-2")), "new");
  }
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{".dead", ".live", "t.png"}));
  expectLinksUntouched("restoring");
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

TEST(FailedWrites, ASetAsideFileComesBackOnlyOntoAnEmptyPath) {
  const test_support::TempFolder folder;
  const std::string target = folder.write("t.png", "old");
  const std::set<std::string> names = namesIn(folder.path());

  platform::SetAsideFile aside(target);
  ASSERT_TRUE(aside.held());
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(namesIn(folder.path()).size(), 1u);
  EXPECT_TRUE(aside.restore());
  EXPECT_EQ(contentOf(target), "old");

  // Another write's output came in the meantime: it stays, and the old file goes.
  aside = platform::SetAsideFile(target);
  ASSERT_TRUE(platform::writeWholeFile(target, bytesOf("newer")));
  EXPECT_FALSE(aside.restore());
  EXPECT_EQ(contentOf(target), "newer");
  EXPECT_EQ(namesIn(folder.path()), names);

  // Dropped once the new file is known good.
  aside = platform::SetAsideFile(target);
  ASSERT_TRUE(platform::writeWholeFile(target, bytesOf("new")));
  aside.drop();
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(namesIn(folder.path()), names);

  // Kept in a queue, and put back when it goes; one that was moved from holds nothing.
  {
    std::vector<platform::SetAsideFile> queue;
    platform::SetAsideFile moved(target);
    queue.push_back(std::move(moved));
    EXPECT_FALSE(moved.held());
    EXPECT_FALSE(fs::exists(target));
  }
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(namesIn(folder.path()), names);

  // A path that holds no file, or a folder, sets nothing aside.
  fs::create_directory(folder.file("d"));
  EXPECT_FALSE(platform::SetAsideFile(folder.file("none")).held());
  EXPECT_FALSE(platform::SetAsideFile(folder.file("d")).held());
  EXPECT_TRUE(fs::is_directory(folder.file("d")));
}

// An image whose write either runs or reports a failure without writing; it notes whether it
// found its path empty, as a kit that writes in place would need.
class WatchedImage : public standin::Image {
 public:
  WatchedImage(std::string imageID, platform::ImageCodec& codec, bool writes)
      : Image(std::move(imageID), codec, testPicture(6, 4)), writes_(writes) {}
  int specifyFilePath(const std::string& absolutePath) override {
    path_ = absolutePath;
    return Image::specifyFilePath(absolutePath);
  }
  int imageWriteToFile() override {
    foundEmpty = !fs::exists(fs::symlink_status(path_));
    return writes_ ? Image::imageWriteToFile() : standin::kFileWriteFailed;
  }
  std::optional<bool> foundEmpty;

 private:
  const bool writes_;
  std::string path_;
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

enum class Writer { ImageWrite, Export, ProcessedOutput };
enum class Outcome { Written, KitFails, FileCannotGrow };

const char* nameOf(Writer writer) {
  switch (writer) {
    case Writer::ImageWrite:
      return "the image write";
    case Writer::Export:
      return "the export";
    case Writer::ProcessedOutput:
      return "the processed output";
  }
  return "";
}

struct Write {
  // The command's answer; for the processed output, what its image-out listener heard.
  Answer answer;
  std::optional<bool> kitFoundEmpty;  // the image write's only
};

// One host for every writer: a statistics store with rows of its own, below Documents but
// away from the targets, and a processor that writes its output into a file and tells "L".
class Writers {
 public:
  Writers() {
    EXPECT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"filePath": "store/s.csv"}])").ok());
    host.answer("qamAppStatsStartRecord");
    EXPECT_TRUE(host.answer("qamAppStatsBeginSession", R"([{"category": "capture"}])").ok());
    EXPECT_TRUE(host.answer("qamAppStatsLogSessionEvent", R"([{"type": "tap"}])").ok());
    EXPECT_TRUE(host.answer("qamAppStatsEndSession", R"([{"success": "yes"}])").ok());
    EXPECT_TRUE(host.answer("qamAppStatsWriteToFile").ok());
    exported = "sequence,device,kind,session,first,second\n" + contentOf(store());
    host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L");
    EXPECT_TRUE(host.answer("qagImageProcessorSetOptions",
                            R"([{"ProcessedImage": {"representation": "image_rep_file",
                                                    "mimeType": "MIMETYPE_PNG"},
                                 "BasicSettingsProfile": {}}])")
                    .ok());
    input = host.storePicture(testPicture(6, 4));
  }

  std::string store() const { return host.documents() + "/store/s.csv"; }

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
      case Writer::ProcessedOutput: {
        EXPECT_TRUE(host.answer("qagSpecifyProcessedImageFilePath",
                                toJson(host::Value(host::Array{host::Value(relative)})))
                        .ok());
        const std::size_t heard = host.answersFor("L").size();
        {
          const LimitFor limit(outcome);
          EXPECT_TRUE(host.answer("qagProcessImage", "[\"" + input + "\"]").ok());
        }
        const std::vector<Answer> events = host.answersFor("L");
        EXPECT_EQ(events.size(), heard + 1);
        if (events.size() <= heard) return {};
        return {events.back(), std::nullopt};
      }
    }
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

  Write writeImage(const std::string& relative, Outcome outcome) {
    auto image =
        std::make_shared<WatchedImage>("watched-" + std::to_string(++made_),
                                       host.kit().platform().codec(), outcome != Outcome::KitFails);
    host.services().imageArray().addImageToDictionary(image);
    const std::string arguments = toJson(host::Value(host::Array{host::Value(host::Dictionary{
        {"imageID", host::Value(image->getImageID())}, {"filePath", host::Value(relative)}})}));
    const LimitFor limit(outcome);
    Answer answer = host.answer("qafImageWriteToFile", arguments);
    return {std::move(answer), image->foundEmpty};
  }

  std::string input;
  int made_ = 0;
};

// Targets that only just fit, in characters of one, two and three bytes, beside every name that
// a page can make there, by each writer of the plugin; writes that work and writes that fail, in
// the kit or in the file. Either the new file or the old one is in place afterwards, never
// neither, and nothing else appears beside it.
TEST(FailedWrites, EveryWriterLeavesTheNewFileOrTheOldOne) {
  Writers writers;
  TestHost& host = writers.host;
  const std::size_t documents = host.documents().size();
  const std::set<std::string> kept = namesIn(host.documents());
  const std::string store = contentOf(writers.store());
  const std::string_view characters[] = {"a", "\u00e9", "\u20ac"};
  for (const Writer writer : {Writer::ImageWrite, Writer::Export, Writer::ProcessedOutput}) {
    for (const std::string_view character : characters) {
      // Slowed by a sanitizer, each writer takes characters of one width, a different one each.
      if (kUnderSanitizer && character != characters[static_cast<int>(writer)]) continue;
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
          const auto expectWritten = [&](const Write& write, std::string_view step) {
            SCOPED_TRACE(step);
            EXPECT_TRUE(write.answer.ok());
            if (writer == Writer::Export) {
              EXPECT_EQ(contentOf(target), writers.exported);
            } else {
              EXPECT_TRUE(host.kit().platform().codec().loadFile(target));
            }
            if (writer == Writer::ImageWrite) {
              EXPECT_EQ(write.kitFoundEmpty, true);
            }
            if (writer == Writer::ProcessedOutput) {
              EXPECT_EQ(write.answer.at("filePath"), host::Value(relative));
            }
          };
          const auto expectFailed = [&](const Write& write, std::string_view step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(write.answer.status, host::ResultStatus::Error);
            EXPECT_EQ(write.answer.at("ErrorMsg"),
                      host::Value(writer == Writer::Export ? "Statistics file failed"
                                                           : "Unable to write file"));
            if (writer == Writer::ImageWrite) {
              EXPECT_EQ(write.kitFoundEmpty, true);
            }
          };

          // A new file, its folders made by the write.
          expectWritten(writers.write(writer, relative, Outcome::Written), "a new file");
          fs::remove(target);
          // Every name beside the target that can be made is taken.
          for (const char* purpose : {".partial-", ".previous-"}) {
            for (int attempt = 0; attempt < 32; ++attempt)
              std::ofstream(target + purpose + std::to_string(attempt)) << "taken";
          }
          const std::set<std::string> taken = namesIn(folder);
          std::set<std::string> withTarget = taken;
          withTarget.insert(fs::path(target).filename().string());

          // Only the image's write can be made to fail in the kit; every writer's file can be
          // kept from growing.
          std::vector<Outcome> failures{Outcome::FileCannotGrow};
          if (writer == Writer::ImageWrite) failures.insert(failures.begin(), Outcome::KitFails);
          for (const Outcome failure : failures) {
            const std::string step =
                failure == Outcome::KitFails ? "the kit fails" : "the file cannot grow";
            expectFailed(writers.write(writer, relative, failure), step + " on a new file");
            EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << step;
            EXPECT_EQ(namesIn(folder), taken) << step;

            std::ofstream(target) << "old";
            expectFailed(writers.write(writer, relative, failure), step + " on an old file");
            EXPECT_EQ(contentOf(target), "old") << step;
            EXPECT_EQ(namesIn(folder), withTarget) << step;
            fs::remove(target);
          }
          std::ofstream(target) << "old";
          expectWritten(writers.write(writer, relative, Outcome::Written), "onto an old file");
          EXPECT_EQ(namesIn(folder), withTarget);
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

}  // namespace
}  // namespace webshell::testing
