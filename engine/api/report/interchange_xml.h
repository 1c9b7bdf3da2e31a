// Writes the text lines of a JSON report as document-interchange XML, version 2: one page, an
// element for each word and a field for each labelled line.
#pragma once

#include <span>
#include <string_view>

#include "engine/core/status.h"

namespace eqpx {

struct InterchangePage {
  std::string_view image_name;
  std::string_view report;
  int width = 0;  // Rectangles are clamped to the image.
  int height = 0;
  bool machine_print = false;  // Which lines to include.
  bool hand_print = false;
};

// All three give kMetadataFormat for malformed text lines, or for a text of over a kilobyte.

// Writes a C string of `length` bytes. kMetadataOverflow if a piece had to be left out.
Status zepl_write_to_buffer(const InterchangePage& page, std::span<char> buffer, int& length);

// kFileOpen or kImageWrite if the file cannot be written.
Status zepl_write_to_file(const InterchangePage& page, const char* path);

// The file is the image's, with the extension ".zepl".
Status zepl_write_beside_image(const InterchangePage& page);

}  // namespace eqpx
