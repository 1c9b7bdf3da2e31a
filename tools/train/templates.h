// Makes the glyph templates: "i", the sharp s, and the characters that could be taken for them.
#pragma once

#include "tools/train/learn/blob_writer.h"
#include "tools/train/render/font_library.h"

namespace train {

Blob make_glyph_templates(const FontLibrary& fonts);

}  // namespace train
