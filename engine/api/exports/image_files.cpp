// Reading and writing the host's image files.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/api/files/image_file.h"
#include "engine/api/files/metadata_text.h"
#include "engine/api/host_image.h"
#include "engine/core/text.h"

using namespace eqpx;

namespace {

// Serves the host's calls that write, append, read and count images in files or buffers. Each
// passes through file_call, which needs a started engine and holds the file-access claim while the
// body runs. write_call and read_call add the shared argument checks and build the options, and
// the public functions supply only a lambda that calls the codec layer. Results of writes to a
// path also go through with_reason, which sets errno after the claim has been given up.
template <class Body>
int file_call(Body body) {
  return guarded_when_started([&] {
    // The claim lives until the body has returned. A second file call made meanwhile does not
    // wait; it gets kFileBusy from claim.status().
    const BusyClaim claim(Activity::kFileAccess);
    EQPX_TRY(claim.status());
    return body();
  });
}

// `write` takes the options and the checked image.
template <class Write>
int write_call(const void* target, int type, int quality, const char* metadata,
               const eqpx_image_type& image, Write write) {
  return file_call([&] {
    if (type < EQPX_FILE_BMP || type > EQPX_FILE_PNG) return Status::kUnknownFileType;
    EQPX_TRY(required(target));
    EQPX_TRY(check_host_image(image));
    // The type is converted to FileType only after the range check above, and null metadata is
    // passed on as an empty text.
    return write(WriteOptions{FileType{type}, quality, metadata ? metadata : ""}, ImageView(image));
  });
}

// `read` takes the options and what to fill.
template <class Read>
int read_call(const void* origin, eqpx_image_type* image, char* metadata, int capacity,
              int page_index, int* page_count, Read read) {
  // A null buffer or a negative capacity becomes an empty span, so the copies below have no room
  // to write in.
  const std::span<char> text(metadata, metadata ? std::max(capacity, 0) : 0);
  // This happens before the claim, so that even a call refused as busy leaves no stale metadata
  // behind. If the engine is not started, the buffer is not touched.
  if (engine_is_started()) copy_text(text, "");
  return file_call([&] {
    EQPX_TRY(required(origin, image));
    // On input, channels is the host's request: 3 asks for three colour channels and any other
    // value for four. It is saved because the reset clears it, and put back so that a failed read
    // leaves an empty record which still carries the request.
    const int channels = image->channels;
    *image = {};
    image->channels = channels;
    LoadedImage loaded;
    const Status status =
        read(ReadOptions{page_index, channels == 3 ? 3 : 4, count_of(text)}, loaded);
    // The count is stored before the status is tested, so a read that fails after the pages were
    // counted still tells the host how many there are.
    if (page_count && loaded.page_count > 0) *page_count = loaded.page_count;
    EQPX_TRY(status);
    copy_text(text, loaded.metadata);
    *image = loaded.image.release();
    return Status::kOk;
  });
}

// What eqpx.h promises in errno after a failed write to a file: the system's reason, set once
// everything is cleaned up. A failure without one is an image that the format cannot hold.
int with_reason(int result, int reason) {
  // Other results, such as a busy engine or a refused image, leave errno alone.
  if (result == code_of(Status::kFileOpen) || result == code_of(Status::kImageWrite)) {
    errno = reason != 0 ? reason : EFBIG;
  }
  return result;
}

}  // namespace

int EQPX_WriteImageToFile(const char* path, int type, int quality, const char* metadata,
                          eqpx_image_type image) {
  // Declared outside the guarded call so that the value outlives the lambda. It stays 0 if a check
  // fails before the writer is reached.
  int reason = 0;
  const int result =
      write_call(path, type, quality, metadata, image, [&](const auto& options, ImageView view) {
        return write_image_file(path, options, view, reason);
      });
  return with_reason(result, reason);
}

int EQPX_AppendImageToFile(const char* path, int type, int quality, const char* metadata,
                           eqpx_image_type image) {
  int reason = 0;
  const int result =
      write_call(path, type, quality, metadata, image, [&](const auto& options, ImageView view) {
        return append_image_file(path, options, view, reason);
      });
  return with_reason(result, reason);
}

int EQPX_WriteImageToBuffer(unsigned char* buffer, int* size, int type, int quality,
                            const char* metadata, eqpx_image_type image) {
  return write_call(size, type, quality, metadata, image, [&](const auto& options, ImageView view) {
    // write_call has checked `size`, not `buffer`, so a null buffer is legal here and counts as
    // capacity 0 whatever *size says.
    const size_t capacity = buffer ? std::max(*size, 0) : 0;
    // Goes in as the capacity and comes back as the length that write_image_buffer reports. It is
    // stored in *size even when the write fails, cut to INT_MAX to fit the host's int.
    uint64_t length = capacity;
    const Status status = write_image_buffer({buffer, capacity}, options, view, length);
    *size = static_cast<int>(std::min<uint64_t>(length, INT_MAX));
    return status;
  });
}

int EQPX_ReadImageFromFile(const char* path, eqpx_image_type* image, char* metadata,
                           int metadata_capacity, int page_index, int* page_count) {
  return read_call(path, image, metadata, metadata_capacity, page_index, page_count,
                   [&](const ReadOptions& options, LoadedImage& loaded) {
                     return read_image_file(path, options, loaded);
                   });
}

int EQPX_ReadImageFromBuffer(const char* data, int length, eqpx_image_type* image, char* metadata,
                             int metadata_capacity, int page_index, int* page_count) {
  return read_call(data, image, metadata, metadata_capacity, page_index, page_count,
                   [&](const ReadOptions& options, LoadedImage& loaded) {
                     // A negative length would turn into a huge size_t, so it is raised to 0.
                     const std::string_view bytes(data, std::max(length, 0));
                     return read_image_buffer(bytes_of(bytes), options, loaded);
                   });
}

int EQPX_GetNumImages(const char* path, int* count) {
  return file_call([&] {
    EQPX_TRY(required(path, count));
    return count_image_pages(path, *count);
  });
}

int EQPX_LoadRelevantMetadata(const char* metadata, char* operations) {
  return guarded_when_started([&] {
    // Null arguments are answered with kMetadataFormat here instead of going through `required`.
    if (!metadata || !operations) return Status::kMetadataFormat;
    std::strcat(operations, camera_tokens(metadata).c_str());
    return Status::kOk;
  });
}
