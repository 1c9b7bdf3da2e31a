// Long mixed rounds of the page's actions on three shared files, over the stand-in kit: starts,
// changes of the output's file, reads, deletes and image writes, sent one after another without
// waiting for their answers. Each file must end as the order of the answers says: with the
// picture of the last writer answered success there, or with nothing after a delete answered
// later; and nothing is left in the private folder, nor in Documents beyond the three files.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/standin/environment.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 1000;
constexpr const char* kFiles[] = {"s/a.png", "s/b.png", "s/c.png"};

// Sizes tell the pictures apart: a run's output keeps its input's size.
std::string sizeOf(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

class Soak {
 public:
  explicit Soak(unsigned seed) : random_(seed) {
    fs::create_directories(documents());
    fs::create_directories(temporary());
    host_ = fileOutputHost(std::make_unique<standin::Environment>(), place_.path());
    EXPECT_TRUE(host_->answer("qagSpecifyProcessedImageFilePath", R"(["s/a.png"])").ok());
  }

  void run() {
    for (int round = 0; round < kRounds; ++round) {
      switch (pick(6)) {
        case 0:
        case 1:
          start();
          break;
        case 2:
          nameOutput(kFiles[pick(3)]);
          break;
        case 3:
          write(kFiles[pick(3)]);
          break;
        case 4:
          onWritten("qafGetImageAsBlob");
          break;
        case 5:
          remove();
          break;
      }
    }
    host_->settle();
  }

  // Each file as the order of the answers leaves it.
  void check() {
    std::map<std::string, std::string> expected;
    for (const char* file : kFiles) expected[file] = "(none)";
    std::size_t events = 0;
    for (const Answer& answer : host_->delegate().answers()) {
      if (answer.callbackId == "L") {
        if (events++ == 0 || !answer.ok()) continue;
        const host::Value* path = answer.message.find("filePath");
        const host::Value* source = answer.message.find("srcID");
        ASSERT_TRUE(path && path->asString() && source && source->asString());
        expected[*path->asString()] = inputs_.at(*source->asString());
        continue;
      }
      const auto written = writes_.find(answer.callbackId);
      if (written != writes_.end() && answer.ok())
        expected[written->second.file] = written->second.size;
      const auto deleted = deletes_.find(answer.callbackId);
      if (deleted != deletes_.end() && answer.ok()) expected[deleted->second] = "(none)";
    }
    for (const char* file : kFiles) EXPECT_EQ(whose(file), expected[file]) << file;
    // Some runs were accepted and ended, not all refused as busy.
    EXPECT_GT(events, 20u);
  }

  // Nothing in Documents but the three files and their folder, no file under the temporary
  // folder, after the case and after the services have gone.
  void finish() {
    expectTidy("after the case");
    host_.reset();
    expectTidy("after the services went");
  }

 private:
  std::string documents() const { return place_.path() + "/Documents"; }
  std::string temporary() const { return place_.path() + "/tmp"; }
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

  platform::PlatformImage nextPicture() {
    ++pictures_;
    return testPicture(8 + pictures_ % 97, 3 + pictures_ / 97);
  }
  std::string callback(const char* kind) { return kind + std::to_string(++calls_); }

  void start() {
    const platform::PlatformImage picture = nextPicture();
    const std::string id = host_->storePicture(picture);
    inputs_[id] = sizeOf(picture.width(), picture.height());
    host_->call("qagProcessImage", "[\"" + id + "\"]", callback("start "));
  }
  void nameOutput(const char* file) {
    host_->call("qagSpecifyProcessedImageFilePath", "[\"" + std::string(file) + "\"]",
                callback("name "));
  }
  void write(const char* file) {
    const platform::PlatformImage picture = nextPicture();
    const std::string id = host_->storePicture(picture);
    const std::string name = callback("write ");
    writes_[name] = {file, sizeOf(picture.width(), picture.height())};
    written_.push_back({id, file});
    host_->call("qafImageWriteToFile",
                R"([{"imageID": ")" + id + R"(", "filePath": ")" + file + R"("}])", name);
  }
  void onWritten(const char* action) {
    if (written_.empty()) return;
    const auto& [id, file] = written_[pick(static_cast<int>(written_.size()))];
    host_->call(action, "[\"" + id + "\"]", callback("read "));
  }
  // A delete acts on the page's file as it stands, outside the file's order of writers, so it is
  // let settle before the next action is sent.
  void remove() {
    if (written_.empty()) return;
    const auto& [id, file] = written_[pick(static_cast<int>(written_.size()))];
    host_->settle();
    const std::string name = callback("delete ");
    deletes_[name] = file;
    host_->call("qafDeleteFileFromDisk", "[\"" + id + "\"]", name);
    host_->settle();
  }

  std::string whose(const std::string& relative) {
    const std::string path = documents() + "/" + relative;
    if (!fs::exists(fs::symlink_status(path))) return "(none)";
    const auto picture = host_->kit().platform().codec().loadFile(path);
    return picture ? sizeOf(picture->width(), picture->height()) : "(unreadable)";
  }
  void expectTidy(const std::string& when) {
    SCOPED_TRACE(when);
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(documents(), error);
         entry != fs::recursive_directory_iterator(); entry.increment(error)) {
      const std::string relative = fs::relative(entry->path(), documents()).generic_string();
      const bool named = relative == "s" || relative == "s/a.png" || relative == "s/b.png" ||
                         relative == "s/c.png";
      EXPECT_TRUE(named) << "left in Documents: " << relative;
    }
    for (auto entry = fs::recursive_directory_iterator(temporary(), error);
         entry != fs::recursive_directory_iterator(); entry.increment(error)) {
      EXPECT_TRUE(entry->is_directory())
          << "left in the temporary folder: " << entry->path().filename().string();
    }
  }

  struct Written {
    std::string file, size;
  };
  test_support::TempFolder place_;
  std::unique_ptr<TestHost> host_;
  std::mt19937 random_;
  int pictures_ = 0, calls_ = 0;
  std::map<std::string, std::string> inputs_;                 // input image ID -> its size
  std::map<std::string, Written> writes_;                     // callback -> target and picture
  std::map<std::string, std::string> deletes_;                // callback -> the file deleted
  std::vector<std::pair<std::string, std::string>> written_;  // image ID, file
};

TEST(OutputSoak, EveryFileEndsAsTheOrderOfTheAnswersSays) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Soak soak(seed);
    soak.run();
    soak.check();
    soak.finish();
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace webshell::testing
