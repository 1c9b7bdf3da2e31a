/*
 * Connects libtiff to a borrowed source, a file being appended to or a buffer the stream owns.
 * Each way of opening goes through open(), which hands libtiff the stream itself and callbacks
 * that cast it back. Reads, writes and seeks share one position, as they would on a file. Failures
 * reach libtiff as short counts, not exceptions.
 */
#include "engine/api/files/tiff_stream.h"

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <new>

#include "engine/api/files/codec.h"

namespace eqpx {
namespace {

constexpr uint64_t kNoAllocationLimit = 0;

using OpenOptions = std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)>;

OpenOptions silent_options(uint64_t allocation_limit) {
  OpenOptions options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
  if (!options) throw std::bad_alloc();
  // A nonzero result tells libtiff not to go on to its process-wide handler.
  const TIFFErrorHandlerExtR swallow = [](TIFF*, void*, const char*, const char*, va_list) {
    return 1;
  };
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), swallow, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), swallow, nullptr);
  // The limit is unsigned but libtiff takes a signed size, so it is capped at the largest one.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                      std::min<uint64_t>(allocation_limit, TIFF_TMSIZE_T_MAX));
  return options;
}

TiffStream& stream_of(thandle_t handle) { return *static_cast<TiffStream*>(handle); }

std::span<uint8_t> span_of(void* data, tmsize_t size) {
  return {static_cast<uint8_t*>(data), static_cast<size_t>(size)};
}

}  // namespace

// Closing a handle opened for writing can flush pending data, so the callbacks may still run here.
void TiffCloser::operator()(tiff* handle) const { TIFFClose(handle); }

TiffHandle open_tiff_file(const char* path, const char* mode) {
  // libtiff copies the options while opening, so they can be freed when the statement ends.
  return TiffHandle(TIFFOpenExt(path, mode, silent_options(kNoAllocationLimit).get()));
}

// The "m" turns off memory mapping, for which open() supplies no callbacks.
TiffHandle TiffStream::open_for_reading() { return open("rm", decoded_size_limit(size())); }

TiffHandle TiffStream::open_for_writing() { return open("wm", kNoAllocationLimit); }

TiffHandle TiffStream::open_for_appending() { return open("a", kNoAllocationLimit); }

TiffHandle TiffStream::open(const char* mode, uint64_t allocation_limit) {
  return TiffHandle(TIFFClientOpenExt(
      "dummyName", mode, this,
      [](thandle_t self, void* data, tmsize_t size) -> tmsize_t {
        return stream_of(self).read(span_of(data, size));
      },
      [](thandle_t self, void* data, tmsize_t size) -> tmsize_t {
        return stream_of(self).write(span_of(data, size));
      },
      [](thandle_t self, toff_t offset, int origin) {
        return stream_of(self).seek(offset, origin);
      },
      [](thandle_t) { return 0; }, [](thandle_t self) { return stream_of(self).size(); }, nullptr,
      nullptr, silent_options(allocation_limit).get()));
}

uint64_t TiffStream::size() const {
  return source_ ? source_->size() : file_ ? file_->size() : bytes_.size();
}

size_t TiffStream::read(std::span<uint8_t> out) noexcept {
  const size_t count = source_ ? source_->read_some(position_, out)
                       : file_ ? file_->read_some(position_, out)
                               : ByteSource(bytes_).read_some(position_, out);
  position_ += count;
  return count;
}

size_t TiffStream::write(ByteSpan data) noexcept {
  try {
    if (file_) {
      if (!file_->write(position_, data)) return 0;
    } else {
      // Overwriting earlier bytes must not shorten the buffer: with 100 bytes, 4 written at 8
      // leave 100, while 4 written at 98 make it 102.
      bytes_.resize(std::max<uint64_t>(bytes_.size(), position_ + data.size()));
      std::ranges::copy(data, bytes_.begin() + position_);
    }
  } catch (const std::bad_alloc&) {
    // An exception must not pass through libtiff, which reports the short write.
    out_of_memory_ = true;
    if (file_) static_cast<void>(file_->refuse(ENOMEM));
    return 0;
  } catch (const std::exception&) {
    return 0;
  }
  // Reached only on success, so a failed write leaves the position where it was.
  position_ += data.size();
  return data.size();
}

uint64_t TiffStream::seek(uint64_t offset, int origin) noexcept {
  // A backward seek arrives as a huge unsigned offset, and the addition wraps to the right place:
  // -4 from position 10 gives 6.
  position_ = offset + (origin == SEEK_CUR ? position_ : origin == SEEK_END ? size() : 0);
  return position_;
}

}  // namespace eqpx
