// Reads and writes images as BMP, JPEG, TIFF, PNM and PNG, in files and in memory. These routines
// take no lock and share no state.
#pragma once

#include <optional>
#include <string_view>

#include "engine/api/eqpx.h"
#include "engine/api/files/byte_io.h"
#include "engine/core/image.h"

namespace eqpx {

enum class FileType {
  kBmp = EQPX_FILE_BMP,
  kJpeg = EQPX_FILE_JPEG,
  kTiff = EQPX_FILE_TIFF,
  kPnm = EQPX_FILE_PNM,
  kPng = EQPX_FILE_PNG,
};

// By the file's first bytes.
std::optional<FileType> image_file_type(ByteSource& source);

// By the extension of the name under which an image of `bits` is to be saved. A 1-bit image whose
// extension is unknown, or JPEG's, becomes a TIFF, and ".tif" is appended to `name`.
std::optional<FileType> file_type_from_name(String& name, int bits);

struct ReadOptions {
  int page_index = 0;
  int color_channels = 3;     // 3 or 4.
  int metadata_capacity = 0;  // Bytes, with a terminating zero.
};

struct LoadedImage {
  Image image;         // Upright, at 25 dpi or more. Empty after a failure.
  String metadata;     // Without the orientation, which has been applied.
  int page_count = 0;  // Known once the format is, even if the page then fails.
};

// kFileRead if the file cannot be opened, kUnknownFileType for another format, kBadLineWidth for a
// missing page or a refused header. Damaged pixel data gives kFileRead (BMP, JPEG, TIFF),
// kBadFileInternals (PNM) or kFileOpen (PNG).
Status read_image_file(const char* path, const ReadOptions& options, LoadedImage& loaded);
Status read_image_buffer(ByteSpan bytes, const ReadOptions& options, LoadedImage& loaded);

Status count_image_pages(const char* path, int& count);

struct WriteOptions {
  FileType type;  // Any other value is kUnknownFileType.
  int quality = 80;
  std::string_view metadata{};
};

// After kFileOpen or kImageWrite, `reason` is the errno value of the system call that failed, or 0
// when none did (the format cannot hold the image).
Status write_image_file(const char* path, const WriteOptions& options, ImageView image,
                        int& reason);

// Only TIFF has further pages. `reason` as for a write; EINVAL for a file that is no TIFF that a
// page can be added to, or no regular file.
Status append_image_file(const char* path, const WriteOptions& options, ImageView image,
                         int& reason);

// `size` becomes the encoded length, also with kImageWrite for a buffer that is too small.
Status write_image_buffer(std::span<uint8_t> buffer, const WriteOptions& options, ImageView image,
                          uint64_t& size);

}  // namespace eqpx
