// The keys under which a host gives the page's outline or a text snippet: the operations string
// writes them, and the page-detection settings read them.

#pragma once

#include "engine/records/settings/stored_value.h"

namespace eqpx {

// The corners run tl, tr, bl, br, with x before y. Readers pair keys with the numbers of a record
// by position, so an entry moved here would fill another coordinate.
inline constexpr Keys<8> kExternalCornerKeys = {
    "CSkewDetect.external_page_corner_tl_x.double", "CSkewDetect.external_page_corner_tl_y.double",
    "CSkewDetect.external_page_corner_tr_x.double", "CSkewDetect.external_page_corner_tr_y.double",
    "CSkewDetect.external_page_corner_bl_x.double", "CSkewDetect.external_page_corner_bl_y.double",
    "CSkewDetect.external_page_corner_br_x.double", "CSkewDetect.external_page_corner_br_y.double"};

// Four numbers a side, the sides in the order left, right, top, bottom: index 4 is
// external_right_a and index 7 external_right_c_crop.
inline constexpr Keys<16> kExternalSideKeys = {
    "CSkewDetect.external_left_a.Double",   "CSkewDetect.external_left_b.Double",
    "CSkewDetect.external_left_c.Double",   "CSkewDetect.external_left_c_crop.Double",
    "CSkewDetect.external_right_a.Double",  "CSkewDetect.external_right_b.Double",
    "CSkewDetect.external_right_c.Double",  "CSkewDetect.external_right_c_crop.Double",
    "CSkewDetect.external_top_a.Double",    "CSkewDetect.external_top_b.Double",
    "CSkewDetect.external_top_c.Double",    "CSkewDetect.external_top_c_crop.Double",
    "CSkewDetect.external_bottom_a.Double", "CSkewDetect.external_bottom_b.Double",
    "CSkewDetect.external_bottom_c.Double", "CSkewDetect.external_bottom_c_crop.Double"};

// Ordered to match a Rect's left, top, right, bottom. The two points may come in either order, as
// load_text_snippet sorts them.
inline constexpr Keys<4> kSnippetKeys = {
    "CSkewDetect.text_snippet_x1.Int", "CSkewDetect.text_snippet_y1.Int",
    "CSkewDetect.text_snippet_x2.Int", "CSkewDetect.text_snippet_y2.Int"};

}  // namespace eqpx
