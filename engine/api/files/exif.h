// Converts between EXIF directories and the metadata text. Offsets count from the TIFF header.
#pragma once

#include <optional>
#include <string_view>

#include "engine/api/files/byte_io.h"
#include "engine/api/files/exif_items.h"
#include "engine/api/files/metadata_text.h"

namespace eqpx {

// These three items make no lines.
struct ExifResolution {
  std::optional<double> x;
  std::optional<double> y;
  std::optional<int> unit;  // 2 inch, 3 centimetre.
};

// Adds the lines of a directory and of its sub-directories. It cannot fail: whatever is unknown,
// damaged or too long is left out.
ExifResolution exif_ifds_to_text(ByteSource& tiff, ByteOrder order, uint32_t offset,
                                 MetadataText& text);

// The same for the payload of a JPEG's APP1 marker, which is ignored unless it holds EXIF.
ExifResolution jpeg_app1_to_text(ByteSpan payload, MetadataText& text);

struct ExifEntry {
  uint16_t tag;
  ExifType type;
  Vector<uint32_t> numbers;  // For a text, its bytes and terminating zero.
};
using ExifDirectory = Vector<ExifEntry>;

struct ExifDirectories {
  ExifDirectory main;
  ExifDirectory exif;
  ExifDirectory gps;
};

// kFileMetadata for a label whose line has no end, or a value with the wrong number of elements.
Status exif_ifds_from_text(std::string_view text, ExifDirectories& directories);

// A directory as it stands at `offset`: the count, the entries, `spare_entries` zeroed slots, then
// the long values. No link to a next directory follows the entries.
Bytes encode_directory(const ExifDirectory& directory, uint32_t offset, ByteOrder order,
                       int spare_entries = 0);

// The payload stays empty if the text has no item to write.
Status jpeg_app1_from_text(std::string_view text, Bytes& payload);

}  // namespace eqpx
