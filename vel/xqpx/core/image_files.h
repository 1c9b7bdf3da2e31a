// Reading and writing detection images through the image engine, in any format it knows.
#pragma once

#include <string>

#include "vel/xqpx/core/qpx_image.h"

namespace tavex::vel::xqpx {

// A 1-bit file becomes 0 and 255 and marks the image binary; both resolutions are the file's
// horizontal one. The engine reads the file, so it must have been started (EQPX_Init) first: an
// unreadable file, or any file before that, gives an empty image, without an error.
QpxImage loadFromFile(const std::string& path);
// Each character's low 8 bits make a byte of the path.
QpxImage loadFromFile(const std::wstring& path);

// The type follows the extension: bmp, tif or tiff, png, anything else JPEG (quality 90). A binary
// one-channel image goes to a TIFF as 1 bit per pixel, set above 128. True when it was written.
bool saveToFile(const QpxImage& image, const std::string& path);
bool saveToFile(const QpxImage& image, const std::wstring& path);

}  // namespace tavex::vel::xqpx
