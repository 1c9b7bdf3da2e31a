// The plugin's door: a page action from outside. The first line names the action; the rest is its
// argument array as JSON, or, when it is no JSON array, one text argument, in which "$IMAGE"
// stands for the ID of a picture stored for the input, and "$ARRAYS" and "$DICTIONARIES", the
// first of each, for containers nested kHostNesting deep. An action that the dispatcher lacks goes
// to the older plugin class. A line "$MEANWHILE" after the argument is followed by a second
// action and its argument, sent once the first one's background work has run and while the
// kit's image processor still holds the results of what the first started, as a page's cancel
// comes while a processing runs. Whatever comes in, a folder beside the app's, which a link in
// the app's folders leads to, stays as it was.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include <nlohmann/json.hpp>

#include "tests/fuzz/door.h"
#include "tests/support/plugin/json_values.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/compact/scanwell_plugin.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/controls/controls.h"
#include "webshellplugin/platform/base64.h"
#include "webshellplugin/platform/files.h"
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

constexpr std::string_view kStoredImage = "$IMAGE";
// How deeply the door nests the containers that short inputs ask for: far past what the plugin
// takes, and far past what the host could drop by recursing under any sanitizer.
constexpr int kHostNesting = 1000000;
constexpr std::string_view kNestedArrays = "$ARRAYS";
constexpr std::string_view kNestedDictionaries = "$DICTIONARIES";
// The capture control ID that guided experiences are bound with: the first draw, 41, plus 1.
constexpr int kCaptureControlID = 42;
constexpr std::string_view kOutsideFile = "left alone";

// One host for all inputs, as an app keeps one for its life.
struct PluginHost {
  TempFolder documents, outside, temporary;
  standin::Environment kit;
  bridge::Services services{kit};
  controls::Controls controls{services};
  CountingDelegate delegate;
  plugin::tvxPlugin plugin{delegate, nullptr, services, controls};
  std::shared_ptr<bridge::TVXScanwellPlugin> compact = bridge::TVXScanwellPlugin::make(
      delegate, std::make_shared<platform::WebView>(platform::Rect{0, 0, 375, 667}), kit,
      services.logging());
  int inputs = 0, rounds = 0;

  PluginHost() {
    kit.platform().paths().setRoots(
        {documents.path(), documents.path(), documents.path(), documents.path(), temporary.path()});
    outside.write("file", kOutsideFile);
    std::filesystem::create_directory_symlink(outside.path(), documents.file("out"));
    // A FIFO among the app's files, which a read or write must not wait on.
    ::mkfifo(documents.file("fifo.png").c_str(), 0600);
    kit.standinPlatform().randomSource().scriptDraws(9999, {41});
    host::exec(plugin, "qajGetImageCaptureControlID", {}, std::nullopt);
    settle();
    bindExperience();
  }
  ~PluginHost() { kit.stopThreads(); }

  void bindExperience() {
    host::exec(plugin, "qajDCBindCaptureControl", {host::Value(kCaptureControlID)}, std::nullopt);
    settle();
  }
  std::string storePicture() {
    std::shared_ptr<kit::tvxQAFImage> image = kit.newImageWithImage(platform::PlatformImage(
        3, 2, platform::PixelFormat::Rgb8, std::vector<std::uint8_t>(18, 90)));
    std::string imageID = image->getImageID();
    services.imageArray().addImageToDictionary(std::move(image));
    return imageID;
  }
  bool outsideUntouched() const {
    int entries = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(outside.path(), error)) {
      (void)entry;
      ++entries;
    }
    const auto bytes = platform::readWholeFile(outside.file("file"));
    return !error && entries == 1 && bytes &&
           std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) ==
               kOutsideFile;
  }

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

// Arrays, or dictionaries of one key, nested `levels` deep around a number or another JSON
// value, as JSON.
std::string nested(int levels, bool dictionaries = false, std::string_view centre = "1") {
  std::string text;
  for (int level = 0; level < levels; ++level) text += dictionaries ? "{\"t\": " : "[";
  text += centre;
  for (int level = 0; level < levels; ++level) text += dictionaries ? "}" : "]";
  return text;
}

