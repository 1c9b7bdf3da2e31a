// JPEG through libjpeg-turbo, which reads and writes the engine's rows in place.

#include <algorithm>
#include <cerrno>
#include <cstdio>

// clang-format off: jerror.h depends on jpeglib.h, and that on <cstdio>.
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

#include "engine/api/files/codec.h"
#include "engine/api/files/exif.h"
#include "engine/api/files/long_jump.h"
#include "engine/core/bits.h"

namespace eqpx {
namespace {

constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr int kMaxMarkerSize = 65535;

// The units of a JFIF header. Those of EXIF are one higher.
constexpr int kPerInch = 1;
constexpr int kPerCentimetre = 2;

// Silent, and jumps to `recovery` on failure.
struct ErrorManager : jpeg_error_mgr {
  ErrorManager() {
    // Fills in every handler, so the two replacements have to come after it.
    jpeg_std_error(this);
    error_exit = jpeg_error_exit;
    emit_message = fail_if_cut_short;
  }

  // libjpeg must not get control back from here. The cast holds because Session points `err` at an
  // ErrorManager, and the jump needs a `recovery` set by an attempt() that is still running.
  static void jpeg_error_exit(j_common_ptr codec) {
    std::longjmp(static_cast<ErrorManager*>(codec->err)->recovery, 1);
  }

  // Left alone, libjpeg only warns of this and paints the rest of the image gray.
  static void fail_if_cut_short(j_common_ptr codec, int) {
    // Fails only where the coded data ran into the end-of-image marker, which the memory source
    // also supplies when the bytes stop early. Other warnings are ignored and decoding goes on.
    if (codec->is_decompressor && codec->err->msg_code == JWRN_HIT_MARKER &&
        reinterpret_cast<j_decompress_ptr>(codec)->unread_marker == JPEG_EOI) {
      jpeg_error_exit(codec);
    }
  }

  std::jmp_buf recovery;
};

// A compressor or decompressor that is destroyed however its work ends.
template <class Record>
struct Session : Record {
  // The record starts zeroed and with its handler in place, since creating it can already fail;
  // jpeg_destroy then finds no memory manager and has nothing to free.
  Session() : Record{} { this->err = &errors; }
  Session(const Session&) = delete;
  ~Session() { jpeg_destroy(reinterpret_cast<j_common_ptr>(static_cast<Record*>(this))); }

  // May run several times in a session. Each run sets `recovery` anew, because a jump buffer is
  // dead once the function that set it returns.
  template <class Calls>
  bool attempt(Calls calls) {
    return survives(errors.recovery, calls);
  }

  ErrorManager errors;
};
using Decoder = Session<jpeg_decompress_struct>;
using Encoder = Session<jpeg_compress_struct>;

int to_dpi(int density, int unit) {
  // 118 dots per centimetre make 299.72 and so 300 dpi. A header that gives only an aspect ratio
  // yields 0.
  if (unit == kPerCentimetre) return round_half_up(density * 2.54);
  return unit == kPerInch ? density : 0;
}

// Collects the metadata, whose resolution outranks that of the JFIF header.
ImageFormat read_size_and_metadata(const Decoder& decoder, MetadataText& metadata) {
  const ImageFormat size{static_cast<int>(decoder.image_width),
                         static_cast<int>(decoder.image_height)};
  ImageFormat format = size.at_dpi(to_dpi(decoder.X_density, decoder.density_unit),
                                   to_dpi(decoder.Y_density, decoder.density_unit));
  for (auto* marker = decoder.marker_list; marker; marker = marker->next) {
    const ExifResolution exif = jpeg_app1_to_text({marker->data, marker->data_length}, metadata);
    // All three have to be present, or the earlier resolution stands. EXIF's unit 3 becomes 2,
    // centimetres, and 118.11 is cut to 118 before it is converted to 300 dpi. Of several such
    // markers the last wins.
    if (exif.x && exif.y && exif.unit) {
      format = size.at_dpi(to_dpi(truncate(*exif.x), *exif.unit - 1),
                           to_dpi(truncate(*exif.y), *exif.unit - 1));
    }
  }
  return format;
}

void read_rows(Decoder& decoder, MutableImageView image) {
  // libjpeg may deliver fewer rows than asked for, so its own count of finished rows says where to
  // go on.
  while (decoder.output_scanline < decoder.output_height) {
    jpeg_read_scanlines(&decoder, image.record().rows + decoder.output_scanline,
                        decoder.output_height - decoder.output_scanline);
  }
}

// Files with an Adobe marker, which is nearly all of them, store their inks inverted.
void read_cmyk_rows(Decoder& decoder, uint8_t* inks, MutableImageView image) {
  // After the flip 255 means no ink. Without the marker, cyan 55 and black 0 become 200 and 255,
  // and red is 200 * 255 / 255 = 200. Cyan's result goes to index 2, as pixels are BGR; a fourth
  // byte is left alone.
  const int flip = decoder.saw_Adobe_marker ? 0 : 255;
  for (int y = 0; y < image.height(); ++y) {
    jpeg_read_scanlines(&decoder, &inks, 1);
    for (int x = 0; x < image.width(); ++x) {
      const uint8_t* ink = inks + 4 * x;
      uint8_t* pixel = image.pixel(x, y);
      for (int c = 0; c < 3; ++c) pixel[2 - c] = (ink[c] ^ flip) * (ink[3] ^ flip) / 255;
    }
  }
}

J_COLOR_SPACE color_space_of(int channels) {
  return channels == 1 ? JCS_GRAYSCALE : channels == 3 ? JCS_EXT_BGR : JCS_EXT_BGRA;
}

// Hands libjpeg's output to a sink, a chunk at a time.
class Destination : public jpeg_destination_mgr {
 public:
  explicit Destination(ByteSink& sink) : jpeg_destination_mgr{}, sink_(sink) {
    init_destination = [](j_compress_ptr encoder) { of(encoder).drain(0); };
    empty_output_buffer = [](j_compress_ptr encoder) -> boolean {
      // A full buffer goes out whole, since libjpeg does not keep `free_in_buffer` up to date for
      // this call. TRUE tells it that there is room again.
      of(encoder).drain(kChunkSize);
      return TRUE;
    };
    term_destination = [](j_compress_ptr encoder) {
      of(encoder).drain(kChunkSize - encoder->dest->free_in_buffer);
    };
  }

