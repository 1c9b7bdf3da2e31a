// PNG through libpng.

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "engine/api/files/codec.h"
#include "engine/api/files/long_jump.h"
#include "engine/core/bits.h"

namespace eqpx {
namespace {

// The facts that libpng's simplified reader keeps to itself.
struct StoredFormat {
  int bit_depth = 0;
  int color_type = 0;
  int x_dpi = 0;
  int y_dpi = 0;
};

StoredFormat read_stored_format(ByteSource& source) {
  constexpr uint32_t kHeaderChunk = 0x49484452;   // "IHDR"
  constexpr uint32_t kDensityChunk = 0x70485973;  // "pHYs"
  constexpr uint32_t kPixelChunk = 0x49444154;    // "IDAT"
  constexpr int kSignatureSize = 8;
  constexpr int kChunkFrameSize = 12;  // Length, type and checksum.
  // A field beyond the end reads as 0, so a file cut short is no error here, and the walk still
  // advances by 12 bytes a step.
  const auto field = [&](uint64_t offset, int size) {
    return uint64_t{source.read_uint(offset, size, ByteOrder::kBig).value_or(0)};
  };

  StoredFormat stored;
  // The header chunk at 8 has 13 data bytes, so the next starts at 8 + 13 + 12 = 33. The lengths
  // have 32 bits and are added in 64, so that a great one does not wrap.
  for (uint64_t at = kSignatureSize; at < source.size(); at += field(at, 4) + kChunkFrameSize) {
    const uint64_t type = field(at + 4, 4);
    const uint64_t data = at + 8;
    // Density has to precede the pixels in a PNG, so nothing wanted comes later.
    if (type == kPixelChunk) break;
    if (type == kHeaderChunk) {
      stored.bit_depth = field(data + 8, 1);
      stored.color_type = field(data + 9, 1);
    } else if (type == kDensityChunk && field(data + 8, 1) == PNG_RESOLUTION_METER) {
      // 11811 dots per metre give 11811000 / 39370 = 300 dpi, with the product in 64 bits.
      stored.x_dpi = field(data, 4) * 1000 / 39370;
      stored.y_dpi = field(data + 4, 4) * 1000 / 39370;
    }
  }
  return stored;
}

struct Decoder : png_image {
  Decoder() : png_image{} { version = PNG_IMAGE_VERSION; }
  Decoder(const Decoder&) = delete;
  ~Decoder() { png_image_free(this); }

  // Transparent pixels are laid over what `pixels` holds.
  Status decode_into(uint8_t* pixels, int stride) {
    // The stride counts samples, which are single bytes in the formats chosen here.
    const bool done = png_image_finish_read(this, nullptr, pixels, stride, nullptr);
    return done ? Status::kOk : Status::kFileOpen;
  }
};

// For 1-bit images, which libpng delivers as gray, and for rows that are not in one block.
Status decode_through_buffer(Decoder& decoder, MutableImageView image) {
  const int width = image.width();
  const size_t stride = size_t{1} * width * image.channels();
  Bytes decoded(stride * image.height());
  EQPX_TRY(decoder.decode_into(decoded.data(), stride));
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* from = &decoded[y * stride];
    uint8_t* row = image.row(y);
    if (!image.is_bitonal()) {
      std::copy_n(from, stride, row);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      // The image was created white, so only samples below 128 need a change.
      if (from[x] < 128) set_black(row, x);
    }
  }
  return Status::kOk;
}

class Encoder {
 public:
  // If the first structure cannot be made, the second call gets null and returns null, so encode()
  // has only `info_` to test; the destructor accepts null for either.
  Encoder()
      : png_(png_create_write_struct_2(
            PNG_LIBPNG_VER_STRING, nullptr, png_error_handler, [](png_structp, png_const_charp) {},
            this, allocate, release)),
        info_(png_create_info_struct(png_)) {}
  Encoder(const Encoder&) = delete;
  ~Encoder() { png_destroy_write_struct(&png_, &info_); }

  // Whether libpng found no memory, which it reports as any other error.
  bool ran_out_of_memory() const { return out_of_memory_; }