// Once each, so that no input asks for more than two deep values.
void expandNesting(std::string& rest) {
  for (const bool dictionaries : {false, true}) {
    const std::string_view marker = dictionaries ? kNestedDictionaries : kNestedArrays;
    if (const std::size_t at = rest.find(marker); at != std::string::npos)
      rest.replace(at, marker.size(), nested(kHostNesting, dictionaries));
  }
}

constexpr std::string_view kMeanwhile = "\n$MEANWHILE\n";

// An action sent, with the most answers that its callback may get.
struct Sent {
  bool known;
  std::string callbackId;
  int answers;
};

Sent send(PluginHost& host, const std::string& bytes) {
  const std::size_t end = bytes.find('\n');
  const std::string action = bytes.substr(0, end);
  std::string rest = end == std::string::npos ? "" : bytes.substr(end + 1);
  std::string imageID;
  for (std::size_t at; (at = rest.find(kStoredImage)) != std::string::npos;) {
    if (imageID.empty()) imageID = host.storePicture();
    rest.replace(at, kStoredImage.size(), imageID);
  }
  expandNesting(rest);
  const nlohmann::json json = nlohmann::json::parse(rest, nullptr, false);
  const bool array = !json.is_discarded() && json.is_array();
  // Made afresh for each plugin rather than copied, as the framework makes them from the page's.
  const auto arguments = [&] {
    if (array) return std::move(*webshell::testing::valueOfJson(json).asArray());
    return host::Array{host::Value(rest)};
  };
  const std::string callbackId = "door" + std::to_string(host.inputs++);
  bool known = host::exec(host.plugin, action, arguments(), callbackId);
  // No action answers its own callback twice, but a project query: it answers "eventRegistered",
  // then its result and "eventUnregistered"; and the older class's processing and review, which
  // hold their callback open before the result.
  const bool query = action.rfind("qagLocalProjectProviderGet", 0) == 0 ||
                     action.rfind("qagServerProjectProviderGet", 0) == 0 ||
                     action == "qagServerProjectProviderLoadAllVariantsForProject";
  int answers = query ? 3 : 1;
  if (!known) {
    known = host::exec(*host.compact, action, arguments(), callbackId);
    answers = 2;
  }
  return {known, callbackId, answers};
}

bool runAction(const std::string& bytes) {
  PluginHost& host = pluginHost();
  std::vector<Sent> sent;
  if (const std::size_t meanwhile = bytes.find(kMeanwhile); meanwhile == std::string::npos) {
    sent.push_back(send(host, bytes));
  } else {
    // Nothing waits on the processor's results, so the background work runs to its end.
    host.kit.processor().hold();
    sent.push_back(send(host, bytes.substr(0, meanwhile)));
    host.kit.standinPlatform().global().workers().drain();
    sent.push_back(send(host, bytes.substr(meanwhile + kMeanwhile.size())));
    host.kit.processor().release();
  }
  host.settle();
  for (const Sent& action : sent) {
    if (host.delegate.answersTo(action.callbackId) > action.answers) std::abort();
  }
  if (!host.outsideUntouched()) std::abort();
  if (++host.rounds % 64 == 0) {
    host::exec(host.plugin, "qafRemoveAllImages", {}, std::nullopt);
    host.settle();
    host.bindExperience();
    host.delegate.forget();
  }
  return std::ranges::all_of(sent, &Sent::known);
}

