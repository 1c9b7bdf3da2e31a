// The bridge's Tesseract engine: one Tesseract API of its own, started again with the requested
// languages on every recognition.
#pragma once

#include <tesseract/baseapi.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "field_harvest/interfaces/internal_tesseract_engine.h"

namespace tavex::field_harvest::ocr_engine::tvx_tesseract {

// Drops the words whose boxes cover 95 % or more of both sides of the page: the page itself.
void dropPageSizedWords(std::vector<OcrElement>& words, int width, int height);

class InternalTesseractEngine : public IInternalTesseractEngine {
 public:
  static constexpr int32_t kDefaultTimeoutMs = 200000;

  InternalTesseractEngine();
  InternalTesseractEngine(const InternalTesseractEngine& other);
  InternalTesseractEngine& operator=(const InternalTesseractEngine&) = delete;
  ~InternalTesseractEngine() override;

  InternalTesseractEngine* clone() const override;

  void initialize(const std::wstring& tessdataPath) override;
  void initialize(const std::wstring& tessdataPath, const std::wstring& operations) override;

  std::vector<OcrElement> recognizePage(const image::IImage& image,
                                        const std::wstring& languages) override;
  std::vector<OcrElement> recognizeRegion(const image::IImage& image, const std::wstring& languages,
                                          const OcrRectangle& region) override;

  // For tests: how long a recognition may run.
  void setTimeoutMs(int32_t timeoutMs) { m_timeoutMs = timeoutMs; }

 private:
  void startWithLanguages(const std::wstring& languages);
  void setPageSegmentation(const char* mode);
  void setImage(const image::IImage& image);
  void recognize();
  std::vector<OcrElement> results(tesseract::PageIteratorLevel level);

  std::wstring m_tessdataPath;
  int32_t m_timeoutMs = kDefaultTimeoutMs;
  std::unique_ptr<tesseract::TessBaseAPI> m_api;
  // Whether m_api has been started: before that its data path cannot be read.
  bool m_started = false;
};

}  // namespace tavex::field_harvest::ocr_engine::tvx_tesseract
