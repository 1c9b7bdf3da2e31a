#include "test_host.h"

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/plugin/json_values.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/platform/base64.h"
#include "webshellplugin/plugin/plugin_classes.h"
#include "webshellplugin/standin/codec.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {

namespace {

Origin originOfThread() {
  switch (standin::currentThreadRole()) {
    case standin::ThreadRole::Caller:
      return Origin::AtOnce;
    case standin::ThreadRole::MainQueue:
      return Origin::MainQueue;
    case standin::ThreadRole::GlobalQueue:
      return Origin::GlobalQueue;
    case standin::ThreadRole::Kit:
      return Origin::Kit;
    case standin::ThreadRole::PhotoLibrary:
      return Origin::PhotoLibrary;
  }
  return Origin::AtOnce;
}

}  // namespace

const host::Value& entryOf(const host::Value& dictionary, std::string_view key) {
  static const host::Value missing;
  const host::Value* entry = dictionary.find(key);
  EXPECT_TRUE(entry) << "no \"" << key << "\" in " << toJson(dictionary);
  return entry ? *entry : missing;
}

host::Value nestedValue(int levels, bool dictionaries) {
  host::Value value(1);
  for (int level = 0; level < levels; ++level) {
    if (dictionaries) {
      host::Dictionary dictionary;
      dictionary.emplace("t", std::move(value));
      value = host::Value(std::move(dictionary));
    } else {
      host::Array array;
      array.push_back(std::move(value));
      value = host::Value(std::move(array));
    }
  }
  return value;
}

const host::Value& Answer::at(std::string_view key) const { return entryOf(message, key); }

host::Value fromJson(std::string_view json) { return valueOfJson(nlohmann::json::parse(json)); }
std::string toJson(const host::Value& value) { return jsonOfValue(value).dump(); }

void RecordingDelegate::deliver(host::PluginResult result, const std::string& callbackId) {
  std::function<void()> step;
  {
    std::lock_guard lock(mutex_);
    if (const auto found = steps_.find(callbackId); found != steps_.end()) step = found->second;
  }
  if (step) step();
  {
    std::lock_guard lock(mutex_);
    answers_.push_back({result.status, result.message ? std::move(*result.message) : host::Value(),
                        result.keepCallback, result.messageIsArrayBuffer, callbackId,
                        originOfThread()});
  }
  arrived_.notify_all();
}

std::vector<Answer> RecordingDelegate::answers() const {
  std::lock_guard lock(mutex_);
  return answers_;
}

std::vector<Answer> RecordingDelegate::answersFor(const std::string& callbackId) const {
  std::lock_guard lock(mutex_);
  std::vector<Answer> found;
  for (const Answer& answer : answers_) {
    if (answer.callbackId == callbackId) found.push_back(answer);
  }
  return found;
}

void RecordingDelegate::onDelivery(const std::string& callbackId, std::function<void()> step) {
  std::lock_guard lock(mutex_);
  steps_[callbackId] = std::move(step);
}

void RecordingDelegate::clear() {
  std::lock_guard lock(mutex_);
  answers_.clear();
}

bool RecordingDelegate::waitFor(const std::string& callbackId, std::size_t count) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::seconds(20), [&] {
    std::size_t seen = 0;
    for (const Answer& answer : answers_) seen += answer.callbackId == callbackId;
    return seen >= count;
  });
}

TestHost::TestHost() : TestHost(std::make_unique<standin::Environment>()) {}

TestHost::TestHost(std::unique_ptr<standin::Environment> kit)
    : ownKit_(std::move(kit)),
      kit_(*ownKit_),
      plugin_(delegate_, std::make_shared<platform::WebView>(platform::Rect{0, 0, 375, 667}),
              services_, controls_) {
  plugin::registerPluginClasses(classes_, controls_);
}

standin::Environment& TestHost::laidOut(standin::Environment& kit) {
  std::filesystem::create_directory(documents());
  std::filesystem::create_directory(bundle());
  std::filesystem::create_directory(temporary());
  // A kit whose folders its maker laid out keeps them.
  if (kit.platform().paths().documents().empty()) {
    kit.platform().paths().setRoots(
        {documents(), bundle(), resources(), privateVar_.path(), temporary()});
  }
  return kit;
}

std::shared_ptr<host::Plugin> TestHost::createPlugin(std::string_view className) {
  return classes_.create(className, delegate_, plugin_.webView());
}

