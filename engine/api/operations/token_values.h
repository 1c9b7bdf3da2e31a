// Readers of the tokens whose values have a structure. `value` is all that follows the token; a
// malformed one is kOperationsString.
#pragma once

#include <string_view>

#include "engine/api/operations/token_context.h"

namespace eqpx {

// Symbology codes separated by commas.
Status barcode_symbology_list_parse(TokenContext& context, std::string_view value);

// A set of bits.
Status barcode_search_directions_parse(TokenContext& context, std::string_view value);

// Left, width, top and height, separated by white space.
Status region_clip_parse(TokenContext& context, std::string_view value);

// 0 to 3 quarter turns, or 4 to 9 for automatic orientation; kImageParam above that.
Status rotation_parse(TokenContext& context, std::string_view value);

// A count, then a label and a box for each field.
Status extracted_fields_parse(TokenContext& context, std::string_view value);

// Four corners.
Status precrop_roi_parse(TokenContext& context, std::string_view value);

// A box. Numbers may be left out and given as settings instead.
Status text_snippet_parse(TokenContext& context, std::string_view value);

// The corners or curved sides that the host gives for one side of the page.
void external_geometry_parse(TokenContext& context, PageSide side);

}  // namespace eqpx
