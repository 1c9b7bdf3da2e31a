/*
 * Checks the header of an image once, then answers look-ups straight from the kept buffer. The low
 * byte of a key's hash picks one of 256 tables and the remaining bits pick the bucket where
 * probing starts. Offsets read from the image are compared with the buffer size before they are
 * followed. The views returned point into the buffer, so they end with the next open.
 */
#include "vel/database/similarity/hashdb.h"

#include <utility>

namespace tavex::vel::database::hashdb {
namespace {

constexpr std::string_view kMagic = "\x43\x44\x42\x2B";
constexpr uint32_t kVersion = 1;

constexpr size_t kChunkSizeOffset = 4;
constexpr size_t kVersionOffset = 8;
constexpr size_t kByteOrderOffset = 12;
constexpr size_t kTableReferencesOffset = 16;
constexpr size_t kTableCount = 256;
constexpr size_t kPairSize = 2 * kWordSize;  // A table reference, or a bucket.
// 16 + 256 * 8 = 2064 bytes, the smallest image that open accepts.
constexpr size_t kHeaderSize = kTableReferencesOffset + kTableCount * kPairSize;

void check(bool condition, const char* failure) {
  if (!condition) throw hashdb_exception(failure);
}

}  // namespace

uint32_t murmurhash2(std::string_view key) {
  constexpr uint32_t kMultiplier = 0x5bd1e995;
  constexpr uint32_t kSeed = 0x87654321;

  uint32_t hash = kSeed ^ static_cast<uint32_t>(key.size());
  for (; key.size() >= kWordSize; key.remove_prefix(kWordSize)) {
    uint32_t block = read_word(key, 0) * kMultiplier;
    block ^= block >> 24;
    hash = (hash * kMultiplier) ^ (block * kMultiplier);
  }
  for (size_t i = 0; i < key.size(); ++i) {
    // A last byte of 0x80 becomes 0xFFFFFF80 and flips the upper bits too. Without the sign
    // extension, such keys would hash differently from the stored ones.
    hash ^= static_cast<uint32_t>(static_cast<int8_t>(key[i])) << (8 * i);
  }
  if (!key.empty()) hash *= kMultiplier;

  hash = (hash ^ (hash >> 13)) * kMultiplier;
  return hash ^ (hash >> 15);
}

size_t hashdb_base::open(std::string image) {
  // Cleared before the checks, so a failed open leaves the database closed and not with its former
  // image.
  buffer_.clear();
  check(image.size() >= kHeaderSize, "The memory image is smaller than a chunk header.");
  check(image.starts_with(kMagic), "Incorrect chunk header");
  check(read_word(image, kByteOrderOffset) == kByteOrderWord, "Inconsistent byte order");
  check(read_word(image, kVersionOffset) == kVersion, "Incompatible hash database versions");
  const size_t chunk_size = read_word(image, kChunkSizeOffset);
  check(chunk_size <= image.size(), "The memory image is smaller than a chunk size.");
  buffer_ = std::move(image);
  return chunk_size;
}

size_t hashdb_base::open(const void* image, size_t size) {
  // With size 0 the pointer is not touched and may be null; the empty image then fails the size
  // check.
  return open(size == 0 ? std::string() : std::string(static_cast<const char*>(image), size));
}

std::optional<std::string_view> hashdb_base::get(std::string_view key) const {
  if (!is_open()) return std::nullopt;
  const uint32_t hash = murmurhash2(key);
  const size_t reference = kTableReferencesOffset + hash % kTableCount * kPairSize;
  const size_t table = read_word(buffer_, reference);
  const size_t count = read_word(buffer_, reference + kWordSize);
  // The offset is tested first so that the subtraction cannot wrap, and dividing avoids an
  // overflowing product: 100 bytes after the table offset hold at most 12 buckets.
  if (table == 0 || table > buffer_.size() || count > (buffer_.size() - table) / kPairSize) {
    return std::nullopt;
  }

  for (size_t probe = 0; probe < count; ++probe) {
    // Hash 0x1234 leads to table 0x34; with 10 buckets, probing starts at 0x12 % 10 = 8 and goes
    // on to 9, 0, 1.
    const size_t bucket = table + (hash / kTableCount + probe) % count * kPairSize;
    const size_t record = read_word(buffer_, bucket + kWordSize);
    if (record == 0) break;
    // A key outside the image comes back as nullopt, which equals no key, so probing simply
    // continues.
    if (read_word(buffer_, bucket) == hash && sized_bytes(record) == key) {
      return sized_bytes(record + kWordSize + key.size());
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> hashdb_base::sized_bytes(size_t offset) const {
  // An open buffer holds at least a header, so this subtraction cannot wrap, whereas a sum with a
  // large offset could.
  if (offset > buffer_.size() - kWordSize) return std::nullopt;
  const size_t size = read_word(buffer_, offset);
  const std::string_view rest = std::string_view(buffer_).substr(offset + kWordSize);
  if (size > rest.size()) return std::nullopt;
  return rest.substr(0, size);
}

}  // namespace tavex::vel::database::hashdb