Inputs actionSeeds() {
  const std::string png = platform::base64Encode(standin::encodePngBytes(platform::PlatformImage(
      3, 2, platform::PixelFormat::Rgb8, std::vector<std::uint8_t>(18, 90))));
  const std::string deepText = nested(510, false, "\"" + std::string(4096, 'x') + "\"");
  std::string longPath(PATH_MAX + 8, '/');
  for (std::size_t at = 0; at < longPath.size(); at += 2) longPath[at] = 'a';
  return {"qafGetImageFromBase64\n[\"" + png + "\"]",
          "qafImageWriteToFile\n[{\"imageID\": \"x\", \"filePath\": \"a/../b\"}]",
          "qafGetImageFromFilePath\nfile:///var/a.png",
          "qagImageProcessorSetOptions\n[{\"BasicSettingsProfile\": {\"BoundingTetragon\": "
          "{\"TopLeft\": {\"x\": \"1e400\", \"y\": null}}, \"outputDPI\": \"-99999999999\"}}]",
          "qagProcessImage\n[7]", "qafSetImageProperties\n[{\"imageID\": null, \"dpi\": [1]}]",
          "qamGetSDKVersions\n[]",
          "createImageCaptureControl\n[{\"Layout\": {\"x\": \"1e400\", \"width\": 9, "
          "\"height\": \"2\"}, \"FrameOptions\": {\"enabled\": \"YES\", \"width\": 1, "
          "\"height\": 2147483647, \"borderColor\": \"0x\"}}]",
          "barcodeCapture_setOptions\n[{\"BarcodeOptions\": {\"symbologies\": [1, null, "
          "\"QR\"], \"searchDirection\": \"-1\"}}]",
          "imageProcessor_processImage\n[]",
          // A hostile page's calls: names that the file system refuses, nesting past any page's,
          // and paths that leave the app's folders.
          "qafImageWriteToFile\n[{\"imageID\": \"$IMAGE\", \"filePath\": \"" +
              std::string(250, 'a') + "\"}]",
          "qafImageWriteToFile\n[{\"imageID\": \"$IMAGE\", \"filePath\": \"" +
              std::string(300, 'b') + "\"}]",
          "qafImageWriteToFile\n[{\"imageID\": \"$IMAGE\", \"filePath\": \"n\\u0000m\"}]",
          "qafImageWriteToFile\n[{\"imageID\": \"$IMAGE\", \"filePath\": \"new/../out/w\"}]",
          // Nesting: the deepest properties that the dispatcher takes and a level more, then
          // values a million deep for both plugin classes.
          "qafSetImageProperties\n[{\"imageID\": \"$IMAGE\", \"tag\": " + nested(511) + "}]",
          "qafSetImageProperties\n[{\"imageID\": \"$IMAGE\", \"tag\": " + nested(512, true) + "}]",
          "qafSetImageProperties\n[{\"imageID\": \"$IMAGE\", \"tag\": $ARRAYS}]",
          "qafSetImageProperties\n[{\"imageID\": \"$IMAGE\", \"tag\": $DICTIONARIES}]",
          "echo\n[$ARRAYS]", "imageCapture_setOptions\n[$DICTIONARIES]",
          "createImageReviewControl\n[{\"Layout\": $ARRAYS}]",
          "qafSetImageProperties\n[{\"imageID\": \"$IMAGE\", \"filePath\": \"out/file\"}]",
          "qafGetImageFromFilePath\n[\"file:///var/../../../../../../outside/x.jpg\"]",
          "qafGetImageFromFilePath\n[\"out/file\"]", "qagBundleCacheProvider\n[\"/any/dir\"]",
          "qagBundleCacheProviderCacheProject\n[{\"projectName\": \"P\", \"version\": \"1\", "
          "\"path\": \"/etc/hostname\"}]",
          "qagBundleCacheProvider\n[\"\"]",
          "qajDCBindCaptureControl\n[" + std::to_string(kCaptureControlID) + "]",
          "qajDCSetOptions\n[{\"LookAndFeel\": {\"enableAnimationTutor\": true, "
          "\"tutorialSampleImagePath\": \"out/file\"}}]",
          // Project providers over the device's folders, and a FIFO named as a picture or as a
          // file to write.
          "qagLocalProjectProvider\n[\"/\"]", "qagLocalProjectProvider\n[\"/usr\"]",
          "qagLocalProjectProviderGetHighestVersion\n[{\"projectName\": \"out\"}]",
          "qagLocalProjectProviderGetProject\n[{\"projectName\": \"usr\"}]",
          "qafGetImageFromFilePath\n[\"fifo.png\"]",
          "qafGetImageFromFilePath\n[\"file:///var/fifo.png\"]",
          "qafSetImageProperties\n[{\"imageID\": \"$IMAGE\", \"filePath\": \"fifo.png\"}]",
          "qajDCSetOptions\n[{\"LookAndFeel\": {\"enableAnimationTutor\": true, "
          "\"tutorialSampleImagePath\": \"fifo.png\"}}]",
          "qamAppStatsExport\n[{\"filePath\": \"fifo.png\", \"format\": \"SQL\"}]",
          "qamAppStatsSetOptions\n[{\"filePath\": \"fifo.png\"}]",
          "qagSpecifyProcessedImageFilePath\n[\"fifo.png\"]",
          // The statistics store exported onto itself and named again, and writes onto a folder
          // that an earlier write made.
          "qamAppStatsSetOptions\n[{\"filePath\": \"own.csv\"}]", "qamAppStatsStartRecord\n[]",
          "qamAppStatsBeginSession\n[{\"category\": \"c\"}]", "qamAppStatsWriteToFile\n[]",
          "qamAppStatsExport\n[{\"format\": \"CSV\", \"filePath\": \"./own.csv\"}]",
          "qamAppStatsExport\n[{\"format\": \"SQL\", \"filePath\": \"x/../own.csv\"}]",
          "qamAppStatsSetOptions\n[{\"filePath\": \"own.csv\"}]",
          "qafImageWriteToFile\n[{\"imageID\": \"$IMAGE\", \"filePath\": \"f.png/i\"}]",
          "qafImageWriteToFile\n[{\"imageID\": \"$IMAGE\", \"filePath\": \"f.png\"}]",
          "qagSpecifyProcessedImageFilePath\n[\"f.png\"]",
          "qagLocalProjectProviderGetProject\n[{\"projectName\": \"out\", \"version\": \"1\"}]",
          // A text deep in a value, described where it is used and where it is logged, and paths
          // a little longer than the file system takes; the door keeps them short, as it has no
          // way to grow a text.
          "qafSetImageProperties\n[{\"imageID\": \"$IMAGE\", \"tag\": " + deepText + "}]",
          "qafRemoveImages\n[" + deepText + "]",
          "qagImageProcessorSetOptions\n[{\"ImagePerfectionProfile\": "
          "{\"useMRZPassportDetection\": " +
              deepText + "}}]",
          "qamEnableLogging\n[]",
          "qagImageProcessorDoQuickAnalysis\n[{\"imageID\": " + deepText + "}]",
          "echo\n[" + deepText + "]",
          "qafSetImageProperties\n[{\"imageID\": \"$IMAGE\", \"filePath\": \"" + longPath + "\"}]",
          "qafImageWriteToFile\n[{\"imageID\": \"$IMAGE\", \"filePath\": \"" + longPath + "\"}]",
          "qamAppStatsSetOptions\n[{\"filePath\": \"" + longPath + "\"}]",
          "qagLocalProjectProvider\n[\"/" + longPath + "\"]",
          "qafGetImageFromFilePath\n[\"" + longPath + "\"]",
          "qafGetImageFromFilePath\n[\"file:///var/" + longPath + "\"]", "qamDisableLogging\n[]",
          // A processing start, and a cancel with nothing running.
          "qagProcessImage\n[\"$IMAGE\"]", "qagCancelImageProcess\n[]"};
}

