/*
 * Copies an image view into a Leptonica Pix that the caller owns. The view is wrapped without a
 * copy, so its buffer must stay valid during the call, but the Pix does not need it afterwards.
 * The record's bits and channels fix the Pix's depth, which then helps to pick the row copier.
 */
#include "field_harvest/tesseract/pix_conversion.h"

#include <cstdint>
#include <stdexcept>

#include "jnx/qpxwrapper/qpx_image.h"

namespace tavex::field_harvest::ocr_engine::tvx_tesseract {
namespace {

using jnx::qpxwrapper::native::QpxImage;

int pixDepthOf(const eqpx_image_type& record) {
  if (record.bits == 1) return 1;
  // Three channels give 24, stored as 32 so that each pixel fills one word; one channel gives 8.
  const int depth = record.channels * 8;
  return depth == 24 ? 32 : depth;
}

void copyBinaryRow(const unsigned char* source, int width, l_uint32* line) {
  // A started byte counts whole: 10 pixels take (10 + 7) / 8 = 2 bytes, and the spare inverted
  // bits fall in the row's padding.
  const int bytes = (width + 7) / 8;
  for (int at = 0; at < bytes; ++at) SET_DATA_BYTE(line, at, static_cast<l_uint8>(~source[at]));
}

void copyGreyRow(const unsigned char* source, int width, l_uint32* line) {
  for (int x = 0; x < width; ++x) SET_DATA_BYTE(line, x, source[x]);
}

// The first byte of each pixel lands in the word's highest byte.
void copyColourRow(const unsigned char* source, int width, int bytesPerPixel, l_uint32* line) {
  for (int x = 0; x < width; ++x, source += bytesPerPixel) {
    l_uint32 word = 0;
    // The shifts run 24, 16, 8, 0, so the bytes 0x10, 0x20, 0x30 make 0x10203000.
    for (int byte = 0; byte < bytesPerPixel; ++byte)
      word |= l_uint32{source[byte]} << (24 - 8 * byte);
    line[x] = word;
  }
}

}  // namespace

OwnedPix pixOfImage(const image::IImage& image) {
  QpxImage wrapped;
  wrapped.fromBuffer(image.getData(), image.getWidth(), image.getHeight(), image.getStride(),
                     image.getBitsPerPixel(), image.getChannels(), image.getDpiX(), image.getDpiY(),
                     /*copy=*/false);
  const eqpx_image_type& record = *wrapped.Image();
  if (record.pixels == nullptr) throw std::runtime_error("Failed to convert to pix: image is null");

  OwnedPix pix(pixCreate(record.width, record.height, pixDepthOf(record)));
  if (!pix) throw std::bad_alloc();
  const int depth = pixGetDepth(pix.get());
  const int wordsPerLine = pixGetWpl(pix.get());
  l_uint32* lines = pixGetData(pix.get());
  for (int y = 0; y < record.height; ++y) {
    // Source rows are counted in bytes and Pix rows in 32-bit words, so each side needs its own
    // step.
    const unsigned char* source = record.pixels + static_cast<ptrdiff_t>(y) * record.stride;
    l_uint32* line = lines + static_cast<ptrdiff_t>(y) * wordsPerLine;
    if (record.bits == 1) {
      copyBinaryRow(source, record.width, line);
    } else if (depth == 8) {
      copyGreyRow(source, record.width, line);
    } else if (depth == 32) {
      copyColourRow(source, record.width, record.channels, line);
    }
  }
  pixSetResolution(pix.get(), record.x_dpi, record.y_dpi);
  return pix;
}

}  // namespace tavex::field_harvest::ocr_engine::tvx_tesseract
