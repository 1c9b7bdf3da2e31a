// libtiff handles on the host's memory.
#include <algorithm>
#include <memory>

#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/api/files/tiff_stream.h"

using namespace eqpx;

namespace {

// The stream is handed out even if `open` is refused.
tiff* open_stream(std::string_view contents, void** stream, TiffHandle (TiffStream::*open)()) {
  // Declared outside the guarded call, so that an exception in there leaves a null handle to
  // return.
  tiff* handle = nullptr;
  if (!stream) return handle;
  *stream = nullptr;
  guarded([&] {
    // The stream gets its own copy of the contents, so the host may free its buffer after the
    // call.
    auto owned = std::make_unique<TiffStream>(Bytes(contents.begin(), contents.end()));
    // Opening comes before the stream is released: if it throws, `owned` still frees the stream
    // and *stream stays null.
    handle = (*owned.*open)().release();
    *stream = owned.release();
    return Status::kOk;
  });
  return handle;
}

std::unique_ptr<TiffStream> take_back(void* stream) {
  // Ownership comes back from the host here, so a stream may be finished only once.
  return std::unique_ptr<TiffStream>(static_cast<TiffStream*>(stream));
}

}  // namespace

tiff* Tvx_Tiff_From_Buffer(const char* data, int length, void** stream) {
  // Null data or a length that is not positive gives an empty stream.
  const std::string_view contents = data && length > 0 ? std::string_view(data, length) : "";
  return open_stream(contents, stream, &TiffStream::open_for_reading);
}

// The returned pointer is a temporary, so the stream is deleted at the end of this statement.
void Tvx_Tiff_From_Buffer_Finish(void* stream) { take_back(stream); }

tiff* Tvx_Tiff_To_Buffer(void** stream) {
  return open_stream({}, stream, &TiffStream::open_for_writing);
}

// The stream holds nothing back, and the finish call always copies from its start.
void* Tvx_Tiff_To_Buffer_Flush(void* stream) { return stream; }

void Tvx_Tiff_To_Buffer_Finish(void* stream, unsigned char* buffer, int* length, int* total) {
  // Must live to the end of the function, since `bytes` looks into its memory.
  const std::unique_ptr<TiffStream> finished = take_back(stream);
  const ByteSpan bytes = finished ? ByteSpan(finished->bytes()) : ByteSpan();
  // The full size, even if less is copied: for 5000 bytes and a *length of 4096, *total is 5000
  // and *length stays 4096.
  if (total) *total = count_of(bytes);
  if (!length) return;
  *length = buffer ? std::max(std::min(*length, count_of(bytes)), 0) : 0;
  // With a null buffer *length is 0 by now, so nothing is copied.
  std::copy_n(bytes.begin(), *length, buffer);
}
