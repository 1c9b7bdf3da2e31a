// Opens libtiff handles on memory and on files. Each handle is silenced by itself, so the library's
// process-wide message handlers are never touched and calls on several threads do not meet.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/api/files/byte_io.h"

struct tiff;

namespace eqpx {

struct TiffCloser {
  void operator()(tiff* handle) const;
};
using TiffHandle = std::unique_ptr<tiff, TiffCloser>;

// `mode` is "w" or "a". Null on failure.
TiffHandle open_tiff_file(const char* path, const char* mode);

// Reads and writes an open file where its offset stands, from the start, and leaves it open: the
// caller keeps the descriptor, and what it holds, once the handle is closed. Null on failure.
TiffHandle open_tiff_descriptor(int descriptor, const char* mode);

// What a handle reads or writes. It must outlive the handle.
class TiffStream {
 public:
  // Reads, or writes, bytes of its own.
  explicit TiffStream(Bytes bytes = {}) : bytes_(std::move(bytes)) {}

  // Reads a borrowed source.
  explicit TiffStream(ByteSource& source) : source_(&source) {}

  TiffStream(const TiffStream&) = delete;

  // Null if libtiff refuses.
  TiffHandle open_for_reading();
  TiffHandle open_for_writing();

  Bytes& bytes() { return bytes_; }

 private:
  TiffHandle open(const char* mode, uint64_t allocation_limit);
  uint64_t size() const { return source_ ? source_->size() : bytes_.size(); }
  size_t read(std::span<uint8_t> out) noexcept;
  size_t write(ByteSpan data) noexcept;
  uint64_t seek(uint64_t offset, int origin) noexcept;

  ByteSource* source_ = nullptr;
  Bytes bytes_;
  uint64_t position_ = 0;
};

}  // namespace eqpx
