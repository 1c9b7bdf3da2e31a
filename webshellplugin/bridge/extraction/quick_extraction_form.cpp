#include "webshellplugin/bridge/extraction/quick_extraction_form.h"

#include <optional>
#include <string_view>

#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

namespace {

struct Symbology {
  std::string_view name;
  int kitNumber;
};

constexpr Symbology kSymbologies[] = {
    {"code39", kit::kQuickExtractionCode39},
    {"pdf417", kit::kQuickExtractionPdf417},
    {"qr", kit::kQuickExtractionQr},
};

std::optional<int> symbologyNumber(const host::Value& element) {
  const std::string* name = element.asString();
  if (!name) return std::nullopt;
  for (const Symbology& symbology : kSymbologies) {
    if (equalsIgnoringCase(*name, symbology.name)) return symbology.kitNumber;
  }
  return std::nullopt;
}

struct Padding {
  std::string_view key;
  float kit::TVXQuickExtractionSettings::*member;
};

constexpr Padding kPaddings[] = {
    {"faceLeftPadding", &kit::TVXQuickExtractionSettings::faceLeftPadding},
    {"faceRightPadding", &kit::TVXQuickExtractionSettings::faceRightPadding},
    {"faceTopPadding", &kit::TVXQuickExtractionSettings::faceTopPadding},
    {"faceBottomPadding", &kit::TVXQuickExtractionSettings::faceBottomPadding},
};

}  // namespace

bool readQuickExtractionSettings(const host::Dictionary& dictionary,
                                 kit::TVXQuickExtractionSettings& settings) {
  kit::TVXQuickExtractionSettings read = settings;
  const auto barcodes = dictionary.find("barcodes");
  if (barcodes == dictionary.end() || !barcodes->second.isNull()) {
    const host::Array* names = barcodes == dictionary.end() ? nullptr : barcodes->second.asArray();
    if (!names || names->empty()) return false;
    read.barcodes.clear();
    for (const host::Value& name : *names) {
      const std::optional<int> number = symbologyNumber(name);
      if (!number) return false;
      read.barcodes.push_back(*number);
    }
  }
  for (const Padding& padding : kPaddings) {
    const auto entry = dictionary.find(padding.key);
    if (entry == dictionary.end()) {
      read.*padding.member = 0;
    } else if (!entry->second.isNull()) {
      read.*padding.member = platform::floatValue(entry->second);
    }
  }
  settings = std::move(read);
  return true;
}

host::Array getJSONDictionaryFromDataFields(const std::vector<kit::TVXDataField>& fields) {
  host::Array list;
  list.reserve(fields.size());
  for (const kit::TVXDataField& field : fields) {
    const kit::TVXRect& rect = field.rect;
    list.emplace_back(host::Dictionary{
        {"fieldName", field.name},
        {"fieldValue", field.value},
        {"fieldConfidence", platform::fixedText(field.confidence)},
        {"fieldLocation", host::Dictionary{{"x", std::to_string(rect.rectLeft)},
                                           {"y", std::to_string(rect.rectTop)},
                                           {"width", std::to_string(rect.rectRight)},
                                           {"height", std::to_string(rect.rectBottom)}}},
    });
  }
  return list;
}

}  // namespace webshell::bridge
