// The two forms that quick extraction shares with the page: the settings dictionary that
// configures it and the field list that reports what it read.
#pragma once

#include <vector>

#include "webshellplugin/host/value.h"
#include "webshellplugin/kit/quick_extraction.h"

namespace webshell::bridge {

// Applies the settings dictionary to `settings`. "barcodes": null leaves the kit's default;
// otherwise (absent counting as empty) a non-empty array of "code39", "pdf417" and "qr" in any
// case. Paddings: null keeps the default, absent sets 0. False, with `settings` unchanged, when
// the barcode list breaks its rule.
bool readQuickExtractionSettings(const host::Dictionary& dictionary,
                                 kit::TVXQuickExtractionSettings& settings);

// One entry per field, in the kit's order: "fieldName", "fieldValue", "fieldConfidence" ("%f")
// and "fieldLocation" of "%d" texts, whose "width" and "height" hold the right and bottom edges.
host::Array getJSONDictionaryFromDataFields(const std::vector<kit::TVXDataField>& fields);

}  // namespace webshell::bridge
