/*
 * Edits the engine's operations string as plain text for the regional phase. phase2Operations puts
 * a recognition setting in front, sets the skip switches of the template lines and appends the
 * known fields as one token. The template is searched from left to right without being parsed, so
 * the edit relies on the order and spelling of its markers; where a marker is missing, the rest of
 * the string stays as it was.
 */
#include "field_harvest/engines/eqpx_operations.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/utilities/io.h"

namespace tavex::field_harvest::ocr_engine::eqpx {
namespace {

using jnx::qpxwrapper::native::Qpx;
using jnx::utilities::Io;

constexpr std::wstring_view kLineLabels = L".LineLabels.";
constexpr std::wstring_view kLineSkip = L".LineSkipOCR.";
constexpr std::wstring_view kValueMarker = L"Value=\"";
constexpr size_t kIdentifierLength = 2;
constexpr wchar_t kRecognitionOn[] =
    L"_LoadSetting_<Property Name=\"CZoneExtract.PerformRecognition\" Value=\"1\"/>";

// The label of a template line whose ".LineLabels." starts at `at`, and where its value ends.
struct LineLabel {
  std::wstring identifier;
  std::wstring label;
  size_t end;  // Past the closing quote, or the end of the text.
};

// For `.LineLabels.01" Value="Total::x"` the identifier is 01, the label is Total, and `end` lies
// past the last quote. Without a closing quote the label runs to the end of the text; without a
// value marker there is no result.
std::optional<LineLabel> lineLabelAt(const std::wstring& text, size_t at) {
  const size_t identifierStart = at + kLineLabels.size();
  LineLabel line{.identifier =
                     text.substr(std::min(identifierStart, text.size()), kIdentifierLength)};
  const size_t marker = text.find(kValueMarker, identifierStart + line.identifier.size());
  if (marker == std::wstring::npos) return std::nullopt;
  const size_t labelStart = marker + kValueMarker.size();
  const size_t close = text.find(L'"', labelStart);
  line.label = text.substr(labelStart, close == std::wstring::npos ? close : close - labelStart);
  line.label = line.label.substr(0, line.label.find(L"::"));
  line.end = close == std::wstring::npos ? text.size() : close + 1;
  return line;
}

bool isRequested(const std::wstring& label, const std::vector<FieldRegion>& regions) {
  return std::ranges::any_of(regions,
                             [&](const FieldRegion& region) { return region.fieldName == label; });
}

}  // namespace

std::wstring withLineSkipFlags(std::wstring operations, const std::vector<FieldRegion>& regions) {
  size_t position = 0;
  while (position < operations.size()) {
    const size_t labelAt = operations.find(kLineLabels, position);
    if (labelAt == std::wstring::npos) break;
    const std::optional<LineLabel> line = lineLabelAt(operations, labelAt);
    if (!line) break;
    // The comparison is exact, case included, and an empty region list gives 1 throughout.
    const wchar_t flag = isRequested(line->label, regions) ? L'0' : L'1';
    const size_t switchAt = operations.find(kLineSkip, line->end);
    if (switchAt == std::wstring::npos) break;
    const size_t switchIdStart = switchAt + kLineSkip.size();
    const std::wstring switchId = operations.substr(switchIdStart, kIdentifierLength);
    position = switchIdStart + switchId.size();
    // The first switch after the label belongs to another line: this label is given up, and the
    // search goes on behind that switch, passing over any labels in between.
    if (switchId != line->identifier) continue;
    const size_t marker = operations.find(kValueMarker, position);
    if (marker == std::wstring::npos) break;
    const size_t value = marker + kValueMarker.size();
    if (value < operations.size()) {
      // One character is overwritten, so the value must be a single character: `Value="1"` becomes
      // `Value="0"`.
      operations[value] = flag;
    } else {
      operations += flag;
    }
    // Steps over the flag and its closing quote.
    position = value + 2;
  }
  return operations;
}

void checkFieldLabel(const std::wstring& label) {
  const std::string text = Io::toUTF8(label);
  bool refused = text.find(',') != std::string::npos;
  for (size_t open = text.find('_'); !refused && open != std::string::npos;
       open = text.find('_', open + 1)) {
    // Each underscore is paired with each later one, not just with its neighbour: a_b_c_d gives
    // _b_, _b_c_ and _c_.
    for (size_t close = text.find('_', open + 1); !refused && close != std::string::npos;
         close = text.find('_', close + 1)) {
      refused = Qpx::isOperationsToken(text.substr(open, close - open + 1));
    }
  }
  if (refused) throw std::runtime_error("Invalid field label: " + text);
}

// An empty list still gives a token, _ExtractedFields_0_.
std::wstring extractedFieldsToken(const std::vector<OcrField>& knownFields) {
  std::wstring token = L"_ExtractedFields_" + std::to_wstring(knownFields.size());
  for (const OcrField& field : knownFields) {
    checkFieldLabel(field.label);
    const OcrRectangle& box = field.rectangle;
    token += L"," + field.label + L"," + std::to_wstring(box.left) + L"," +
             std::to_wstring(box.top) + L"," + std::to_wstring(box.right) + L"," +
             std::to_wstring(box.bottom);
  }
  return token + L"_";
}

std::wstring phase2Operations(const std::wstring& operations,
                              const std::vector<OcrField>& knownFields,
                              const std::vector<FieldRegion>& regions) {
  // Built first, so a refused label throws before the template is edited.
  const std::wstring token = extractedFieldsToken(knownFields);
  return kRecognitionOn + withLineSkipFlags(operations, regions) + token;
}

}  // namespace tavex::field_harvest::ocr_engine::eqpx
