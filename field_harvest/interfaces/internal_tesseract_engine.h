// The Tesseract engine that the bridge library makes and the front end drives, and its factory.
// Failures are std::runtime_error with fixed texts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "field_harvest/interfaces/cloneable.h"
#include "field_harvest/interfaces/image.h"
#include "field_harvest/interfaces/records.h"

namespace tavex::field_harvest::ocr_engine::tvx_tesseract {

class FIELD_HARVEST_SHARED IInternalTesseractEngine : public virtual ICloneable {
 public:
  IInternalTesseractEngine* clone() const override = 0;

  // The folder of Tesseract's language data; nothing is recognised yet.
  virtual void initialize(const std::wstring& tessdataPath) = 0;
  // With the image-engine operations string of an engine that prepares the page first.
  virtual void initialize(const std::wstring& tessdataPath, const std::wstring& operations) = 0;

  // `languages` is Tesseract's language string, codes joined by "+". One element per word of the
  // text blocks, in reading order; a word that covers 95 % of both sides of the page is left out.
  virtual std::vector<OcrElement> recognizePage(const image::IImage& image,
                                                const std::wstring& languages) = 0;
  // Reads `region` as one line of text: one element per text block. Only the part of the region
  // that lies on the image is read; an empty region, or one wholly outside, gives no element.
  virtual std::vector<OcrElement> recognizeRegion(const image::IImage& image,
                                                  const std::wstring& languages,
                                                  const OcrRectangle& region) = 0;
};

class FIELD_HARVEST_SHARED IInternalTesseractEngineFactory : public virtual ICloneable {
 public:
  IInternalTesseractEngineFactory* clone() const override = 0;

  // A new engine, never empty.
  virtual std::unique_ptr<IInternalTesseractEngine> create() = 0;
};

}  // namespace tavex::field_harvest::ocr_engine::tvx_tesseract
