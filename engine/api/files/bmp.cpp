// Uncompressed, bottom-up Windows bitmaps of 1, 4, 8 and 24 bits.

#include <algorithm>
#include <array>
#include <climits>

#include "engine/api/files/codec.h"

namespace eqpx {
namespace {

// Converts between bitmap files and images in memory. Reading checks the headers, loads the
// palette if the depth needs one, lets the palette decide between bitonal, gray and colour, and
// then decodes one stored row at a time into its mirrored place. Writing puts out the headers with
// a gray ramp as palette and then the rows from the bottom up. Both directions take the stored row
// length from padded_row_size, so that they agree on the padding.
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kHeaderSize = kFileHeaderSize + kInfoHeaderSize;
constexpr double kInchesPerMetre = 39.37;

using PaletteEntry = std::array<uint8_t, 4>;  // Blue, green, red, reserved.
using Palette = std::array<PaletteEntry, 256>;

// Rows are padded to a multiple of four bytes: 10 pixels of 24 bits are 240 bits, and (240 + 31) /
// 32 * 4 gives 32 bytes for 30 of data. The width is 64 bits wide so that the product does not
// overflow.
constexpr uint64_t padded_row_size(uint64_t width, int bits) {
  return (width * bits + 31) / 32 * 4;
}

// Spreads the indexes evenly from 0 to 255: at 4 bits index 1 gives 255 / 15 = 17 and index 15
// gives 255; at 1 bit the two levels are 0 and 255.
constexpr PaletteEntry gray_ramp_entry(int index, int bits) {
  const auto level = static_cast<uint8_t>(index * 255 / ((1 << bits) - 1));
  return {level, level, level, 0};
}

struct Header {
  uint32_t data_offset;
  uint64_t palette_offset;
  uint32_t colors_used;
  int bits;
  uint64_t row_size;
  ImageFormat format;  // The depth is settled later, by the palette.
};

std::optional<Header> read_header(ByteSource& source) {
  std::array<uint8_t, kHeaderSize> bytes{};
  if (!source.read(0, bytes)) return std::nullopt;
  const auto field = [&](int offset, int size = 4) {
    return load_uint(ByteSpan(bytes).subspan(offset, size), ByteOrder::kLittle);
  };
  const auto dpi = [&](int offset) {
    // The file stores pixels per metre: 2835 / 39.37 is about 72.01 and becomes 72 dpi.
    return round_half_up(static_cast<int32_t>(field(offset)) / kInchesPerMetre);
  };
  const uint32_t info_size = field(14);
  const auto width = static_cast<int32_t>(field(18));
  const auto height = static_cast<int32_t>(field(22));
  const auto bits = static_cast<int>(field(28, 2));
  const uint32_t compression = field(30);
  const uint32_t image_size = field(34);

  // Heights stored as negative, which mark top-down rows, are refused too; bmp_read relies on
  // bottom-up order. A longer info header is accepted, and only its first 40 bytes are read.
  if (info_size < kInfoHeaderSize || width <= 0 || height <= 0 || compression != 0) {
    return std::nullopt;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return std::nullopt;
  const uint64_t row_size = padded_row_size(width, bits);
  // Zero is allowed for uncompressed data. Any other size must match exactly: 10 by 10 pixels at
  // 24 bits must say 320.
  if (image_size != 0 && image_size != row_size * height) return std::nullopt;
  return Header{.data_offset = field(10),
                .palette_offset = uint64_t{kFileHeaderSize} + info_size,
                .colors_used = field(46),
                .bits = bits,
                .row_size = row_size,
                .format = {.width = width, .height = height, .x_dpi = dpi(38), .y_dpi = dpi(42)}};
}

// Entries that the file lacks are black; a file without any is gray.
bool read_palette(ByteSource& source, const Header& header, Palette& palette) {
  const uint64_t possible = 1u << header.bits;
  // The bytes between the palette and the pixels. The minimum keeps the subtraction from wrapping
  // when the data offset lies before the palette. Offsets of 118 and 54 leave 64 bytes, room for
  // 16 entries.
  const uint64_t room =
      header.data_offset - std::min<uint64_t>(header.data_offset, header.palette_offset);
  const uint64_t count = std::min(
      {header.colors_used ? header.colors_used : possible, possible, room / sizeof(PaletteEntry)});
  // Entries from `count` up keep the zeros that the caller put in the palette, which makes them
  // black. The gray ramp is used only when there are no entries at all.
  for (size_t i = 0; i < possible; ++i) {
    if (count == 0) palette[i] = gray_ramp_entry(i, header.bits);
    if (i < count && !source.read(header.palette_offset + i * sizeof(PaletteEntry), palette[i])) {
      return false;
    }
  }
  return true;
}

ImageFormat format_for(const Header& header, const Palette& palette, int color_channels) {
  // All 256 entries can be tested whatever the depth, because unused ones are zero and so count as
  // gray.
  const bool gray = std::ranges::all_of(
      palette, [](const PaletteEntry& e) { return e[0] == e[1] && e[1] == e[2]; });
  if (header.bits == 24 || !gray) return header.format.as_color(color_channels);
  // Two bytes differ by 255 only if one is 0 and the other 255, in either order. A 1-bit file with
  // levels 10 and 200 becomes a gray image instead.
  const bool black_and_white = header.bits == 1 && std::abs(palette[0][0] - palette[1][0]) == 255;
  return black_and_white ? header.format.as_bitonal() : header.format.as_gray();
}

// Copies the first three bytes of each pixel.
void copy_colors(const uint8_t* from, int from_step, uint8_t* to, int to_step, int width) {
  // One side of each call in here has a step of 3, so equal steps mean that both rows are packed
  // and can be copied in one go.
  if (from_step == to_step) {
    std::copy_n(from, size_t{3} * width, to);
    return;
  }
  for (int x = 0; x < width; ++x, from += from_step, to += to_step) std::copy_n(from, 3, to);
}

void decode_row(const uint8_t* stored, int bits, const Palette& palette, MutableImageView image,
                int y) {
  uint8_t* row = image.row(y);
  const int width = image.width();
  const int channels = image.channels();
  if (bits == 24) {
    // A set bit already means the same in the file as in memory when the first entry is black;
    // otherwise the palette is reversed and the bits are inverted.
    copy_colors(stored, 3, row, channels, width);
  } else if (image.is_bitonal() && palette[0][0] == kBlack) {
    std::copy_n(stored, image.row_bytes(), row);
  } else if (image.is_bitonal()) {
    copy_inverted(stored, image.row_bytes(), row);
  } else {
    const int mask = (1 << bits) - 1;
    for (int x = 0; x < width; ++x, row += channels) {
      const uint64_t bit = static_cast<uint64_t>(x) * bits;
      // Pixels are packed from the high bits down. At 4 bits, pixel 3 starts at bit 12: byte 1,
      // shifted by 8 - 4 - 4 = 0, then masked to the low four bits.
      const PaletteEntry& entry = palette[stored[bit / 8] >> (8 - bits - bit % 8) & mask];
      row[0] = entry[0];
      // One channel is enough for a gray image, since format_for made it gray only because the
      // three bytes of each entry are equal.
      if (channels > 1) row[1] = entry[1], row[2] = entry[2];
    }
  }
}

Bytes header_and_palette(ImageView image, uint32_t image_size, bool for_file) {
  // A colour image has no palette, so its pixels start at byte 54. A bitonal one adds two entries
  // and starts at 62, an 8-bit gray one adds 256 and starts at 1078.
  const int colors = image.is_color() ? 0 : 1 << image.bits();
  const uint32_t data_offset = kHeaderSize + colors * sizeof(PaletteEntry);
  Bytes bytes = {'B', 'M'};
  const auto put = [&](uint32_t value, int size = 4) {
    append_uint(bytes, value, size, ByteOrder::kLittle);
  };
  put(data_offset + image_size);
  put(0);  // Reserved.
  put(data_offset);
  put(kInfoHeaderSize);
  put(image.width());
  put(image.height());
  put(1, 2);  // Planes.
  put(image.bits(), 2);
  put(0);  // Compression.
  put(image_size);
  put(round_half_up(image.x_dpi() * kInchesPerMetre));
  put(round_half_up(image.y_dpi() * kInchesPerMetre));
  put(0);       // Colours used: all.
  put(colors);  // Important colours.
  for (int i = 0; i < colors; ++i) {
    for (uint8_t byte : gray_ramp_entry(i, image.bits())) put(byte, 1);
  }
  // Files, unlike buffers, have always had white's reserved byte set.
  if (image.is_bitonal() && for_file) bytes.back() = 255;
  return bytes;
}

}  // namespace

Status bmp_read(ByteSource& source, int color_channels, Image& image) {
  const std::optional<Header> header = read_header(source);
  Palette palette{};
  // Headers or a palette that cannot be used give kNoImage; missing pixel data, found later, gives
  // kFileRead.
  if (!header || (header->bits != 24 && !read_palette(source, *header, palette))) return kNoImage;
  const int height = header->format.height;
  // Checked before the image is created, so a file that is cut short costs no allocation for its
  // claimed size.
  if (!source.holds(header->data_offset, header->row_size * height)) return Status::kFileRead;

  EQPX_TRY(image_create(image, format_for(*header, palette, color_channels), 0));
  Bytes stored(header->row_size);
  for (int k = 0; k < height; ++k) {
    if (!source.read(header->data_offset + k * header->row_size, stored)) return Status::kFileRead;
    // The first stored row is the bottom one: at a height of 100, row 0 of the file goes to row 99
    // of the image.
    decode_row(stored.data(), header->bits, palette, image, height - 1 - k);
  }
  return Status::kOk;
}

Status bmp_write(ImageView image, ByteSink& sink) {
  Bytes stored(padded_row_size(image.width(), image.bits()));
  const uint64_t image_size = uint64_t{stored.size()} * image.height();
  // The header's size fields have 32 bits. Leaving room for the headers and the largest palette
  // keeps data_offset + image_size from wrapping, and the refusal comes before the sink is opened.
  if (image_size > UINT32_MAX - kHeaderSize - sizeof(Palette)) return Status::kImageWrite;
  if (!sink.open()) return Status::kFileOpen;

  sink.write(header_and_palette(image, image_size, sink.path() != nullptr));
  for (int y = image.height() - 1; y >= 0; --y) {
    if (image.is_color()) {
      // Drops a fourth channel if the image has one, as the file holds three bytes for each pixel.
      copy_colors(image.row(y), image.channels(), stored.data(), 3, image.width());
    } else {
      std::copy_n(image.row(y), image.row_bytes(), stored.data());
    }
    sink.write(stored);
  }
  return sink.close();
}

}  // namespace eqpx
