#include "field_harvest/jni/main_document.h"

#include <sstream>

#include "field_harvest/common/log_settings.h"
#include "vel/document/storage/serializer.h"

namespace tavex::field_harvest {
namespace {

// Fields of the result carry this confidence, whatever the engine reported.
constexpr float kResultConfidence = 1.0f;

vel::document::Rectangle mainRectangle(const OcrRectangle& rectangle) {
  return {rectangle.left, rectangle.top, rectangle.right, rectangle.bottom};
}

bool isOnPage(const vel::document::Rectangle& rectangle) {
  return rectangle.left >= 0 && rectangle.top >= 0 && rectangle.right >= 0 && rectangle.bottom >= 0;
}

}  // namespace

vel::document::Document toMainDocument(const document::IDocument& source) {
  vel::document::Document result;
  const std::vector<PageSize>& pages = source.getPageSizes();
  for (int page = 0; page < static_cast<int>(pages.size()); ++page) {
    result.addPage(page, pages[page].width, pages[page].height);
    for (const OcrElement& element : source.getElements(page)) {
      const vel::document::Rectangle rectangle = mainRectangle(element.rectangle);
      if (isOnPage(rectangle)) result.addElement(page, rectangle, element.token);
    }
    for (const OcrField& field : source.getFields(page)) {
      result.addField(page, mainRectangle(field.rectangle), field.label, field.value,
                      kResultConfidence);
    }
  }
  return result;
}

void dumpMainDocument(const vel::document::Document& document, std::wstring_view fileName) {
  if (!dumpsWanted(zeplDumpEnabled)) return;
  std::ostringstream xml;
  vel::document::Serializer::serialize(document, /*valid_fields_only=*/false, xml);
  const std::string text = xml.str();
  writeDump(fileName, text.data(), text.size());
}

}  // namespace tavex::field_harvest
