// Services that go while a kit still works into a path: what they set aside comes back, what waits
// for the path goes, and the next services over the same Documents find the path free.
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "folder_contents.h"
#include "taken_starts.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/kit/image_processor.h"
#include "webshellplugin/platform/path_holds.h"
#include "webshellplugin/standin/environment.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

// Accepts the first start and never delivers its result; refuses every later one as busy.
class KeepsItsFirstRun : public TakenStarts {
 public:
  using TakenStarts::TakenStarts;

 private:
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override {
    return accepted_.exchange(true) ? kit::kImageProcessorBusyCode : standin::kSuccess;
  }
  std::atomic<bool> accepted_ = false;
};

class KeepingKit : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  KeepsItsFirstRun processor{*this};
};

// A host whose Documents is the test's, so that the next host finds what this one left.
std::unique_ptr<TestHost> hostOver(const std::string& documents,
                                   std::unique_ptr<standin::Environment> kit) {
  auto host = std::make_unique<TestHost>(std::move(kit));
  host->kit().platform().paths().setRoots(
      {documents, host->bundle(), host->resources(), host->privateVar()});
  return host;
}

std::string writeArguments(const std::string& imageID, const std::string& relative) {
  return toJson(host::Value(host::Array{host::Value(
      host::Dictionary{{"imageID", host::Value(imageID)}, {"filePath", host::Value(relative)}})}));
}

TEST(ServicesTeardown, HeldPathsComeFreeWithTheirOldFilesWhenTheServicesGo) {
  test_support::TempFolder folder;
  const std::string documents = folder.path() + "/Documents";
  fs::create_directory(documents);
  const std::string target = documents + "/p.png";
  writeFile(target, "before");

  auto owned = std::make_unique<KeepingKit>();
  KeepingKit& kit = *owned;
  std::unique_ptr<TestHost> host = hostOver(documents, std::move(owned));
  kit.processor.setProcessedImageRepresentation(kit::IMAGE_REP_FILE);
  ASSERT_TRUE(host->answer("qagSpecifyProcessedImageFilePath", "[\"p.png\"]").ok());
  const std::string input = "[\"" + host->storePicture(testPicture(6, 4)) + "\"]";
  ASSERT_TRUE(host->answer("qagProcessImage", input, "run").ok());
  ASSERT_FALSE(fs::exists(fs::symlink_status(target)));  // set aside for the kit

  host->call("qafImageWriteToFile", writeArguments(host->storePicture(testPicture(6, 4)), "p.png"),
             "write");
  host->call("qagProcessImage", input, "second");
  host->call("qagProcessImage", input, "third");
  host->settle();
  EXPECT_TRUE(host->answersFor("write").empty());
  // A start that waits for the path is a writer waiting; one that reached the kit is refused.
  std::size_t startsWaiting = 0;
  for (const char* start : {"second", "third"}) {
    const std::vector<Answer> answers = host->answersFor(start);
    if (answers.empty()) {
      ++startsWaiting;
    } else {
      EXPECT_FALSE(answers[0].ok()) << start;
    }
  }
  EXPECT_EQ(platform::writersWaitingFor(target), 1 + startsWaiting);

  host.reset();
  EXPECT_EQ(contentOf(target), "before");
  EXPECT_EQ(namesIn(documents), std::set<std::string>{"p.png"});
  EXPECT_EQ(platform::writersWaitingFor(target), 0u);
  bool free = false;
  platform::whenPathFree(target, [&](platform::PathHold hold) { free = hold.held(); }, {});
  EXPECT_TRUE(free);

  host = hostOver(documents, std::make_unique<standin::Environment>());
  const Answer written = host->answer(
      "qafImageWriteToFile", writeArguments(host->storePicture(testPicture(6, 4)), "p.png"));
  EXPECT_TRUE(written.ok());
  EXPECT_NE(contentOf(target), "before");
  EXPECT_EQ(namesIn(documents), std::set<std::string>{"p.png"});
}

}  // namespace
}  // namespace webshell::testing
