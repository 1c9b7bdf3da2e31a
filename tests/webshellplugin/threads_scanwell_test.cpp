// The older plugin's pictures on the kit's camera thread and its processing results on its
// processor's thread, while the page changes the capture callback, the options and the current
// image: each picture answers once and names itself. Run under the thread sanitizer.
#include <set>

#include <gtest/gtest.h>

#include "test_host.h"

namespace webshell::testing {
namespace {

TEST(ThreadsScanwell, ContinuousCaptureWhileThePageChangesCallbacks) {
  TestHost host;
  const std::shared_ptr<host::Plugin> plugin = host.createPlugin("TVXScanwellPlugin");
  ASSERT_TRUE(host.call(*plugin, "createImageCaptureControl", "[]", "make"));
  ASSERT_TRUE(host.call(*plugin, "createImageProcessor", "[]", "processor"));
  host.settle();
  const std::shared_ptr<standin::Camera> camera = host.kit().latestCamera();
  constexpr int kPictures = 80;
  for (int i = 0; i < kPictures; ++i) camera->supplyFrame({testPicture(32, 24)});

  std::vector<std::string> ids{"go"};
  ASSERT_TRUE(host.call(*plugin, "imageCapture_startContinuousCapture", "[]", "go"));
  for (int round = 0; round < kPictures / 2; ++round) {
    const std::string id = "c" + std::to_string(round);
    ids.push_back(id);
    host.call(*plugin, round % 2 ? "imageCapture_stopContinuousCapture" : "imageCapture_takePhoto",
              "[]", id);
    host.call(*plugin, "imageCapture_setOptions",
              R"([{"LevelingOptions": {"stabilityDelay": )" + std::to_string(round) + "}}]",
              "options");
    host.call(*plugin, "imageProcessor_processImage", "[]", "p" + std::to_string(round));
    if (round % 4 == 0) host.call(*plugin, "image_getBase64ImageData", "[]", "data");
    host.platform().main().pump();
  }
  host.settle();

  std::set<std::string> named;
  int results = 0;
  for (const std::string& id : ids) {
    for (const Answer& answer : host.answersFor(id)) {
      ASSERT_TRUE(answer.ok());
      const host::Value* image = answer.message.find("CaptureResult");
      ASSERT_TRUE(image && image->find("image") && image->find("image")->find("id"));
      named.insert(*image->find("image")->find("id")->asString());
      ++results;
    }
  }
  EXPECT_EQ(results, kPictures);
  EXPECT_EQ(named.size(), static_cast<std::size_t>(kPictures));
}

}  // namespace
}  // namespace webshell::testing