 private:
  static constexpr size_t kChunkSize = 64 << 10;

  static Destination& of(j_compress_ptr encoder) {
    return *static_cast<Destination*>(encoder->dest);
  }

  void drain(size_t count) {
    sink_.write({chunk_.data(), count});
    next_output_byte = chunk_.data();
    free_in_buffer = kChunkSize;
  }

  ByteSink& sink_;
  Bytes chunk_ = Bytes(kChunkSize);
};

void describe(Encoder& encoder, ImageView image, int quality) {
  encoder.image_width = image.width();
  encoder.image_height = image.height();
  encoder.input_components = image.channels();
  encoder.in_color_space = color_space_of(image.channels());
  // Goes by the input's colour space, which has to be set by now, and resets quality and density,
  // which have to follow.
  jpeg_set_defaults(&encoder);
  jpeg_set_quality(&encoder, quality, TRUE);
  encoder.density_unit = kPerInch;
  encoder.X_density = static_cast<UINT16>(image.x_dpi());
  encoder.Y_density = static_cast<UINT16>(image.y_dpi());
}

void write_bitonal_rows(Encoder& encoder, ImageView image, uint8_t* gray) {
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* row = image.row(y);
    for (int x = 0; x < width; ++x) gray[x] = is_white(row, x) ? kWhite : kBlack;
    jpeg_write_scanlines(&encoder, &gray, 1);
  }
}

}  // namespace

Status jpeg_read(ByteSource& source, int color_channels, Image& image, MetadataText& metadata) {
  const ByteSpan bytes = source.contents();
  Decoder decoder;
  const bool has_header = decoder.attempt([&] {
    jpeg_create_decompress(&decoder);
    jpeg_mem_src(&decoder, bytes.data(), bytes.size());
    // Has to precede the reading of the header, which would otherwise skip the EXIF marker.
    jpeg_save_markers(&decoder, kExifMarker, kMaxMarkerSize);
    jpeg_read_header(&decoder, TRUE);
  });
  if (!has_header || decoder.out_color_space == JCS_UNKNOWN) return kNoImage;

  ImageFormat format = read_size_and_metadata(decoder, metadata);
  if (decoder.out_color_space != JCS_GRAYSCALE) format = format.as_color(color_channels);
  const bool cmyk = decoder.out_color_space == JCS_CMYK;
  // libjpeg does not turn CMYK into BGR, so inks arrive as four bytes and are mixed in
  // read_cmyk_rows. Grayscale keeps one channel whatever the caller asked for.
  if (!cmyk) decoder.out_color_space = color_space_of(format.channels);
  if (!is_credible(format, source) || !decoder.attempt([&] { jpeg_start_decompress(&decoder); })) {
    return kNoImage;
  }

  EQPX_TRY(image_create(image, format, 0));
  Bytes inks(cmyk ? 4 * format.width : 0);
  const bool complete = decoder.attempt([&] {
    cmyk ? read_cmyk_rows(decoder, inks.data(), image) : read_rows(decoder, image);
    jpeg_finish_decompress(&decoder);
  });
  return complete ? Status::kOk : Status::kFileRead;
}

Status jpeg_write(ImageView image, int quality, std::string_view metadata, ByteSink& sink) {
  Bytes exif;
  EQPX_TRY(jpeg_app1_from_text(metadata, exif));
  if (!sink.open()) return Status::kImageWrite;

  // All that owns memory is made outside the attempt, whose jump runs no destructors, and the
  // destination before the encoder that points at it.
  Destination destination(sink);
  Bytes gray(image.is_bitonal() ? image.width() : 0);
  Encoder encoder;
  const bool complete = encoder.attempt([&] {
    jpeg_create_compress(&encoder);
    encoder.dest = &destination;
    describe(encoder, image, quality);
    jpeg_start_compress(&encoder, TRUE);
    // The marker has its place between the start and the first row.
    if (!exif.empty()) jpeg_write_marker(&encoder, kExifMarker, exif.data(), exif.size());
    if (image.is_bitonal()) {
      write_bitonal_rows(encoder, image, gray.data());
    } else {
      // One call takes all rows, because the destination never suspends.
      jpeg_write_scanlines(&encoder, image.record().rows, image.height());
    }
    jpeg_finish_compress(&encoder);
  });
  if (complete) return sink.close();
  return encoder.err->msg_code == JERR_OUT_OF_MEMORY ? sink.refuse(ENOMEM) : Status::kImageWrite;
}

}  // namespace eqpx
