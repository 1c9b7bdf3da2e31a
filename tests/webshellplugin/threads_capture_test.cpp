// Continuous capture on the kit's camera thread while the page changes listeners and options:
// every picture is stored once, every action answers once, and each event reaches at most one
// listener. Run under the thread sanitizer.
#include <thread>

#include <gtest/gtest.h>

#include "test_host.h"

namespace webshell::testing {
namespace {

TEST(ThreadsCapture, ContinuousCaptureWhileThePageChangesListeners) {
  TestHost host;
  host.platform().cameraPermission().setStatus(platform::CameraAuthorization::Authorized);
  ASSERT_TRUE(host.answer("qajAddCameraView", R"([{"x": 0, "y": 0, "width": 64, "height": 48,
                                                   "visibility": true}])")
                  .ok());
  const std::shared_ptr<standin::Camera> camera = host.kit().latestCamera();
  constexpr int kPictures = 120;
  for (int i = 0; i < kPictures; ++i) camera->supplyFrame({testPicture(32, 24), std::nullopt, 0});

  std::thread changes([&] {
    for (int i = 0; i < kPictures; ++i) {
      camera->raiseStabilityDelay(i);
      camera->raiseFocus(i % 2 == 0);
    }
  });
  int sent = 0;
  for (int i = 0; i < kPictures; ++i) {
    const std::string id = "c" + std::to_string(sent++);
    host.call("qajForceTakePicture", "[]", id);
    if (i % 10 == 0) {
      host.call(i % 20 == 0 ? "qajAddImageCapturedListener" : "qajDCAddImageCapturedListener", "[]",
                "L" + std::to_string(i));
      host.call("qajAddStablityDelayListener", "[]", "S" + std::to_string(i));
      host.call("qajAddFocusListener", "[]", "F" + std::to_string(i));
    }
    if (i % 15 == 0) host.call("qajRemoveFocusListener", "[]", "r" + std::to_string(i));
    host.call("qajSetImageCaptureOptions",
              R"([{"CaptureOptions": {"FlashMode": "torch"}, "LevelingOptions":
                   {"deviceDeclinationPitch": 3}}])",
              "c" + std::to_string(sent++));
    host.platform().main().pump();
  }
  changes.join();
  host.settle();
  for (int i = 0; i < sent; ++i)
    EXPECT_EQ(host.answersFor("c" + std::to_string(i)).size(), 1u) << i;
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(kPictures));
  std::set<std::string> delivered;
  for (const Answer& answer : host.delegate().answers()) {
    const host::Value* id = answer.message.find("ID");
    if (answer.callbackId[0] == 'L' && id) {
      EXPECT_TRUE(delivered.insert(*id->asString()).second);
    }
  }
  EXPECT_GT(delivered.size(), 0u);
}

}  // namespace
}  // namespace webshell::testing
