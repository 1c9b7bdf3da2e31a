// The EXIF items that the engine knows, and the label under which each appears in a metadata text.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace eqpx {

enum class ExifType : uint16_t {
  kByte = 1,
  kAscii = 2,
  kShort = 3,
  kLong = 4,
  kRational = 5,
  kUndefined = 7,
  kSignedRational = 10,
};

// A rational is two numbers; every other element is one.
constexpr int numbers_per_element(ExifType type) {
  return type == ExifType::kRational || type == ExifType::kSignedRational ? 2 : 1;
}
constexpr int number_size(ExifType type) {
  if (type == ExifType::kLong || numbers_per_element(type) == 2) return 4;
  return type == ExifType::kShort ? 2 : 1;
}
constexpr int element_size(ExifType type) { return numbers_per_element(type) * number_size(type); }

// A directory is a 2-byte count and entries of tag (2), type (2), count (4) and value or offset.
inline constexpr int kEntryCountSize = 2;
inline constexpr int kEntrySize = 12;
inline constexpr int kEntryValueOffset = 8;
inline constexpr int kInlineValueSize = 4;

inline constexpr uint16_t kExifPointerTag = 34665;
inline constexpr uint16_t kGpsPointerTag = 34853;

// The number of elements that a value may have. That of a text includes its terminating zero.
struct CountRange {
  uint32_t min;
  uint32_t max;

  constexpr bool contains(uint64_t count) const { return min <= count && count <= max; }
};

struct ExifItem {
  uint16_t tag;
  ExifType type;
  CountRange count;
  std::string_view label;
  bool read_only = false;
};

enum class ExifDirectoryKind { kMain, kExif, kGps };

// In ascending order of tag.
std::span<const ExifItem> exif_items(ExifDirectoryKind kind);

// The item with this tag in any directory, or null.
const ExifItem* find_exif_item(uint16_t tag);

}  // namespace eqpx
