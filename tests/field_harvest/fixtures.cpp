#include "tests/field_harvest/fixtures.h"

#include <opencv2/imgproc.hpp>

#include "field_harvest/common/engine_lock.h"
#include "field_harvest/common/log_settings.h"
#include "jnx/qpxwrapper/qpx.h"
#include "tests/support/text_renderer.h"

namespace field_harvest_test {
namespace {

using namespace tavex::field_harvest;

constexpr int kTextSize = 50;  // 12 points at 300 dpi.

std::vector<std::wstring> capturedLines;

class CapturingLogger : public logging::ITimestampLogger {
 public:
  void log(const std::wstring& message) override { capturedLines.push_back(message); }
};

}  // namespace

void startEngine() {
  static const int status = tavex::jnx::qpxwrapper::native::Qpx::initialize();
  ASSERT_GE(status, 0);
}

TextLinePage renderTextLine(const std::string& text, cv::Size size) {
  TextLinePage page{cv::Mat(size, CV_8UC1, cv::Scalar(255)), {}};
  const test_support::TextStyle style{.face = test_support::Face::kSans, .size = kTextSize};
  cv::Point origin(60, size.height / 2 + kTextSize / 3);
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(' ', start), text.size());
    const cv::Rect box =
        test_support::draw_text(page.pixels, text.substr(start, end - start), origin, style);
    page.words.push_back(box);
    origin.x = box.br().x + kTextSize / 2;
    start = end + 1;
  }
  return page;
}

QpxImage engineImage(const cv::Mat& pixels, int dpi) {
  startEngine();
  QpxImage image;
  EXPECT_EQ(image.fromMat(pixels, /*copy=*/true, /*packBinary=*/false, dpi), 0);
  return image;
}

namespace {

std::wstring xmlText(const std::wstring& text) {
  std::wstring escaped;
  for (wchar_t character : text) {
    switch (character) {
      case L'&':
        escaped += L"&amp;";
        break;
      case L'<':
        escaped += L"&lt;";
        break;
      case L'>':
        escaped += L"&gt;";
        break;
      case L'"':
        escaped += L"&quot;";
        break;
      default:
        escaped += character;
    }
  }
  return escaped;
}

std::wstring parameter(const std::wstring& name, const std::wstring& value) {
  return L"<Parm name=\"" + name + L"\" type=\"string\" value=\"" + xmlText(value) + L"\"/>";
}

std::wstring section(const std::wstring& name, const std::wstring& content) {
  return L"<Section name=\"" + name + L"\">" + content + L"</Section>";
}

}  // namespace

std::wstring configurationXml(const ConfigurationSpec& spec) {
  std::wstring fieldNames;
  std::wstring fieldSections;
  for (const auto& [name, configurationName] : spec.fields) {
    fieldNames += L"<Parm type=\"string\" value=\"" + xmlText(name) + L"\"/>";
    fieldSections += section(
        name, parameter(L"ConfigurationName", configurationName) + parameter(L"Template", L"T"));
  }
  std::wstring xml = L"<Configuration>";
  xml += section(L"AbbyyConfiguration",
                 section(L"FREngine", parameter(L"BinPath", L"") + parameter(L"Version", L"")) +
                     section(L"RTREngine", parameter(L"ResourcesPath", L"")));
  xml +=
      section(L"EqpxConfiguration",
              section(L"FindText", parameter(L"OpStringFile", spec.findFile) +
                                       parameter(L"OpStringValue", spec.findValue)) +
                  section(L"RecognizeText", parameter(L"OpStringFile", spec.recognizeFile) +
                                                parameter(L"OpStringValue", spec.recognizeValue)));
  xml += section(L"GoogleConfiguration",
                 section(L"GoogleVisionEngine", parameter(L"BearerToken", L"")));
  xml += section(L"TesseractConfiguration",
                 section(L"TesseractEngine", parameter(L"DataPath", spec.tessdata)));
  xml += section(L"VariantConfiguration", parameter(L"ConfigurationName", spec.variant));
  xml += section(L"FieldsConfiguration",
                 L"<List name=\"FieldNames\">" + fieldNames + L"</List>" + fieldSections);
  if (!spec.fallback.empty()) xml += parameter(L"IsFallbackEnabled", spec.fallback);
  return xml + L"</Configuration>";
}

tavex::vel::configuration::Configuration configurationTree(const ConfigurationSpec& spec) {
  tavex::vel::configuration::Configuration tree;
  tree.loadFromString(configurationXml(spec));
  return tree;
}

std::vector<OcrElement> RecordingTesseractEngine::recognizePage(const image::IImage&,
                                                                const std::wstring& languages) {
  m_shared->calls.push_back({languages, {}, true});
  return m_shared->answers[languages];
}

std::vector<OcrElement> RecordingTesseractEngine::recognizeRegion(const image::IImage&,
                                                                  const std::wstring& languages,
                                                                  const OcrRectangle& region) {
  m_shared->calls.push_back({languages, region, false});
  return m_shared->answers[languages];
}

RecordingBridge::RecordingBridge()
    : m_shared(std::make_shared<RecordingTesseractEngine::Shared>()) {
  tesseractEngineFactory = std::make_unique<RecordingTesseractFactory>(m_shared);
}

RecordingBridge::~RecordingBridge() { tesseractEngineFactory.reset(); }

CapturedLog::CapturedLog() {
  capturedLines.clear();
  timestampLogger = std::make_shared<CapturingLogger>();
  logEnabled = true;
}

CapturedLog::~CapturedLog() {
  logEnabled = false;
  timestampLogger.reset();
}

const std::vector<std::wstring>& CapturedLog::lines() const { return capturedLines; }

}  // namespace field_harvest_test
