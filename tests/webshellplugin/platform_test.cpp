// The platform layer's own pieces: views, colours, status phrases and the stand-in's services.
#include <regex>

#include <gtest/gtest.h>

#include "test_host.h"
#include "webshellplugin/platform/http_status.h"
#include "webshellplugin/platform/view.h"

namespace webshell::testing {
namespace {

using platform::View;

TEST(Views, KeepTheirChildrenInOrder) {
  auto root = std::make_shared<View>();
  auto back = std::make_shared<View>(), front = std::make_shared<View>(),
       middle = std::make_shared<View>();
  root->addSubview(back);
  root->addSubview(front);
  root->insertSubviewBelow(middle, front);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{back, middle, front}));
  root->bringSubviewToFront(back);
  EXPECT_EQ(root->subviews().back(), back);
  auto child = std::make_shared<View>();
  middle->addSubview(child);
  EXPECT_TRUE(child->isDescendantOfView(*root));
  EXPECT_FALSE(root->isDescendantOfView(*child));
  front->addSubview(child);  // moves
  EXPECT_TRUE(middle->subviews().empty());
  child->removeFromSuperview();
  EXPECT_FALSE(child->isDescendantOfView(*root));
  EXPECT_EQ(child->superview(), nullptr);
}

TEST(Views, ControlsAnswerTheirOperators) {
  int taps = 0;
  platform::TapRecognizer tap([&] { ++taps; });
  tap.tap();
  tap.setEnabled(false);
  tap.tap();
  EXPECT_EQ(taps, 1);
  platform::SegmentedControl segments({"Front", "Back"});
  int chosen = -1;
  segments.onValueChanged([&](int index) { chosen = index; });
  segments.select(1);
  segments.select(5);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(segments.selectedSegmentIndex(), 1);
  platform::WebView page({0, 0, 320, 480});
  EXPECT_EQ(page.scrollView()->bounds(), (platform::Rect{0, 0, 320, 480}));
}

TEST(PlatformServices, AnswerAsTheirPlatformDoes) {
  EXPECT_EQ(platform::httpStatusPhrase(404), "not found");
  EXPECT_EQ(platform::httpStatusPhrase(499), "client error");
  EXPECT_FALSE(platform::Color::withoutRgbParts().components());
  EXPECT_EQ(platform::Color::clear().components()->alpha, 0);

  TestHost host;
  const std::string uuid = host.platform().uuids().make();
  EXPECT_TRUE(std::regex_match(
      uuid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
      << uuid;
  EXPECT_NE(host.platform().uuids().make(), uuid);
  EXPECT_LT(host.platform().random().uniform(10), 10u);

  platform::CameraPermission& camera = host.platform().camera();
  EXPECT_EQ(camera.status(), platform::CameraAuthorization::NotDetermined);
  host.platform().cameraPermission().setGrant(false);
  std::atomic<int> granted{-1};
  camera.requestAccess([&](bool answer) { granted = answer; });
  host.settle();
  EXPECT_EQ(granted.load(), 0);
  EXPECT_EQ(camera.status(), platform::CameraAuthorization::Denied);
}

TEST(PlatformServices, SteppedGlobalQueueRunsOneBlockAtATime) {
  TestHost host;
  standin::WorkerThreads& global = host.platform().global().workers();
  global.setStepped(true);
  std::vector<standin::ThreadRole> roles;
  for (int i = 0; i < 2; ++i)
    host.platform().globalQueue().async([&] { roles.push_back(standin::currentThreadRole()); });
  global.drain();
  EXPECT_TRUE(roles.empty());
  EXPECT_TRUE(global.step());
  EXPECT_EQ(roles, std::vector<standin::ThreadRole>{standin::ThreadRole::GlobalQueue});
  global.setStepped(false);
  global.drain();
  EXPECT_EQ(roles.size(), 2u);
  bool ranInline = false;
  host.platform().mainQueue().async([&] { ranInline = true; });
  EXPECT_FALSE(ranInline);
  host.platform().main().pump();
  EXPECT_TRUE(ranInline);
}

}  // namespace
}  // namespace webshell::testing
