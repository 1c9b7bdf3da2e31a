// Reads a constant hash database: an immutable image that maps byte strings to byte strings.
//
// All numbers are 32-bit words in the reader's byte order, at any alignment:
//   header  magic, chunk size, version, byte-order word; then 256 times: table offset, bucket count
//   bucket  hash of the key, record offset (0: empty)
//   record  key size, key, value size, value
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavex::vel::database::hashdb {

// Reads the same on the writer's machine and ours only if both order their bytes alike.
inline constexpr uint32_t kByteOrderWord = 0x62445371;
inline constexpr size_t kWordSize = sizeof(uint32_t);

// The word at `offset`, which must lie inside `bytes`.
inline uint32_t read_word(std::string_view bytes, size_t offset) {
  uint32_t word;
  std::memcpy(&word, bytes.data() + offset, kWordSize);
  return word;
}

// MurmurHash2 as the stored files use it: the last one to three bytes are sign-extended.
uint32_t murmurhash2(std::string_view key);

class hashdb_exception : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class hashdb_base {
 public:
  // Takes over `image` and returns the chunk size of its header. Throws hashdb_exception.
  size_t open(std::string image);
  // The same with a copy of `size` bytes at `image`, which the caller may release at once.
  size_t open(const void* image, size_t size);

  bool is_open() const { return !buffer_.empty(); }

  // The value of `key`, inside the image. What a damaged image places outside itself is absent.
  std::optional<std::string_view> get(std::string_view key) const;

 private:
  // The bytes that follow the size word at `offset`.
  std::optional<std::string_view> sized_bytes(size_t offset) const;

  std::string buffer_;
};

}  // namespace tavex::vel::database::hashdb
