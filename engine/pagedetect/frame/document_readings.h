// Reads a cheque's code line or a machine-readable zone before a page is fitted. What is read joins
// the page's text lines, and may tell where the page is and how large.
#pragma once

#include "engine/pagedetect/page_outline.h"

namespace eqpx::pagedetect {

// Makes whichever reading `settings` ask for, if any. A document that the reading has located
// becomes the external page of `settings`; its size goes there and into `result`.
Status read_document(ImageView image, page_detect_settings_type& settings,
                     text_line_list_type* text_lines, page_detect_result_type& result);

}  // namespace eqpx::pagedetect
