// What the front end's tests share: rendered pages, configurations and a Tesseract engine that
// records what it is asked.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "field_harvest/engines/fallback.h"
#include "field_harvest/interfaces/internal_tesseract_engine.h"
#include "jnx/qpxwrapper/qpx_image.h"
#include "vel/configuration/configuration.h"

namespace field_harvest_test {

using tavex::field_harvest::OcrElement;
using tavex::field_harvest::OcrRectangle;
using tavex::jnx::qpxwrapper::native::QpxImage;

// The folder of Tesseract's English language data.
inline constexpr wchar_t kTessdata[] = TESSDATA_FOLDER;

// Starts the image engine once for the whole program.
void startEngine();

// A 300-dpi grey page that holds one line of text; the boxes of its words, in page pixels.
struct TextLinePage {
  cv::Mat pixels;
  std::vector<cv::Rect> words;
};
TextLinePage renderTextLine(const std::string& text, cv::Size size = {1200, 300});

QpxImage engineImage(const cv::Mat& pixels, int dpi = 300);

// A tree with every engine key (empty but for those given), a variant and fields.
struct ConfigurationSpec {
  std::wstring variant = L"EQPX_Find";
  std::vector<std::pair<std::wstring, std::wstring>> fields;  // Name, configuration name.
  std::wstring findValue;
  std::wstring findFile;
  std::wstring recognizeValue;
  std::wstring recognizeFile;
  std::wstring tessdata = kTessdata;
  std::wstring fallback;  // Absent when empty.
};
tavex::vel::configuration::Configuration configurationTree(const ConfigurationSpec& spec);
// The same as configuration XML.
std::wstring configurationXml(const ConfigurationSpec& spec);

// Recognises nothing itself: it records each call and answers with the elements scripted for its
// language code. Clones share the record and the script.
class RecordingTesseractEngine
    : public tavex::field_harvest::ocr_engine::tvx_tesseract::IInternalTesseractEngine {
 public:
  struct Call {
    std::wstring languages;
    OcrRectangle region;
    bool wholePage;
  };
  struct Shared {
    std::vector<Call> calls;
    std::map<std::wstring, std::vector<OcrElement>> answers;
    std::wstring tessdataPath;
  };

  explicit RecordingTesseractEngine(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
  RecordingTesseractEngine* clone() const override { return new RecordingTesseractEngine(*this); }
  void initialize(const std::wstring& path) override { m_shared->tessdataPath = path; }
  void initialize(const std::wstring& path, const std::wstring&) override { initialize(path); }
  std::vector<OcrElement> recognizePage(const tavex::field_harvest::image::IImage&,
                                        const std::wstring& languages) override;
  std::vector<OcrElement> recognizeRegion(const tavex::field_harvest::image::IImage&,
                                          const std::wstring& languages,
                                          const OcrRectangle& region) override;

 private:
  std::shared_ptr<Shared> m_shared;
};

class RecordingTesseractFactory
    : public tavex::field_harvest::ocr_engine::tvx_tesseract::IInternalTesseractEngineFactory {
 public:
  explicit RecordingTesseractFactory(std::shared_ptr<RecordingTesseractEngine::Shared> shared)
      : m_shared(std::move(shared)) {}
  RecordingTesseractFactory* clone() const override { return new RecordingTesseractFactory(*this); }
  std::unique_ptr<tavex::field_harvest::ocr_engine::tvx_tesseract::IInternalTesseractEngine>
  create() override {
    return std::make_unique<RecordingTesseractEngine>(m_shared);
  }

 private:
  std::shared_ptr<RecordingTesseractEngine::Shared> m_shared;
};

// Installs a recording factory as the process's Tesseract factory while it lives.
class RecordingBridge {
 public:
  RecordingBridge();
  ~RecordingBridge();
  RecordingTesseractEngine::Shared& record() { return *m_shared; }

 private:
  std::shared_ptr<RecordingTesseractEngine::Shared> m_shared;
};

// Collects the log lines of the front end while it lives.
class CapturedLog {
 public:
  CapturedLog();
  ~CapturedLog();
  const std::vector<std::wstring>& lines() const;
};

}  // namespace field_harvest_test
