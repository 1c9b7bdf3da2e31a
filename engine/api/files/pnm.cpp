// The binary portable anymaps: P4 (1 bit), P5 (gray) and P6 (colour).

#include <algorithm>
#include <array>
#include <climits>

#include "engine/api/files/codec.h"
#include "engine/core/text.h"

namespace eqpx {
namespace {

// Only these three kinds are accepted, so the text forms P1 to P3 end as an unknown file type.
constexpr char kBitmap = '4';
constexpr char kGraymap = '5';
constexpr char kPixmap = '6';
constexpr int kMaxSampleValue = 65535;

// Reads the numbers that follow the two magic bytes.
class HeaderReader {
 public:
  explicit HeaderReader(ByteSource& source) : source_(source) {}

  // Also takes the one separator after the number. 0 if it is missing or malformed.
  int next_number() {
    int byte = next_byte();
    while (is_separator(byte)) byte = next_byte();
    // The loop stops once the value passes INT_MAX, which 64 bits hold with room for one more
    // digit, so 2147483648 gives 0 instead of overflowing.
    int64_t value = 0;
    for (; byte >= '0' && byte <= '9' && value <= INT_MAX; byte = next_byte()) {
      value = value * 10 + (byte - '0');
    }
    return is_separator(byte) && value <= INT_MAX ? static_cast<int>(value) : 0;
  }

  // After a successful next_number() this is the byte behind its separator; after the last header
  // number, it is where the pixels begin.
  uint64_t position() const { return position_; }

 private:
  static constexpr int kEnd = -1;

  // kEnd is below ' ' too: without the first test, the skipping loop in next_number() would never
  // finish on a header that ends early.
  static bool is_separator(int byte) { return byte != kEnd && byte <= ' '; }

  int next_raw_byte() {
    const auto byte = source_.read_uint(position_++, 1, ByteOrder::kBig);
    return byte ? static_cast<int>(*byte) : kEnd;
  }

  // A comment counts as the line break that ends it.
  int next_byte() {
    int byte = next_raw_byte();
    if (byte != '#') return byte;
    while (byte != kEnd && byte != '\n' && byte != '\r') byte = next_raw_byte();
    return byte;
  }

  ByteSource& source_;
  uint64_t position_ = 2;
};

// Leaves one byte of 0 to 255 for each sample at the front of the row.
void rescale_samples(Bytes& stored, int sample_size, int max_value) {
  for (size_t i = 0; i < stored.size() / sample_size; ++i) {
    const int sample = sample_size == 1 ? stored[i] : stored[2 * i] << 8 | stored[2 * i + 1];
    // Works in place because the write at i never gets ahead of the reads. With a maximum of 1023,
    // a sample of 512 becomes 512 * 255 / 1023 = 127; one above the maximum would pass 255 and is
    // clamped.
    stored[i] = clamp_to_byte(sample * 255 / max_value);
  }
}

void unpack_row(const uint8_t* stored, MutableImageView image, int y) {
  uint8_t* row = image.row(y);
  const int width = image.width();
  const int channels = image.channels();
  if (image.is_bitonal()) {
    // P4 stores black as 1, the reverse of the image's bits.
    copy_inverted(stored, image.row_bytes(), row);
  } else if (image.is_gray()) {
    std::copy_n(stored, width, row);
  } else {
    // Red comes first in the file and last in the image. The row advances by its own channel
    // count, so a fourth byte is stepped over.
    for (int x = 0; x < width; ++x, stored += 3, row += channels) {
      std::reverse_copy(stored, stored + 3, row);
    }
  }
}

}  // namespace

Status pnm_read(ByteSource& source, int color_channels, Image& image) {
  const auto kind = static_cast<char>(source.read_uint(1, 1, ByteOrder::kBig).value_or(0));
  if (kind != kBitmap && kind != kGraymap && kind != kPixmap) return Status::kUnknownFileType;

  HeaderReader header(source);
  ImageFormat format;
  format.width = header.next_number();
  format.height = header.next_number();
  const int max_value = kind == kBitmap ? 255 : header.next_number();
  // A zero may be real, missing, malformed or too large. Refusing it also keeps the divisions by
  // height and maximum below valid.
  if (format.width == 0 || format.height == 0 || max_value == 0 || max_value > kMaxSampleValue) {
    return kNoImage;
  }
  if (kind == kBitmap) format = format.as_bitonal();
  if (kind == kPixmap) format = format.as_color();

  const int sample_size = max_value < 256 ? 1 : 2;
  const uint64_t row_size = format.row_bytes() * sample_size;
  // Dividing avoids a product that could overflow, and a short file is refused before its image is
  // allocated. Each number ended in a separator that was read, so position() is not past the end.
  if (row_size > (source.size() - header.position()) / format.height) {
    return Status::kBadFileInternals;
  }
  EQPX_TRY(image_create(image, kind == kPixmap ? format.as_color(color_channels) : format, 0));
  Bytes stored(row_size);
  for (int y = 0; y < format.height; ++y) {
    if (!source.read(header.position() + y * row_size, stored)) return Status::kBadFileInternals;
    if (max_value != 255) rescale_samples(stored, sample_size, max_value);
    unpack_row(stored.data(), image, y);
  }
  return Status::kOk;
}

Status pnm_write(ImageView image, ByteSink& sink) {
  if (!sink.open()) return Status::kFileOpen;
  const char kind = image.is_bitonal() ? kBitmap : image.is_gray() ? kGraymap : kPixmap;
  // P4 has no maximum value; the final line break is the one separator before the pixels.
  sink.write(bytes_of(format_text("P%c\n%d\n%d\n%s", kind, image.width(), image.height(),
                                  kind == kBitmap ? "" : "255\n")));
  Bytes stored(packed_row_bytes(image));
  for (int y = 0; y < image.height(); ++y) {
    pack_portable_row(image, y, stored.data());
    sink.write(stored);
  }
  return sink.close();
}

}  // namespace eqpx
