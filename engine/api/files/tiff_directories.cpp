/*
 * Follows a classic TIFF's linked directories from the header and looks up single entries in them.
 * The walk records each offset, counts the leading directories that look like images, and stops at
 * a zero link, an unreadable directory or a repeated offset. Both the walk and the lookup use the
 * byte order taken from the header.
 */
#include "engine/api/files/tiff_directories.h"

#include <tiff.h>

#include <array>
#include <set>

#include "engine/api/files/exif_items.h"

namespace eqpx {
namespace {

// An index equal to the entry count gives the link to the next directory: 3 entries of 12 bytes at
// offset 8 put it at 8 + 2 + 36 = 46.
uint64_t entry_offset(uint32_t directory, uint32_t index) {
  return uint64_t{directory} + kEntryCountSize + uint64_t{index} * kEntrySize;
}

// An image's width is among its first three entries, and the height follows at once or after the
// bits per sample.
bool describes_image(ByteSource& tiff, ByteOrder order, uint32_t directory) {
  std::array<uint32_t, 5> tags{};
  if (!tiff.holds(directory, kEntryCountSize + tags.size() * kEntrySize)) return false;
  for (size_t i = 0; i < tags.size(); ++i) {
    tags[i] = tiff.read_uint(entry_offset(directory, i), 2, order).value_or(0);
  }
  for (size_t i = 0; i < 3; ++i) {
    const size_t height = tags[i + 1] == TIFFTAG_BITSPERSAMPLE ? i + 2 : i + 1;
    if (tags[i] == TIFFTAG_IMAGEWIDTH && tags[height] == TIFFTAG_IMAGELENGTH) return true;
  }
  return false;
}

}  // namespace

std::optional<TiffDirectories> find_tiff_directories(ByteSource& tiff) {
  // Both marks are two equal bytes, so they read the same in either order.
  const uint32_t mark = tiff.read_uint(0, 2, ByteOrder::kBig).value_or(0);
  if (mark != TIFF_BIGENDIAN && mark != TIFF_LITTLEENDIAN) return std::nullopt;
  const ByteOrder order = mark == TIFF_BIGENDIAN ? ByteOrder::kBig : ByteOrder::kLittle;
  if (tiff.read_uint(2, 2, order) != uint32_t{TIFF_VERSION_CLASSIC}) return std::nullopt;

  TiffDirectories found;
  found.order = order;
  std::set<uint32_t, std::less<>, Allocator<uint32_t>> visited;
  uint32_t offset = tiff.read_uint(4, 4, order).value_or(0);
  while (offset != 0) {
    // A chain 8, 100, 8 ends here with offsets 8 and 100 and cyclic set.
    found.cyclic = !visited.insert(offset).second;
    const std::optional<uint32_t> entries = tiff.read_uint(offset, kEntryCountSize, order);
    if (found.cyclic || !entries) break;
    // Holds only while every earlier directory was an image, so a page's index is also its index
    // in offsets.
    if (found.page_count == count_of(found.offsets) && describes_image(tiff, order, offset)) {
      ++found.page_count;
    }
    found.offsets.push_back(offset);
    offset = tiff.read_uint(entry_offset(offset, *entries), 4, order).value_or(0);
  }
  return found;
}

std::optional<uint64_t> find_tiff_entry_value(ByteSource& tiff, ByteOrder order, uint32_t directory,
                                              uint16_t tag) {
  const uint32_t entries = tiff.read_uint(directory, kEntryCountSize, order).value_or(0);
  for (uint32_t i = 0; i < entries; ++i) {
    const uint64_t entry = entry_offset(directory, i);
    if (tiff.read_uint(entry, 2, order) == tag) return entry + kEntryValueOffset;
  }
  return std::nullopt;
}

}  // namespace eqpx
