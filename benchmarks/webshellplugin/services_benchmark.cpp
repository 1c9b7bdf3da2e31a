// The services' heavy steps beside OpenCV's JPEG encoding of the same pixels: a chip's 600 x 800
// face as the tag dictionary's "faceImage", and the dictionary of a document of 50 pages.
#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/support/plugin/plugin_host.h"
#include "webshellplugin/bridge/documents/documents.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/nfc/nfc_reader.h"

namespace {

using namespace webshell;

// The face encodes at the strongest compression, which libjpeg takes as quality 1.
constexpr int kJpegQuality = 1;
constexpr int kPages = 50;

// A soft, face-like picture: smoothed noise over a gradient, in BGR.
const cv::Mat& face() {
  static const cv::Mat image = [] {
    cv::Mat noise(800, 600, CV_8UC3);
    cv::randu(noise, 0, 255);
    cv::GaussianBlur(noise, noise, {0, 0}, 3);
    for (int y = 0; y < noise.rows; ++y) noise.row(y) += cv::Scalar(y / 8, y / 10, y / 12);
    return noise;
  }();
  return image;
}

platform::PlatformImage rgbFace() {
  cv::Mat rgb;
  cv::cvtColor(face(), rgb, cv::COLOR_BGR2RGB);
  return platform::PlatformImage(rgb.cols, rgb.rows, platform::PixelFormat::Rgb8,
                                 std::vector<std::uint8_t>(rgb.data, rgb.data + rgb.total() * 3));
}

void TagFaceImage(benchmark::State& state) {
  testing::PluginHost host;
  kit::TVXTagData tag;
  tag.faceImage = rgbFace();
  tag.mrzResult.documentNumber = "X1";
  for (auto _ : state) benchmark::DoNotOptimize(host.services.nfcReader().tagDictionary(tag));
}
BENCHMARK(TagFaceImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void OpenCvFaceJpegEncoding(benchmark::State& state) {
  std::vector<std::uint8_t> bytes;
  for (auto _ : state)
    cv::imencode(".jpg", face(), bytes, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality});
  benchmark::DoNotOptimize(bytes.data());
}
BENCHMARK(OpenCvFaceJpegEncoding)->Unit(benchmark::kMillisecond)->UseRealTime();

// A document of 50 pages, each with a stored image of the face's size.
void DocumentProperties(benchmark::State& state) {
  testing::PluginHost host;
  kit::FieldTypes fieldTypes;
  for (const char* name : {"name", "number", "date"}) {
    auto fieldType = std::make_shared<kit::tvxQAHFieldType>();
    fieldType->name = host::Value(name);
    fieldTypes.push_back(std::move(fieldType));
  }
  std::shared_ptr<kit::tvxQAHDocument> document =
      host.kit.newDocument(host.kit.newDocumentType(std::move(fieldTypes)), "D");
  const platform::PlatformImage picture = rgbFace();
  for (int i = 0; i < kPages; ++i) {
    std::shared_ptr<kit::tvxQAFImage> image = host.kit.newImageWithImage(picture);
    std::shared_ptr<kit::tvxQAHPage> page = host.kit.newPage();
    page->addImage(image);
    host.services.imageArray().addImageToDictionary(std::move(image));
    document->addPage(std::move(page));
  }
  bridge::tvxPGDocument& documents = host.services.documents();
  for (auto _ : state) benchmark::DoNotOptimize(documents.getPropertiesOfDocument(*document));
}
BENCHMARK(DocumentProperties)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
