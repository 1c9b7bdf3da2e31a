// The phase-2 operations string of the image engine: the template's line switches set for the
// requested fields, and the caller's known fields handed over.
#pragma once

#include <string>
#include <vector>

#include "field_harvest/common/document_records.h"

namespace tavex::field_harvest::ocr_engine::eqpx {

// Sets each template line's skip switch, the first ".LineSkipOCR." after its ".LineLabels." of
// the same two-character identifier, to 0 when a region names the label (up to any "::") and to 1
// otherwise.
std::wstring withLineSkipFlags(std::wstring operations, const std::vector<FieldRegion>& regions);

// Throws std::runtime_error("Invalid field label: " + label) for a label that would change what
// the engine reads: one holding ",", which shifts the fields after it, or one in which the text
// between two underscores is a token of the operations string.
void checkFieldLabel(const std::wstring& label);

// "_ExtractedFields_", the count, then "," + label + "," + left + "," + top + "," + right + "," +
// bottom for each field, and "_". Labels are checked first.
std::wstring extractedFieldsToken(const std::vector<OcrField>& knownFields);

// Recognition on, the edited string, and the known fields.
std::wstring phase2Operations(const std::wstring& operations,
                              const std::vector<OcrField>& knownFields,
                              const std::vector<FieldRegion>& regions);

}  // namespace tavex::field_harvest::ocr_engine::eqpx
