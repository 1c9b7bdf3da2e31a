// A 4000 x 3000 photograph through the image store's export to base64 and import from base64,
// beside OpenCV's JPEG encoding and PNG decoding of the same pixels; and many adds to the store.
#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/support/documents.h"
#include "tests/support/plugin/plugin_host.h"
#include "tests/support/scenes.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/platform/base64.h"
#include "webshellplugin/standin/codec.h"

namespace {

using namespace webshell;

// The export encodes at the strongest compression, which libjpeg takes as quality 1.
constexpr int kJpegQuality = 1;

// A passport photographed on a grainy desk, in BGR.
const cv::Mat& photograph() {
  static const cv::Mat image = [] {
    const test_support::Corners corners = {{{760, 640}, {3100, 420}, {780, 2400}, {3400, 2190}}};
    cv::Mat scene = test_support::photograph(
                        test_support::render_mrz_document(test_support::kPassportZone, 600),
                        {4000, 3000}, corners, {70, 14})
                        .image;
    test_support::add_noise(scene, 6);
    return scene;
  }();
  return image;
}

platform::PlatformImage rgbPicture() {
  cv::Mat rgb;
  cv::cvtColor(photograph(), rgb, cv::COLOR_BGR2RGB);
  return platform::PlatformImage(rgb.cols, rgb.rows, platform::PixelFormat::Rgb8,
                                 std::vector<std::uint8_t>(rgb.data, rgb.data + rgb.total() * 3));
}

void ExportToBase64(benchmark::State& state) {
  testing::PluginHost host;
  std::shared_ptr<kit::tvxQAFImage> image = host.kit.newImageWithImage(rgbPicture());
  const std::string imageID = image->getImageID();
  host.services.imageArray().addImageToDictionary(std::move(image));
  for (auto _ : state) host.run("qafGetImageToBase64", imageID);
  benchmark::DoNotOptimize(host.delegate.answers.load());
}
BENCHMARK(ExportToBase64)->Unit(benchmark::kMillisecond)->UseRealTime();

void OpenCvJpegEncoding(benchmark::State& state) {
  std::vector<std::uint8_t> bytes;
  for (auto _ : state)
    cv::imencode(".jpg", photograph(), bytes, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality});
  benchmark::DoNotOptimize(bytes.data());
}
BENCHMARK(OpenCvJpegEncoding)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::vector<std::uint8_t>& pngBytes() {
  static const std::vector<std::uint8_t> bytes = standin::encodePngBytes(rgbPicture());
  return bytes;
}

void ImportFromBase64Png(benchmark::State& state) {
  testing::PluginHost host;
  const std::string text = platform::base64Encode(pngBytes());
  // The host framework makes the page's text once per call; that copy is not the plugin's.
  for (auto _ : state) {
    state.PauseTiming();
    host::Value argument(text);
    state.ResumeTiming();
    host.run("qafGetImageFromBase64", std::move(argument));
    state.PauseTiming();
    host.run("qafRemoveAllImages", host::Value());
    state.ResumeTiming();
  }
}
BENCHMARK(ImportFromBase64Png)->Unit(benchmark::kMillisecond)->UseRealTime();

void OpenCvPngDecoding(benchmark::State& state) {
  const cv::Mat bytes(1, static_cast<int>(pngBytes().size()), CV_8U,
                      const_cast<std::uint8_t*>(pngBytes().data()));
  for (auto _ : state) benchmark::DoNotOptimize(cv::imdecode(bytes, cv::IMREAD_UNCHANGED).data);
}
BENCHMARK(OpenCvPngDecoding)->Unit(benchmark::kMillisecond)->UseRealTime();

// Images that the kit made, added one after another: the time per add should not grow.
void AddImages(benchmark::State& state) {
  testing::PluginHost host;
  const platform::PlatformImage tiny(1, 1, platform::PixelFormat::Gray8, {0});
  std::vector<std::shared_ptr<kit::tvxQAFImage>> images;
  for (int i = 0; i < state.range(0); ++i) images.push_back(host.kit.newImageWithImage(tiny));
  for (auto _ : state) {
    for (const auto& image : images) host.services.imageArray().addImageToDictionary(image);
    state.PauseTiming();
    host.run("qafRemoveAllImages", host::Value());
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(AddImages)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

}  // namespace
