// Results as main-library documents, which Java owns.
#pragma once

#include <string_view>

#include "field_harvest/common/document.h"
#include "vel/document/document.h"

namespace tavex::field_harvest {

// Every page, its elements that lie at no negative coordinate, and its fields at confidence 1.
vel::document::Document toMainDocument(const document::IDocument& source);

// Writes the document as interchange XML to the dump file `fileName`, when such dumps are on.
void dumpMainDocument(const vel::document::Document& document, std::wstring_view fileName);

}  // namespace tavex::field_harvest
