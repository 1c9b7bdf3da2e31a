// The plugin's door: a page action from outside. The first line names the action; the rest is its
// argument array as JSON, or, when it is no JSON array, one text argument. An action that the
// dispatcher lacks goes to the older plugin class.
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "tests/fuzz/door.h"
#include "tests/support/plugin/json_values.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/compact/scanwell_plugin.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/controls/controls.h"
#include "webshellplugin/platform/base64.h"
#include "webshellplugin/plugin/tvx_plugin.h"
#include "webshellplugin/standin/codec.h"
#include "webshellplugin/standin/environment.h"

namespace test_support {
namespace {

using namespace webshell;

class CountingDelegate : public host::CommandDelegate {
 public:
  int answersTo(const std::string& callbackId) {
    std::lock_guard lock(mutex_);
    return counts_[callbackId];
  }
  void forget() {
    std::lock_guard lock(mutex_);
    counts_.clear();
  }

 protected:
  void deliver(host::PluginResult, const std::string& callbackId) override {
    std::lock_guard lock(mutex_);
    ++counts_[callbackId];
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> counts_;
};

// One host for all inputs, as an app keeps one for its life.
struct PluginHost {
  TempFolder documents;
  standin::Environment kit;
  bridge::Services services{kit};
  controls::Controls controls{services};
  CountingDelegate delegate;
  plugin::tvxPlugin plugin{delegate, nullptr, services, controls};
  std::shared_ptr<bridge::TVXScanwellPlugin> compact = bridge::TVXScanwellPlugin::make(
      delegate, std::make_shared<platform::WebView>(platform::Rect{0, 0, 375, 667}), kit,
      services.logging());
  int inputs = 0;

  PluginHost() {
    kit.platform().paths().setRoots(
        {documents.path(), documents.path(), documents.path(), documents.path()});
  }
  ~PluginHost() { kit.stopThreads(); }

  void settle() {
    standin::Platform& platform = kit.standinPlatform();
    for (;;) {
      const std::shared_ptr<standin::ImageProcessor> ownProcessor = kit.latestProcessor();
      platform.global().workers().drain();
      kit.processor().drain();
      if (ownProcessor) ownProcessor->drain();
      kit.cameraThread().drain();
      platform.libraryThread().drain();
      kit.scripts().thread.drain();
      if (platform.main().pump() == 0 && platform.global().workers().pending() == 0 &&
          kit.processor().pending() == 0 && (!ownProcessor || ownProcessor->pending() == 0) &&
          kit.cameraThread().pending() == 0 && platform.libraryThread().pending() == 0 &&
          kit.scripts().thread.pending() == 0) {
        return;
      }
    }
  }
};

PluginHost& pluginHost() {
  static PluginHost host;
  return host;
}

bool runAction(const std::string& bytes) {
  PluginHost& host = pluginHost();
  const std::size_t end = bytes.find('\n');
  const std::string action = bytes.substr(0, end);
  const std::string rest = end == std::string::npos ? "" : bytes.substr(end + 1);
  host::Array arguments;
  const nlohmann::json json = nlohmann::json::parse(rest, nullptr, false);
  if (!json.is_discarded() && json.is_array()) {
    arguments = std::move(*webshell::testing::valueOfJson(json).asArray());
  } else {
    arguments.emplace_back(rest);
  }
  const std::string callbackId = "door" + std::to_string(host.inputs++);
  bool known = host::exec(host.plugin, action, arguments, callbackId);
  // No action answers its own callback twice, but a project query: it answers "eventRegistered",
  // then its result and "eventUnregistered"; and the older class's processing and review, which
  // hold their callback open before the result.
  const bool query = action.rfind("qagLocalProjectProviderGet", 0) == 0 ||
                     action.rfind("qagServerProjectProviderGet", 0) == 0 ||
                     action == "qagServerProjectProviderLoadAllVariantsForProject";
  int answers = query ? 3 : 1;
  if (!known) {
    known = host::exec(*host.compact, action, std::move(arguments), callbackId);
    answers = 2;
  }
  host.settle();
  if (host.delegate.answersTo(callbackId) > answers) std::abort();
  if (host.inputs % 64 == 0) {
    host::exec(host.plugin, "qafRemoveAllImages", {}, std::nullopt);
    host.settle();
    host.delegate.forget();
  }
  return known;
}

Inputs actionSeeds() {
  const std::string png = platform::base64Encode(standin::encodePngBytes(platform::PlatformImage(
      3, 2, platform::PixelFormat::Rgb8, std::vector<std::uint8_t>(18, 90))));
  return {"qafGetImageFromBase64\n[\"" + png + "\"]",
          "qafImageWriteToFile\n[{\"imageID\": \"x\", \"filePath\": \"a/../b\"}]",
          "qafGetImageFromFilePath\nfile:///var/a.png",
          "qagImageProcessorSetOptions\n[{\"BasicSettingsProfile\": {\"BoundingTetragon\": "
          "{\"TopLeft\": {\"x\": \"1e400\", \"y\": null}}, \"outputDPI\": \"-99999999999\"}}]",
          "qagProcessImage\n[7]",
          "qafSetImageProperties\n[{\"imageID\": null, \"dpi\": [1]}]",
          "qamGetSDKVersions\n[]",
          "createImageCaptureControl\n[{\"Layout\": {\"x\": \"1e400\", \"width\": 9, "
          "\"height\": \"2\"}, \"FrameOptions\": {\"enabled\": \"YES\", \"width\": 1, "
          "\"height\": 2147483647, \"borderColor\": \"0x\"}}]",
          "barcodeCapture_setOptions\n[{\"BarcodeOptions\": {\"symbologies\": [1, null, "
          "\"QR\"], \"searchDirection\": \"-1\"}}]",
          "imageProcessor_processImage\n[]"};
}

}  // namespace

std::vector<Door> all_doors() { return {{"plugin_exec", runAction, actionSeeds}}; }

}  // namespace test_support
