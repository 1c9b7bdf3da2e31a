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

// What a handle reads or writes. It must outlive the handle.
class TiffStream {
 public:
  // Reads, or writes, bytes of its own.
  explicit TiffStream(Bytes bytes = {}) : bytes_(std::move(bytes)) {}

  // Reads a borrowed source.
  explicit TiffStream(ByteSource& source) : source_(&source) {}

  // Adds pages to a borrowed file, which keeps what is written once the handle is closed.
  explicit TiffStream(FileAppend& file) : file_(&file) {}

  TiffStream(const TiffStream&) = delete;

  // Null if libtiff refuses.
  TiffHandle open_for_reading();
  TiffHandle open_for_writing();
  TiffHandle open_for_appending();

  Bytes& bytes() { return bytes_; }
  // Whether a write found no memory for its bytes, which libtiff reports only as a short write.
  bool ran_out_of_memory() const { return out_of_memory_; }

 private:
  TiffHandle open(const char* mode, uint64_t allocation_limit);
  uint64_t size() const;
  size_t read(std::span<uint8_t> out) noexcept;
  size_t write(ByteSpan data) noexcept;
  uint64_t seek(uint64_t offset, int origin) noexcept;

  ByteSource* source_ = nullptr;
  FileAppend* file_ = nullptr;
  Bytes bytes_;
  uint64_t position_ = 0;
  bool out_of_memory_ = false;
};

}  // namespace eqpx