// Writes onto a file that is there, under the longest name the file system takes, by the image
// write, the export and the processed output; a processing into a file with a cancel that comes
// while it runs, and so ends it cancelled, with the old file back.
Inputs replacingSeeds() {
  const std::string name = std::string(NAME_MAX - 4, 'n') + ".png";
  const std::string write =
      "qafImageWriteToFile\n[{\"imageID\": \"$IMAGE\", \"filePath\": \"" + name + "\"}]";
  return {write, "qamAppStatsExport\n[{\"format\": \"CSV\", \"filePath\": \"" + name + "\"}]",
          "qagImageProcessorSetOptions\n[{\"ProcessedImage\": {\"representation\": "
          "\"image_rep_file\", \"mimeType\": \"MIMETYPE_PNG\"}}]",
          "qagSpecifyProcessedImageFilePath\n[\"" + name + "\"]",
          "qagProcessImage\n[\"$IMAGE\"]\n$MEANWHILE\nqagCancelImageProcess\n[]"};
}

Inputs allSeeds() {
  Inputs seeds = actionSeeds();
  std::ranges::move(replacingSeeds(), std::back_inserter(seeds));
  return seeds;
}

}  // namespace

std::vector<Door> all_doors() { return {{"plugin_exec", runAction, allSeeds}}; }

}  // namespace test_support
