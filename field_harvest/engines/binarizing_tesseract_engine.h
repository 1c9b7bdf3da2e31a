// Stands between the Tesseract engine and the bridge's: binarises a page with the image engine
// before reading it whole, and writes the debug images.
#pragma once

#include <memory>
#include <string>

#include "field_harvest/interfaces/internal_tesseract_engine.h"

namespace tavex::field_harvest::ocr_engine::tvx_tesseract {

class BinarizingInternalTesseractEngine : public IInternalTesseractEngine {
 public:
  static constexpr wchar_t kDefaultOperations[] =
      L"_DeviceType_0_DoNoPageDetection__DoEnhancedBinarization__DoDespeck_10";

  explicit BinarizingInternalTesseractEngine(std::unique_ptr<IInternalTesseractEngine> inner)
      : m_inner(std::move(inner)) {}
  BinarizingInternalTesseractEngine(const BinarizingInternalTesseractEngine& other)
      : m_inner(cloned(other.m_inner)), m_operations(other.m_operations) {}
  BinarizingInternalTesseractEngine& operator=(const BinarizingInternalTesseractEngine&) = delete;

  BinarizingInternalTesseractEngine* clone() const override {
    return new BinarizingInternalTesseractEngine(*this);
  }

  void initialize(const std::wstring& tessdataPath) override;
  void initialize(const std::wstring& tessdataPath, const std::wstring& operations) override;

  // Reads the binarised page.
  std::vector<OcrElement> recognizePage(const image::IImage& image,
                                        const std::wstring& languages) override;
  // Reads the region of the page as it is.
  std::vector<OcrElement> recognizeRegion(const image::IImage& image, const std::wstring& languages,
                                          const OcrRectangle& region) override;

 private:
  std::unique_ptr<IInternalTesseractEngine> m_inner;
  std::wstring m_operations;  // Of the binarisation.
};

}  // namespace tavex::field_harvest::ocr_engine::tvx_tesseract
