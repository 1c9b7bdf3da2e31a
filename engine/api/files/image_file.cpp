/*
 * Picks the codec for an image and does the work that the formats share. A read, from a path or
 * from memory, takes the format from the first bytes, counts the pages, lets the codec fill a
 * local image and metadata text, then raises the resolution and turns the image before handing
 * both over. A write takes the format from the options and sends the codec's bytes to a sink on a
 * path or in the caller's buffer. Appending goes straight to the TIFF codec.
 */
#include "engine/api/files/image_file.h"

#include <algorithm>
#include <array>

#include "engine/api/files/codec.h"
#include "engine/api/files/tiff_directories.h"
#include "engine/core/text.h"
#include "engine/imaging/rotate/quarter_turn.h"

namespace eqpx {
namespace {

using namespace std::string_view_literals;

constexpr int kMinDpi = 25;

struct TypeMark {
  std::string_view text;
  FileType type;
};

// The marks with zero bytes need the sv suffix: a view of a plain literal would stop at the zero,
// and the last TIFF mark would shrink to "MM".
constexpr TypeMark kSignatures[] = {
    {"BM", FileType::kBmp},
    {"\xFF\xD8\xFF", FileType::kJpeg},
    {"II*\0"sv, FileType::kTiff},
    {"MM\0*"sv, FileType::kTiff},
    {"\x89PNG\r\n\x1A\n", FileType::kPng},
};

constexpr TypeMark kExtensions[] = {
    {".BMP", FileType::kBmp},  {".JPG", FileType::kJpeg},  {".JPEG", FileType::kJpeg},
    {".TIF", FileType::kTiff}, {".TIFF", FileType::kTiff}, {".PNM", FileType::kPnm},
    {".PNG", FileType::kPng},
};

int page_count_of(ByteSource& source, FileType type) {
  if (type != FileType::kTiff) return 1;
  const std::optional<TiffDirectories> directories = find_tiff_directories(source);
  // A TIFF whose directories cannot be found counts 0 pages, which is no error here.
  return directories ? directories->page_count : 0;
}

Status decode(ByteSource& source, FileType type, const ReadOptions& options, Image& image,
              MetadataText& metadata) {
  const int channels = options.color_channels;
  if (type != FileType::kTiff && options.page_index != 0) return kNoImage;
  switch (type) {
    case FileType::kBmp:
      return bmp_read(source, channels, image);
    case FileType::kJpeg:
      return jpeg_read(source, channels, image, metadata);
    case FileType::kTiff:
      return tiff_read_image(source, options.page_index, channels, image, metadata);
    case FileType::kPnm:
      return pnm_read(source, channels, image);
    case FileType::kPng:
      return png_decode_image(source, channels, image);
  }
  return Status::kUnknownFileType;
}

// Counter-clockwise. The mirrored orientations are left as they are.
int quarter_turns_for(int exif_orientation) {
  // Orientation 6 asks for one clockwise quarter, which is three the other way. The 0 of a missing
  // orientation gives no turn.
  return exif_orientation == 8 ? 1 : exif_orientation == 3 ? 2 : exif_orientation == 6 ? 3 : 0;
}

Status read_image(ByteSource source, const ReadOptions& options, LoadedImage& loaded) {
  const std::optional<FileType> type = image_file_type(source);
  if (!type) return Status::kUnknownFileType;
  loaded.page_count = page_count_of(source, *type);

  Image image;
  MetadataText metadata(options.metadata_capacity);
  EQPX_TRY(decode(source, *type, options, image, metadata));
  image.set_dpi(std::max(image.x_dpi(), kMinDpi), std::max(image.y_dpi(), kMinDpi));
  // Taking the orientation also deletes its line, so this has to precede finished(); otherwise the
  // text would ask for a turn that the pixels already have.
  if (const int turns = quarter_turns_for(metadata.take_orientation())) {
    EQPX_TRY(rotate_image_quadrant(image, turns, image));
  }
  loaded.metadata = metadata.finished();
  loaded.image = std::move(image);
  return Status::kOk;
}

Status encode(ImageView image, const WriteOptions& options, ByteSink& sink) {
  switch (options.type) {
    case FileType::kBmp:
      return bmp_write(image, sink);
    case FileType::kJpeg:
      return jpeg_write(image, options.quality, options.metadata, sink);
    case FileType::kTiff:
      return tiff_write_image(image, options.quality, options.metadata, sink);
    case FileType::kPnm:
      return pnm_write(image, sink);
    case FileType::kPng:
      return png_encode_image(image, sink);
  }
  return Status::kUnknownFileType;
}

}  // namespace

std::optional<FileType> image_file_type(ByteSource& source) {
  std::array<uint8_t, 8> bytes{};
  // Only the bytes read count, so the zeros that pad a short file cannot complete a signature.
  // Eight bytes hold the longest, PNG's.
  const std::string_view start = text_of(ByteSpan(bytes).first(source.read_some(0, bytes)));
  for (const TypeMark& signature : kSignatures) {
    if (start.starts_with(signature.text)) return signature.type;
  }
  // The digit needs a blank or control character after it: "P6\n" passes, "P65" does not. The
  // unsigned byte is compared, as a char above 127 may be negative and would pass.
  if (start.size() >= 3 && start[0] == 'P' && is_one_of(start[1], "123456") && bytes[2] <= ' ') {
    return FileType::kPnm;
  }
  return std::nullopt;
}

std::optional<FileType> file_type_from_name(String& name, int bits) {
  for (size_t length : {4, 5}) {
    // The length includes the dot: "a.tif" matches at 4, "a.tiff" at 5. A name with a dot in
    // neither place stays unchanged and gets no type, even at 1 bit.
    if (name.size() < length || name[name.size() - length] != '.') continue;
    const std::string_view extension = std::string_view(name).substr(name.size() - length);
    for (const TypeMark& known : kExtensions) {
      const bool suits = known.type != FileType::kJpeg || bits > 1;
      if (suits && str_equal_nocase(extension, known.text)) return known.type;
    }
    // At 1 bit, "a.jpg" passes over the JPEG entry, arrives here and becomes "a.jpg.tif"; at 8
    // bits, "a.gif" gets no type.
    if (bits != 1) return std::nullopt;
    name += ".tif";
    return FileType::kTiff;
  }
  return std::nullopt;
}

Status read_image_file(const char* path, const ReadOptions& options, LoadedImage& loaded) {
  std::optional<ByteSource> source = ByteSource::open(path);
  return source ? read_image(std::move(*source), options, loaded) : Status::kFileRead;
}

Status read_image_buffer(ByteSpan bytes, const ReadOptions& options, LoadedImage& loaded) {
  return read_image(ByteSource(bytes), options, loaded);
}

Status count_image_pages(const char* path, int& count) {
  std::optional<ByteSource> source = ByteSource::open(path);
  if (!source) return Status::kFileRead;
  const std::optional<FileType> type = image_file_type(*source);
  if (!type) return Status::kUnknownFileType;
  count = page_count_of(*source, *type);
  return Status::kOk;
}

Status write_image_file(const char* path, const WriteOptions& options, ImageView image,
                        int& reason) {
  ByteSink sink(path);
  const Status status = encode(image, options, sink);
  reason = sink.failure_reason();
  return status;
}

Status append_image_file(const char* path, const WriteOptions& options, ImageView image,
                         int& reason) {
  if (options.type != FileType::kTiff) return Status::kUnknownFileType;
  return tiff_append_image(image, options.quality, options.metadata, path, reason);
}

Status write_image_buffer(std::span<uint8_t> buffer, const WriteOptions& options, ImageView image,
                          uint64_t& size) {
  // A JPEG that exactly fills its buffer has always been refused.
  const bool spare_byte = options.type == FileType::kJpeg && !buffer.empty();
  ByteSink sink(buffer.first(buffer.size() - spare_byte));
  const Status status = encode(image, options, sink);
  if (sink.size() > 0) size = sink.size();
  return status;
}

}  // namespace eqpx
