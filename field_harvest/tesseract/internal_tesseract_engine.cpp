#include "field_harvest/tesseract/internal_tesseract_engine.h"

#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "field_harvest/tesseract/pix_conversion.h"
#include "jnx/utilities/io.h"

namespace tavex::field_harvest::ocr_engine::tvx_tesseract {
namespace {

using jnx::utilities::Io;

constexpr char kFullPageSegmentation[] = "3";
constexpr char kSingleLineSegmentation[] = "7";
// A word box that covers this share of both sides is the page itself, not a word.
constexpr double kPageSizedShare = 0.95;

bool isTextBlock(tesseract::PolyBlockType type) {
  switch (type) {
    case tesseract::PT_FLOWING_TEXT:
    case tesseract::PT_HEADING_TEXT:
    case tesseract::PT_PULLOUT_TEXT:
    case tesseract::PT_INLINE_EQUATION:
    case tesseract::PT_TABLE:
    case tesseract::PT_VERTICAL_TEXT:
    case tesseract::PT_CAPTION_TEXT:
      return true;
    default:
      return false;
  }
}

// A rectangle as Tesseract takes it: its top-left corner and size, in image pixels.
struct ImageRectangle {
  int left;
  int top;
  int width;
  int height;
};

// The part of `region` that lies on a width x height image, or none. Tesseract reads the rectangle
// it is given without checking it against the image, and a caller's region may span the whole of
// int, so its ends are compared in 64 bits.
std::optional<ImageRectangle> partOnImage(const OcrRectangle& region, int width, int height) {
  const int64_t left = std::max<int64_t>(region.left, 0);
  const int64_t top = std::max<int64_t>(region.top, 0);
  const int64_t right = std::min<int64_t>(region.right, width);
  const int64_t bottom = std::min<int64_t>(region.bottom, height);
  if (left >= right || top >= bottom) return std::nullopt;
  return ImageRectangle{static_cast<int>(left), static_cast<int>(top),
                        static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

}  // namespace

void dropPageSizedWords(std::vector<OcrElement>& words, int width, int height) {
  std::erase_if(words, [&](const OcrElement& word) {
    const OcrRectangle& box = word.rectangle;
    return box.right - box.left >= kPageSizedShare * width &&
           box.bottom - box.top >= kPageSizedShare * height;
  });
}

InternalTesseractEngine::InternalTesseractEngine()
    : m_api(std::make_unique<tesseract::TessBaseAPI>()) {}

// A started API is started again with the source's data; an API that never started stays so.
InternalTesseractEngine::InternalTesseractEngine(const InternalTesseractEngine& other)
    : m_tessdataPath(other.m_tessdataPath), m_timeoutMs(other.m_timeoutMs) {
  if (!other.m_api) return;
  m_api = std::make_unique<tesseract::TessBaseAPI>();
  if (other.m_started) {
    m_started = m_api->Init(other.m_api->GetDatapath(), other.m_api->GetInitLanguagesAsString(),
                            other.m_api->oem()) == 0;
  }
}

InternalTesseractEngine::~InternalTesseractEngine() = default;

InternalTesseractEngine* InternalTesseractEngine::clone() const {
  return new InternalTesseractEngine(*this);
}

void InternalTesseractEngine::initialize(const std::wstring& tessdataPath) {
  m_tessdataPath = tessdataPath;
}

void InternalTesseractEngine::initialize(const std::wstring&, const std::wstring&) {}

// Languages loaded earlier and not asked for in this call are dropped with "+~".
void InternalTesseractEngine::startWithLanguages(const std::wstring& languages) {
  std::string codes = Io::toUTF8(languages);
  const std::string path = Io::toUTF8(m_tessdataPath);
  if (codes.empty()) throw std::runtime_error("No tess language was set");
  if (path.empty()) throw std::runtime_error("No path to tessdata was set");
  if (m_started) {
    std::vector<std::string> loaded;
    m_api->GetLoadedLanguagesAsVector(&loaded);
    const std::string requested = codes;
    for (const std::string& code : loaded) {
      if (requested.find(code) == std::string::npos) codes += "+~" + code;
    }
  }
  m_started = m_api->Init(path.c_str(), codes.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0,
                          nullptr, nullptr, false) == 0;
  if (!m_started) throw std::runtime_error("Failed to initialize Tesseract");
}

void InternalTesseractEngine::setPageSegmentation(const char* mode) {
  if (!m_api->SetVariable("tessedit_pageseg_mode", mode)) {
    throw std::runtime_error("Failed to initialize Tesseract");
  }
}

void InternalTesseractEngine::setImage(const image::IImage& image) {
  const OwnedPix pix = pixOfImage(image);
  m_api->SetImage(pix.get());
  m_api->SetSourceResolution(image.getDpiY());
}

// A recognition cut short by its deadline gives only part of the page, which is no result.
void InternalTesseractEngine::recognize() {
  tesseract::ETEXT_DESC monitor;
  monitor.set_deadline_msecs(m_timeoutMs);
  if (m_api->Recognize(&monitor) != 0) throw std::runtime_error("Tesseract recognition failed");
}

std::vector<OcrElement> InternalTesseractEngine::results(tesseract::PageIteratorLevel level) {
  std::vector<OcrElement> elements;
  const std::unique_ptr<tesseract::ResultIterator> iterator(m_api->GetIterator());
  if (!iterator) return elements;
  do {
    if (!isTextBlock(iterator->BlockType())) continue;
    const std::unique_ptr<char[]> text(iterator->GetUTF8Text(level));
    if (!text) continue;
    OcrElement element{.token = Io::fromUTF8(text.get()),
                       .confidence = iterator->Confidence(level) / 100.0f};
    OcrRectangle& box = element.rectangle;
    iterator->BoundingBox(level, &box.left, &box.top, &box.right, &box.bottom);
    elements.push_back(std::move(element));
  } while (iterator->Next(level));
  return elements;
}

std::vector<OcrElement> InternalTesseractEngine::recognizePage(const image::IImage& image,
                                                               const std::wstring& languages) {
  startWithLanguages(languages);
  setPageSegmentation(kFullPageSegmentation);
  setImage(image);
  recognize();
  std::vector<OcrElement> elements = results(tesseract::RIL_WORD);
  dropPageSizedWords(elements, image.getWidth(), image.getHeight());
  return elements;
}

std::vector<OcrElement> InternalTesseractEngine::recognizeRegion(const image::IImage& image,
                                                                 const std::wstring& languages,
                                                                 const OcrRectangle& region) {
  startWithLanguages(languages);
  setPageSegmentation(kSingleLineSegmentation);
  setImage(image);
  const std::optional<ImageRectangle> part =
      partOnImage(region, image.getWidth(), image.getHeight());
  if (!part) return {};
  m_api->SetRectangle(part->left, part->top, part->width, part->height);
  recognize();
  return results(tesseract::RIL_BLOCK);
}

}  // namespace tavex::field_harvest::ocr_engine::tvx_tesseract
