// Actions, kit-thread results and removals over the same images at once: each action answers
// once and the store stays whole. Run under the thread sanitizer.
#include <atomic>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "test_host.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/bridge/image_store/image_array.h"

namespace webshell::testing {
namespace {

std::string quoted(const std::string& text) { return "[\"" + text + "\"]"; }

TEST(ThreadsImageStore, ExportsRemovalsAndProcessingOverTheSameImages) {
  TestHost host;
  constexpr int kImages = 6;
  std::vector<std::string> imageIDs;
  for (int i = 0; i < kImages; ++i) imageIDs.push_back(host.storePicture(testPicture(64, 48)));
  host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L");
  host.answer("qagImageProcessorAddProcessProgressListener", "[]", "P");

  int sent = 0;
  std::vector<std::string> processings;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& imageID : imageIDs) {
      for (const char* action : {"qafGetImageToBase64", "qafGetImageAsBlob", "qafGetImageSize",
                                 "qagProcessImage", "qafGetImageProperties"}) {
        const std::string callbackId = "c" + std::to_string(sent++);
        if (std::string_view(action) == "qagProcessImage") processings.push_back(callbackId);
        host.call(action, quoted(imageID), callbackId);
      }
      host.call("qafImageWriteToFile",
                R"([{"imageID": ")" + imageID + R"(", "filePath": "w/)" + imageID + "\"}]",
                "c" + std::to_string(sent++));
    }
    host.call("qafRemoveImages", "[[\"" + imageIDs[round] + "\"]]", "c" + std::to_string(sent++));
  }
  host.settle();
  for (int i = 0; i < sent; ++i) {
    EXPECT_EQ(host.answersFor("c" + std::to_string(i)).size(), 1u) << i;
  }
  // Every processing that started delivered its image, and those are stored.
  std::size_t started = 0;
  for (const std::string& callbackId : processings) {
    const std::vector<Answer> answers = host.answersFor(callbackId);
    if (!answers.empty() && answers.front().ok()) ++started;
  }
  EXPECT_GT(started, 0u);
  const std::vector<Answer> delivered = host.answersFor("L");
  ASSERT_EQ(delivered.size(), started + 1);  // after the registration
  std::set<std::string> outputs;
  for (std::size_t i = 1; i < delivered.size(); ++i) {
    ASSERT_TRUE(delivered[i].ok()) << toJson(delivered[i].message);
    EXPECT_EQ(delivered[i].at("eventType"), host::Value("eventRaised"));
    const std::string* outputID = delivered[i].at("ID").asString();
    ASSERT_NE(outputID, nullptr);
    EXPECT_NE(host.services().imageArray().getImageObjectWithID(*outputID), nullptr) << *outputID;
    outputs.insert(*outputID);
  }
  EXPECT_EQ(outputs.size(), started);
  EXPECT_FALSE(host.services().engines().isProcessing());
}

TEST(ThreadsImageStore, AddsFromManyThreadsWhileThePageLists) {
  TestHost host;
  bridge::tvxImageArray& store = host.services().imageArray();
  std::atomic<bool> done{false};
  std::vector<std::thread> adders;
  for (int t = 0; t < 4; ++t) {
    adders.emplace_back([&] {
      for (int i = 0; i < 50; ++i)
        store.addImageToDictionary(host.kit().newImageWithImage(testPicture(2, 2)));
    });
  }
  std::thread reader([&] {
    while (!done.load()) (void)store.getImagePropertiesWithID("x");
  });
  for (int i = 0; i < 20; ++i) host.call("qafGetImageIds", "[]", "ids" + std::to_string(i));
  for (std::thread& adder : adders) adder.join();
  done = true;
  reader.join();
  EXPECT_EQ(store.getSizeOfImageDictionary(), 200u);
  EXPECT_EQ(host.answer("qafRemoveAllImages").status, host::ResultStatus::Ok);
  EXPECT_EQ(store.getSizeOfImageDictionary(), 0u);
}

TEST(ThreadsListeners, RegistrationsChangeWhileKitThreadsAnswer) {
  TestHost host;
  const std::string input = host.storePicture(testPicture(32, 32));
  for (int i = 0; i < 10; ++i) {
    host.call("qagImageProcessorAddImageOutEventListener", "[]", "L" + std::to_string(i));
    host.call("qagProcessImage", quoted(input), "p" + std::to_string(i));
    host.call("qagImageProcessorRemoveImageOutEventListener", "[]", "r" + std::to_string(i));
    host.settle(false);
  }
  host.settle();
  // A processing that ends after the next registration reports to that listener, so one listener
  // may hear several. An image-out that comes as a registration is being made may reach the new
  // listener before its registration's answer does, since the listener is stored before it is
  // answered; so each registration answers once, and no image is told twice.
  std::size_t events = 0;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(host.answersFor("p" + std::to_string(i)).size(), 1u);
    std::size_t registered = 0;
    for (const Answer& heard : host.answersFor("L" + std::to_string(i))) {
      const host::Value& type = heard.at("eventType");
      if (type == host::Value("eventRegistered")) {
        ++registered;
      } else {
        EXPECT_EQ(type, host::Value("eventRaised"));
        ++events;
      }
    }
    EXPECT_EQ(registered, 1u) << i;
  }
  EXPECT_LE(events, 10u);
}

}  // namespace
}  // namespace webshell::testing
