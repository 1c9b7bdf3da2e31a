// Writes a TIFF page through libtiff: Group 4 for 1 bit, else JPEG-compressed. The EXIF and GPS
// directories are added behind the finished file.

#include <tiffio.h>

#include <algorithm>
#include <cerrno>

#include "engine/api/files/codec.h"
#include "engine/api/files/exif.h"
#include "engine/api/files/tiff_directories.h"
#include "engine/api/files/tiff_stream.h"

namespace eqpx {
namespace {

// In the metadata text, this asks for colour without the conversion to YCbCr.
constexpr std::string_view kRgbPhotometricLabel = "TIFF_Use_RGB_Photometric:";

struct Page {
  ImageView image;
  int quality;
  std::string_view metadata;
  ExifDirectories directories{};
};

void tiff_set_text_tags(TIFF* tiff, const ExifDirectory& texts) {
  for (const ExifEntry& entry : texts) {
    TIFFSetField(tiff, entry.tag, String(entry.numbers.begin(), entry.numbers.end()).c_str());
  }
}

void set_encoding_tags(TIFF* tiff, const Page& page) {
  const ImageView image = page.image;
  uint32_t strip_rows = image.height();
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, image.is_bitonal() ? 1 : 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, image.is_color() ? 3 : 1);
  if (image.is_bitonal()) {
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  } else {
    const bool as_rgb = page.metadata.find(kRgbPhotometricLabel) != std::string_view::npos;
    const int color_photometric = as_rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_YCBCR;
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 image.is_color() ? color_photometric : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, page.quality);
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    strip_rows = std::min(strip_rows, TIFFDefaultStripSize(tiff, UINT32_MAX));
  }
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, strip_rows);
}

Status write_page(TiffHandle handle, const Page& page) {
  TIFF* tiff = handle.get();
  if (!tiff) return Status::kImageWrite;
  const ImageView image = page.image;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width());
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height());
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<double>(image.x_dpi()));
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<double>(image.y_dpi()));
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  if (!page.metadata.empty()) {
    tiff_set_text_tags(tiff, page.directories.main);
    TIFFSetField(tiff, TIFFTAG_EXIFIFD, uint64_t{0});
    TIFFSetField(tiff, TIFFTAG_GPSIFD, uint64_t{0});
  }
  set_encoding_tags(tiff, page);

  Bytes row(packed_row_bytes(image));
  for (int y = 0; y < image.height(); ++y) {
    pack_portable_row(image, y, row.data());
    if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) return Status::kImageWrite;
  }
  return TIFFWriteDirectory(tiff) ? Status::kOk : Status::kImageWrite;
}

struct Patch {
  uint64_t offset;
  Bytes bytes;
};

// What turns a finished file into one whose last page has its EXIF and GPS directories.
Status plan_sub_directories(ByteSource tiff, const Page& page, Vector<Patch>& patches) {
  const std::optional<TiffDirectories> chain = find_tiff_directories(tiff);
  if (!chain || chain->offsets.empty()) return Status::kImageWrite;
  uint64_t end = tiff.size();
  const auto add = [&](uint16_t pointer_tag, const ExifDirectory& directory) {
    const auto pointer =
        find_tiff_entry_value(tiff, chain->order, chain->offsets.back(), pointer_tag);
    if (!pointer || end > UINT32_MAX) return Status::kImageWrite;
    patches.push_back({*pointer, {}});
    append_uint(patches.back().bytes, end, kInlineValueSize, chain->order);
    patches.push_back({end, encode_directory(directory, end, chain->order)});
    end += patches.back().bytes.size();
    return Status::kOk;
  };
  EQPX_TRY(add(kExifPointerTag, page.directories.exif));
  return add(kGpsPointerTag, page.directories.gps);
}

Status write_buffer(const Page& page, ByteSink& sink) {
  TiffStream stream;
  const Status written = write_page(stream.open_for_writing(), page);
  if (written != Status::kOk) return stream.ran_out_of_memory() ? sink.refuse(ENOMEM) : written;
  Bytes& bytes = stream.bytes();
  Vector<Patch> patches;
  if (!page.metadata.empty()) EQPX_TRY(plan_sub_directories(ByteSource(bytes), page, patches));
  for (const Patch& patch : patches) {
    bytes.resize(std::max<size_t>(bytes.size(), patch.offset + patch.bytes.size()));
    std::ranges::copy(patch.bytes, bytes.begin() + patch.offset);
  }
  if (!sink.open()) return Status::kImageWrite;
  sink.write(bytes);
  return sink.close();
}

// Where the link to a new page stands: the last directory's next-directory offset, or the header's
// first-directory offset. None for a file that is no TIFF, or whose chain of directories is cyclic,
// which libtiff would follow for ever in search of its end.
std::optional<uint64_t> link_to_new_page(ByteSource& tiff) {
  constexpr uint64_t kFirstDirectoryLink = 4;
  const std::optional<TiffDirectories> chain = find_tiff_directories(tiff);
  if (!chain || chain->cyclic) return std::nullopt;
  if (chain->offsets.empty()) return kFirstDirectoryLink;
  const uint32_t last = chain->offsets.back();
  const std::optional<uint32_t> entries = tiff.read_uint(last, kEntryCountSize, chain->order);
  if (!entries) return std::nullopt;
  return uint64_t{last} + kEntryCountSize + uint64_t{*entries} * kEntrySize;
}

// The page's strips, its directory and its EXIF and GPS directories go after the old end; of the
// old bytes only the link to the new page changes, once the rest is on the disk.
Status append_page(const Page& page, FileAppend& file) {
  if (!file.is_open()) return Status::kImageWrite;
  if (file.old_size() > 0) {
    std::optional<ByteSource> old = file.contents();
    if (!old) return Status::kImageWrite;
    // No TIFF that a page can be added to: a reason of the engine's, not the system's.
    const std::optional<uint64_t> link = link_to_new_page(*old);
    if (!link) return file.refuse(EINVAL);
    if (!file.keep(*link, kInlineValueSize)) return Status::kImageWrite;
  }
  TiffStream stream(file);
  EQPX_TRY(write_page(stream.open_for_appending(), page));
  if (!page.metadata.empty()) {
    std::optional<ByteSource> written = file.contents();
    Vector<Patch> patches;
    if (!written) return Status::kImageWrite;
    EQPX_TRY(plan_sub_directories(std::move(*written), page, patches));
    // Each directory before the entry that points at it, so that none points past the end.
    for (auto patch = patches.rbegin(); patch != patches.rend(); ++patch) {
      if (!file.write(patch->offset, patch->bytes)) return Status::kImageWrite;
    }
  }
  return file.commit();
}

}  // namespace

Status tiff_write_image(ImageView image, int quality, std::string_view metadata, ByteSink& sink) {
  Page page{image, quality, metadata};
  EQPX_TRY(exif_ifds_from_text(metadata, page.directories));
  // A whole file is made in memory and written through the sink, which replaces the file safely.
  return write_buffer(page, sink);
}

Status tiff_append_image(ImageView image, int quality, std::string_view metadata, const char* path,
                         int& reason) {
  Page page{image, quality, metadata};
  EQPX_TRY(exif_ifds_from_text(metadata, page.directories));
  FileAppend file(path);
  const Status status = append_page(page, file);
  reason = file.failure_reason();
  return status;
}

}  // namespace eqpx