  bool encode(ImageView image, ByteSink& sink) {
    return info_ && survives(png_jmpbuf(png_), [&] {
             png_set_write_fn(png_, &sink, write_to_sink, [](png_structp) {});
             write_header(image);
             // The header is out by now and says RGB; these calls only describe memory, where blue
             // comes first and a fourth byte is to be dropped.
             if (image.is_color()) png_set_bgr(png_);
             if (image.channels() == 4) png_set_filler(png_, 0, PNG_FILLER_AFTER);
             png_write_image(png_, image.record().rows);
             png_write_end(png_, info_);
           });
  }

 private:
  static void png_error_handler(png_structp png, png_const_charp) { png_longjmp(png, 1); }

  static png_voidp allocate(png_structp png, png_alloc_size_t size) {
    void* block = std::malloc(size);
    // libpng hands back the `this` given at creation. The flag keeps the cause, which encode()
    // does not tell when it fails.
    if (!block) static_cast<Encoder*>(png_get_mem_ptr(png))->out_of_memory_ = true;
    return block;
  }
  static void release(png_structp, png_voidp block) { std::free(block); }

  static void write_to_sink(png_structp png, png_bytep bytes, size_t count) {
    static_cast<ByteSink*>(png_get_io_ptr(png))->write({bytes, count});
  }

  void write_header(ImageView image) {
    // 300 dpi become 11811 per metre, which the reader turns back into 300. A negative resolution
    // becomes 0 instead of a huge unsigned number.
    const auto per_metre = [](int dpi) { return std::max(round_half_up(dpi * 100.0 / 2.54), 0); };
    png_set_IHDR(png_, info_, image.width(), image.height(), image.is_bitonal() ? 1 : 8,
                 image.is_color() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png_, info_, per_metre(image.x_dpi()), per_metre(image.y_dpi()),
                 PNG_RESOLUTION_METER);
    png_write_info(png_, info_);
  }

  bool out_of_memory_ = false;  // Before the structures, which are made through allocate().
  png_structp png_;
  png_infop info_;
};

}  // namespace

Status png_decode_image(ByteSource& source, int color_channels, Image& image) {
  const ByteSpan bytes = source.contents();
  Decoder decoder;
  if (!png_image_begin_read_from_memory(&decoder, bytes.data(), bytes.size())) return kNoImage;
  // Otherwise 16-bit samples pass for linear light and come out far too bright.
  decoder.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;

  const StoredFormat stored = read_stored_format(source);
  // Together with the depth this picks the result: 1-bit images become bitonal, 8-bit gray and
  // palette ones gray, and the rest colour, such as 16-bit gray or gray with alpha.
  const bool one_channel =
      stored.color_type == PNG_COLOR_TYPE_GRAY || stored.color_type == PNG_COLOR_TYPE_PALETTE;
  ImageFormat format{.width = static_cast<int>(decoder.width),
                     .height = static_cast<int>(decoder.height),
                     .x_dpi = stored.x_dpi,
                     .y_dpi = stored.y_dpi};
  if (stored.bit_depth == 1) {
    format = format.as_bitonal();
    decoder.format = PNG_FORMAT_GRAY;
  } else if (stored.bit_depth == 8 && one_channel) {
    decoder.format = PNG_FORMAT_GRAY;
  } else {
    format = format.as_color(color_channels);
    decoder.format = color_channels == 3 ? PNG_FORMAT_BGR : PNG_FORMAT_BGRA;
  }
  // A 1-bit image is judged as gray, since decode_through_buffer holds it at a byte per pixel.
  if (!is_credible(format.bits == 1 ? format.as_gray() : format, source)) return kNoImage;

  // White for 1-bit images, as only their black pixels are set later; black as the ground for
  // transparent pixels decoded in place.
  EQPX_TRY(image_create(image, format, format.bits == 1 ? kWhite : kBlack));
  if (image.is_bitonal() || !image.record().pixels) return decode_through_buffer(decoder, image);
  return decoder.decode_into(image.record().pixels, image.stride());
}

Status png_encode_image(ImageView image, ByteSink& sink) {
  if (!sink.open()) return Status::kFileOpen;
  Encoder encoder;
  if (encoder.encode(image, sink)) return sink.close();
  // The structure's own allocator tells want of memory from the other errors, all of which end in
  // the same jump.
  return encoder.ran_out_of_memory() ? sink.refuse(ENOMEM) : Status::kImageWrite;
}

}  // namespace eqpx
