// Barcodes and text lines that the host found elsewhere and hands in through the operations string.
#pragma once

#include <string_view>

#include "engine/core/status.h"
#include "engine/records/barcode.h"
#include "engine/records/text_line.h"

namespace eqpx {

struct ExternalResults {
  barcode_list_type barcodes;
  text_line_list_type text_lines;
};

// Barcodes and recognised text come from documents, and may spell any token. So they are cut out
// before anything else is looked for, and every search is made in `commands`.
struct SplitOperations {
  String commands;
  ExternalResults front;
  ExternalResults back;
};

// kOperationsString for a malformed or 64th barcode, or a text-lines token without its object;
// kMetadataFormat for malformed text lines.
Status split_external_results(std::string_view operations, SplitOperations& split);

}  // namespace eqpx
