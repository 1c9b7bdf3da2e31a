// Continuous capture of 1280 x 720 frames through the camera view: per picture the plugin stores
// the kit image and builds and sends one dictionary; the older plugin class keeps it as its
// current image and sends its capture result. Beside them, OpenCV's JPEG encoding of the same
// frame, the work a capture would cost if it encoded.
#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>

#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/compact/scanwell_plugin.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/controls/controls.h"
#include "webshellplugin/plugin/tvx_plugin.h"
#include "webshellplugin/standin/environment.h"

namespace {

using namespace webshell;

constexpr int kFrameWidth = 1280, kFrameHeight = 720;
constexpr int kJpegQuality = 90;

class CountingDelegate : public host::CommandDelegate {
 public:
  int answers = 0;

 protected:
  void deliver(host::PluginResult, const std::string&) override { ++answers; }
};

platform::PlatformImage frame() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 3);
  // Evaluates as (i * 7) % 251, so bytes run from 0 to 250: i = 36 gives 252 % 251 = 1. The
  // pattern repeats every 251 bytes, which does not divide the 3840-byte row, so neighbouring rows
  // differ.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
  return {kFrameWidth, kFrameHeight, platform::PixelFormat::Rgb8, std::move(pixels)};
}

// Member order matters: services refers to kit, controls to services, and plugin to the members
// before it. Destruction runs in reverse, so the plugin goes before what it was built on.
struct CaptureHost {
  test_support::TempFolder documents;
  standin::Environment kit;
  bridge::Services services{kit};
  controls::Controls controls{services};
  CountingDelegate delegate;
  std::shared_ptr<platform::WebView> web = std::make_shared<platform::WebView>();
  plugin::tvxPlugin plugin{delegate, web, services, controls};

  CaptureHost() {
    kit.platform().paths().setRoots(
        {documents.path(), documents.path(), documents.path(), documents.path()});
    kit.standinPlatform().cameraPermission().setStatus(platform::CameraAuthorization::Authorized);
    host::exec(plugin, "qajAddImageCapturedListener", {}, "L");
    host::exec(plugin, "qajAddCameraView",
               {host::Dictionary{
                   {"x", 0}, {"y", 0}, {"width", 320}, {"height", 480}, {"visibility", true}}},
               "v");
    kit.standinPlatform().main().pump();
  }
  // The body runs before any member is destroyed, so the threads stop while the plugin and
  // services still exist.
  ~CaptureHost() { kit.stopThreads(); }
};

void ContinuousCapture(benchmark::State& state) {
  CaptureHost host;
  const platform::PlatformImage picture = frame();
  const std::shared_ptr<standin::Camera> camera = host.kit.latestCamera();
  for (auto _ : state) {
    camera->supplyFrame({picture, std::nullopt, 0});
    host::exec(host.plugin, "qajForceTakePicture", {}, "c");
    // Draining comes before pumping, so that what the camera thread hands to the main queue is
    // handled within the same iteration.
    host.kit.cameraThread().drain();
    host.kit.standinPlatform().main().pump();
  }
  benchmark::DoNotOptimize(host.delegate.answers);
}
// Wall-clock time is used because the default processor time covers only the benchmark's own
// thread and would miss work done on the camera thread.
BENCHMARK(ContinuousCapture)->Unit(benchmark::kMicrosecond)->UseRealTime();

void ContinuousCaptureOfTheOlderPlugin(benchmark::State& state) {
  CaptureHost host;
  const std::shared_ptr<bridge::TVXScanwellPlugin> older =
      bridge::TVXScanwellPlugin::make(host.delegate, host.web, host.kit, host.services.logging());
  host::exec(*older, "createImageCaptureControl", {}, "make");
  host::exec(*older, "imageCapture_startContinuousCapture", {}, "c");
  const platform::PlatformImage picture = frame();
  // Fetched after the older plugin's commands, because CaptureHost has already added a camera view
  // of its own.
  const std::shared_ptr<standin::Camera> camera = host.kit.latestCamera();
  for (auto _ : state) {
    camera->supplyFrame({picture, std::nullopt, 0});
    camera->forceTakePicture();
    host.kit.cameraThread().drain();
    host.kit.standinPlatform().main().pump();
  }
  benchmark::DoNotOptimize(host.delegate.answers);
  // `older` is declared after `host` and so is destroyed first; stopping here keeps the threads
  // from outliving it. The host's destructor calls stopThreads again.
  host.kit.stopThreads();
}
BENCHMARK(ContinuousCaptureOfTheOlderPlugin)->Unit(benchmark::kMicrosecond)->UseRealTime();

void OpenCvJpegOfTheFrame(benchmark::State& state) {
  const platform::PlatformImage picture = frame();
  // Wraps the picture's packed rows without copying, so `picture` must outlive it. The const_cast
  // only satisfies the constructor, as encoding just reads the pixels.
  const cv::Mat pixels(kFrameHeight, kFrameWidth, CV_8UC3,
                       const_cast<std::uint8_t*>(picture.pixels()));
  std::vector<std::uint8_t> bytes;
  for (auto _ : state) {
    cv::imencode(".jpg", pixels, bytes, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality});
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(OpenCvJpegOfTheFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
