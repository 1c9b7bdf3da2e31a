// Walks the chain of directories in a TIFF file, which is how pages are counted and found.
#pragma once

#include <optional>

#include "engine/api/files/byte_io.h"

namespace eqpx {

struct TiffDirectories {
  ByteOrder order = ByteOrder::kLittle;
  Vector<uint32_t> offsets;  // Each directory once, in the order of the chain.
  int page_count = 0;        // The directories before the first that describes no image.
  bool cyclic = false;
};

// None without a TIFF header. The walk ends at a directory that cannot be read.
std::optional<TiffDirectories> find_tiff_directories(ByteSource& tiff);

// Where the four value bytes of a directory's entry stand.
std::optional<uint64_t> find_tiff_entry_value(ByteSource& tiff, ByteOrder order, uint32_t directory,
                                              uint16_t tag);

}  // namespace eqpx