bool TestHost::call(host::Plugin& plugin, std::string_view action, std::string_view argumentsJson,
                    std::optional<std::string> callbackId) {
  host::Value arguments = fromJson(argumentsJson);
  return host::exec(plugin, action, std::move(*arguments.asArray()), std::move(callbackId));
}

// The kit's and the platform's threads end before the plugin that they answer through.
TestHost::~TestHost() { kit_.stopThreads(); }

bool TestHost::call(std::string_view action, std::string_view argumentsJson,
                    std::optional<std::string> callbackId) {
  host::Value arguments = fromJson(argumentsJson);
  return host::exec(plugin_, action, std::move(*arguments.asArray()), std::move(callbackId));
}

void TestHost::settle(bool kitToo) {
  standin::Platform& platform = kit_.standinPlatform();
  for (;;) {
    platform.global().workers().drain();
    const std::shared_ptr<standin::ImageProcessor> ownProcessor = kit_.latestProcessor();
    if (kitToo) kit_.processor().drain();
    if (kitToo && ownProcessor) ownProcessor->drain();
    kit_.scripts().thread.drain();
    kit_.cameraThread().drain();
    platform.libraryThread().drain();
    const bool ran = platform.main().pump() > 0;
    if (!ran && platform.global().workers().pending() == 0 &&
        platform.libraryThread().pending() == 0 && kit_.scripts().thread.pending() == 0 &&
        kit_.cameraThread().pending() == 0 && (!kitToo || kit_.processor().pending() == 0) &&
        (!kitToo || !ownProcessor || ownProcessor->pending() == 0)) {
      return;
    }
  }
}

Answer TestHost::answer(std::string_view action, std::string_view argumentsJson,
                        const std::string& callbackId) {
  const std::size_t before = delegate_.answersFor(callbackId).size();
  EXPECT_TRUE(call(action, argumentsJson, callbackId)) << action;
  settle();
  std::vector<Answer> answers = delegate_.answersFor(callbackId);
  EXPECT_EQ(answers.size(), before + 1) << action << " " << argumentsJson;
  if (answers.size() <= before)
    return {host::ResultStatus::NoResult, {}, false, false, callbackId, Origin::AtOnce};
  return answers.back();
}

std::string TestHost::storePicture(const platform::PlatformImage& picture) {
  std::shared_ptr<kit::tvxQAFImage> image = kit_.newImageWithImage(picture);
  std::string imageID = image->getImageID();
  services_.imageArray().addImageToDictionary(std::move(image));
  return imageID;
}

host::Value writeFailure(TestHost& host) {
  return host::Value(
      host::Dictionary{{"ErrorMsg", host.kit().errors().findErrMsg(standin::kFileWriteFailed)},
                       {"ErrorDesc", host.kit().errors().findErrDesc(standin::kFileWriteFailed)}});
}

platform::PlatformImage testPicture(int width, int height, platform::PixelFormat format) {
  const int channels = static_cast<int>(format);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
      for (int c = 0; c < channels; ++c) {
        pixel[c] = static_cast<std::uint8_t>(c == 3 ? 255 : (x * (c + 1) + y * (3 - c)) & 0xff);
      }
    }
  }
  return platform::PlatformImage(width, height, format, std::move(pixels));
}

std::string pngBase64(const platform::PlatformImage& picture) {
  return platform::base64Encode(standin::encodePngBytes(picture));
}

std::unique_ptr<TestHost> fileOutputHost(std::unique_ptr<standin::Environment> kit,
                                         const std::string& place) {
  const std::string documents = place + "/Documents";
  const std::string temporary = place + "/tmp";
  kit->platform().paths().setRoots({documents, place, place, place, temporary});
  auto host = std::make_unique<TestHost>(std::move(kit));
  host->kit().platform().paths().setRoots(
      {documents, host->bundle(), host->resources(), host->privateVar(), temporary});
  EXPECT_TRUE(host->answer("qagImageProcessorAddImageOutEventListener", "[]", "L").ok());
  EXPECT_TRUE(host->answer("qagImageProcessorSetOptions",
                           R"([{"ProcessedImage": {"representation": "IMAGE_REP_FILE"},
                                "BasicSettingsProfile": {}}])")
                  .ok());
  return host;
}

}  // namespace webshell::testing
