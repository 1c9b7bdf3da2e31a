// A host app for the plugin's tests: the stand-in kit and platform under a Documents folder of
// its own, one set of shared objects, and a command delegate that records every result with the
// thread it came from. Actions go in through `exec`, with arguments as JSON text.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "webshellplugin/controls/controls.h"
#include "webshellplugin/host/plugin_classes.h"
#include "webshellplugin/plugin/tvx_plugin.h"
#include "webshellplugin/standin/environment.h"

namespace webshell::testing {

enum class Origin { AtOnce, MainQueue, GlobalQueue, Kit, PhotoLibrary };

struct Answer {
  host::ResultStatus status;
  host::Value message;  // null when the result has none
  bool keepCallback;
  bool arrayBuffer;
  std::string callbackId;
  Origin origin;

  bool ok() const { return status == host::ResultStatus::Ok; }
  const host::Value& at(
      std::string_view key) const;  // a dictionary's entry; fails the test if absent
};

class RecordingDelegate : public host::CommandDelegate {
 public:
  std::vector<Answer> answers() const;
  std::vector<Answer> answersFor(const std::string& callbackId) const;
  void clear();
  // Waits until `count` answers have come for the callback, or a few seconds have passed.
  bool waitFor(const std::string& callbackId, std::size_t count) const;
  // Runs `step` on the delivering thread as each result for the callback arrives, before the
  // result is recorded: a host that acts as the page hears it.
  void onDelivery(const std::string& callbackId, std::function<void()> step);

 protected:
  void deliver(host::PluginResult result, const std::string& callbackId) override;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<Answer> answers_;
  std::map<std::string, std::function<void()>> steps_;
};

// A dictionary's entry; fails the test, rather than ending the program, when it is absent.
const host::Value& entryOf(const host::Value& dictionary, std::string_view key);

// Arrays, or dictionaries of one key, nested `levels` deep around the number 1; each level is
// moved into the next, never copied.
host::Value nestedValue(int levels, bool dictionaries);

host::Value fromJson(std::string_view json);
std::string toJson(const host::Value& value);

class TestHost {
 public:
  TestHost();
  // Over a kit of the test's own, such as one whose objects fail where the test chooses.
  explicit TestHost(std::unique_ptr<standin::Environment> kit);
  ~TestHost();

  // Runs the action with the arguments of a JSON array, on this thread as the main thread.
  bool call(std::string_view action, std::string_view argumentsJson = "[]",
            std::optional<std::string> callbackId = "cb");
  // A plugin of the deliverable, made by its class name as the framework makes it, over the same
  // web view and delegate as the dispatcher.
  std::shared_ptr<host::Plugin> createPlugin(std::string_view className);
  // As `call`, on that plugin.
  bool call(host::Plugin& plugin, std::string_view action, std::string_view argumentsJson = "[]",
            std::optional<std::string> callbackId = "cb");
  // Runs the queued work until nothing is left: background blocks, kit threads, the photo
  // library's thread, the scripted outcomes that are not held and the main queue. Without
  // `kitToo` it leaves a held processor alone.
  void settle(bool kitToo = true);
  // As `call`, then settles, then answers the callback's one answer; fails the test unless
  // exactly one came.
  Answer answer(std::string_view action, std::string_view argumentsJson = "[]",
                const std::string& callbackId = "cb");

  std::vector<Answer> answersFor(const std::string& callbackId) const {
    return delegate_.answersFor(callbackId);
  }
  RecordingDelegate& delegate() { return delegate_; }
  standin::Environment& kit() { return kit_; }
  standin::Platform& platform() { return kit_.standinPlatform(); }
  bridge::Services& services() { return services_; }
  controls::Controls& controls() { return controls_; }
  plugin::tvxPlugin& plugin() { return plugin_; }
  // The Documents folder inside an app container of the host's own, so that nothing beside it is
  // shared with another program.
  std::string documents() const { return container_.path() + "/Documents"; }
  // The app bundle and its resources, beside Documents and not inside it, as on a device.
  std::string bundle() const { return container_.path() + "/App.app"; }
  std::string resources() const { return bundle() + "/resources"; }
  std::string privateVar() const { return privateVar_.path(); }
  // The application's temporary folder, beside Documents on the same volume, as on a device.
  std::string temporary() const { return container_.path() + "/tmp"; }
  // The writers' folder of the host's services, where the kit fills its private files.
  std::string writersFolder() const { return services_.writersFolder().path(); }

  // Stores a picture as the base64 import would, and answers its image ID.
  std::string storePicture(const platform::PlatformImage& picture);

 private:
  standin::Environment& laidOut(standin::Environment& kit);

  test_support::TempFolder container_, privateVar_;
  std::unique_ptr<standin::Environment> ownKit_;
  standin::Environment& kit_;
  // The kit's folders are laid out before the services start, which make their writers' folder
  // then.
  bridge::Services services_{laidOut(kit_)};
  controls::Controls controls_{services_};
  RecordingDelegate delegate_;
  plugin::tvxPlugin plugin_;
  host::PluginClasses classes_;
};

// A colour picture of the given size with a gradient in each channel.
// The write failure's error dictionary, as the kit's error table gives it: what the page hears
// for a file that could not be put in place.
host::Value writeFailure(TestHost& host);

platform::PlatformImage testPicture(int width, int height,
                                    platform::PixelFormat format = platform::PixelFormat::Rgb8);
std::string pngBase64(const platform::PlatformImage& picture);

// A host over `kit` whose Documents and temporary folder lie in `place`, laid out before its
// services start, with its image-out listener registered as "L" and its processor writing files.
std::unique_ptr<TestHost> fileOutputHost(std::unique_ptr<standin::Environment> kit,
                                         const std::string& place);

}  // namespace webshell::testing
