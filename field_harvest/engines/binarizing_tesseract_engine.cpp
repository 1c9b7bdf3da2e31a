#include "field_harvest/engines/binarizing_tesseract_engine.h"

#include "field_harvest/common/log_settings.h"
#include "field_harvest/common/omra_image.h"
#include "field_harvest/engines/engine_support.h"

namespace tavex::field_harvest::ocr_engine::tvx_tesseract {
namespace {

// The starting sizes of the debug images; a larger one is encoded again at its length.
constexpr int kPageDumpBytes = 1048576;
constexpr int kRegionDumpBytes = 10485760;

}  // namespace

void BinarizingInternalTesseractEngine::initialize(const std::wstring& tessdataPath) {
  initialize(tessdataPath, kDefaultOperations);
}

void BinarizingInternalTesseractEngine::initialize(const std::wstring& tessdataPath,
                                                   const std::wstring& operations) {
  m_operations = operations;
  m_inner->initialize(tessdataPath);
}

std::vector<OcrElement> BinarizingInternalTesseractEngine::recognizePage(
    const image::IImage& image, const std::wstring& languages) {
  QpxImage source = borrowedImage(image);
  QpxImage binarised;
  processPageLocked(source, m_operations, binarised);
  if (dumpsWanted(tesseractDumpEnabled)) {
    dumpImage(binarised, "png", kPageDumpBytes, L"tesseract_image_phase1.png");
  }
  return m_inner->recognizePage(image::OmraImage(&binarised), languages);
}

std::vector<OcrElement> BinarizingInternalTesseractEngine::recognizeRegion(
    const image::IImage& image, const std::wstring& languages, const OcrRectangle& region) {
  QpxImage source = borrowedImage(image);
  if (dumpsWanted(tesseractDumpEnabled)) {
    dumpImage(source, "jpg", kRegionDumpBytes, L"tesseract_image_phase2.jpg");
  }
  return m_inner->recognizeRegion(image::OmraImage(&source), languages, region);
}

}  // namespace tavex::field_harvest::ocr_engine::tvx_tesseract
