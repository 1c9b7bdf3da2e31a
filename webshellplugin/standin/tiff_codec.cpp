// TIFF through libtiff's client streams, from and into memory: one strip per block of rows,
// uncompressed on output.
#include <algorithm>
#include <cstring>
#include <memory>

#include <tiffio.h>

#include "webshellplugin/standin/codec.h"

namespace webshell::standin {

namespace {

// Backs one libtiff handle in either of two modes. With source set it reads borrowed memory that
// must outlive the handle; without it, reads and writes go to the owned bytes. Both share one
// position.
struct MemoryStream {
  std::vector<std::uint8_t> bytes;  // grows on writes
  const std::uint8_t* source = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;

  const std::uint8_t* data() const { return source ? source : bytes.data(); }
  std::size_t length() const { return source ? size : bytes.size(); }
};

MemoryStream& streamOf(thandle_t handle) { return *static_cast<MemoryStream*>(handle); }

tsize_t readStream(thandle_t handle, tdata_t buffer, tsize_t count) {
  MemoryStream& stream = streamOf(handle);
  // At or past the end this gives 0, which also keeps the subtraction below from wrapping. With 10
  // bytes and position 8, a request for 4 copies 2.
  if (stream.position >= stream.length() || count <= 0) return 0;
  const std::size_t taken =
      std::min<std::size_t>(static_cast<std::size_t>(count), stream.length() - stream.position);
  std::memcpy(buffer, stream.data() + stream.position, taken);
  stream.position += taken;
  return static_cast<tsize_t>(taken);
}

tsize_t writeStream(thandle_t handle, tdata_t buffer, tsize_t count) {
  MemoryStream& stream = streamOf(handle);
  // A stream over borrowed memory refuses writes; -1 tells libtiff that the write failed.
  if (stream.source || count < 0) return -1;
  const std::size_t end = stream.position + static_cast<std::size_t>(count);
  // Grows only when the write passes the end, so going back to patch an offset keeps what follows:
  // 4 bytes written at position 4 of 100 leave the length at 100.
  if (end > stream.bytes.size()) stream.bytes.resize(end);
  std::memcpy(stream.bytes.data() + stream.position, buffer, static_cast<std::size_t>(count));
  stream.position = end;
  return count;
}

toff_t seekStream(thandle_t handle, toff_t offset, int whence) {
  MemoryStream& stream = streamOf(handle);
  std::size_t base = whence == SEEK_CUR   ? stream.position
                     : whence == SEEK_END ? stream.length()
                                          : 0;
  // The position may land past the end: a read there returns 0, and a write fills the gap with
  // zeros.
  stream.position = base + static_cast<std::size_t>(offset);
  return static_cast<toff_t>(stream.position);
}

// Nothing to release, since the MemoryStream belongs to whoever opened the handle.
int closeStream(thandle_t) { return 0; }
toff_t sizeOfStream(thandle_t handle) { return static_cast<toff_t>(streamOf(handle).length()); }
// Returning 0 says that mapping is unavailable, so libtiff goes through readStream.
int mapNothing(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapNothing(thandle_t, tdata_t, toff_t) {}

TIFF* openStream(MemoryStream& stream, const char* mode) {
  return TIFFClientOpen("memory", mode, &stream, readStream, writeStream, seekStream, closeStream,
                        sizeOfStream, mapNothing, unmapNothing);
}

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

void silence() {
  // These handlers are global to the process, not tied to one handle. Without them failures show
  // only in return values.
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
}

}  // namespace

std::optional<platform::PlatformImage> decodeTiff(const std::uint8_t* bytes, std::size_t size) {
  silence();
  MemoryStream stream{.source = bytes, .size = size};
  // Declared after the stream so that it closes first, while the callbacks still have a stream to
  // use. The "m" turns off memory mapping.
  TiffHandle tiff(openStream(stream, "rm"));
  if (!tiff) return std::nullopt;
  // Starting from zero makes a file that lacks either tag fail the size check below.
  std::uint32_t width = 0, height = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  // The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass the
  // limit. Checking here also comes before the raster is allocated.
  if (width == 0 || height == 0 || static_cast<std::uint64_t>(width) * height > kMaxDecodedPixels) {
    return std::nullopt;
  }
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
  // Asks for the top row first, as libtiff's default raster starts at the bottom left. The final 0
  // lets it carry on past decoding errors.
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT,
                                 0)) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> pixels(raster.size() * 4);
  for (std::size_t i = 0; i < raster.size(); ++i) {
    const std::uint32_t pixel = raster[i];
    // libtiff packs each pixel into one 32-bit word; its macros pick out the channels whatever the
    // byte order. Pixel 2 fills bytes 8 to 11.
    pixels[4 * i] = static_cast<std::uint8_t>(TIFFGetR(pixel));
    pixels[4 * i + 1] = static_cast<std::uint8_t>(TIFFGetG(pixel));
    pixels[4 * i + 2] = static_cast<std::uint8_t>(TIFFGetB(pixel));
    pixels[4 * i + 3] = static_cast<std::uint8_t>(TIFFGetA(pixel));
  }
  return platform::PlatformImage(static_cast<int>(width), static_cast<int>(height),
                                 platform::PixelFormat::Rgba8, std::move(pixels));
}

platform::EncodedBytes encodeTiffBytes(const platform::PlatformImage& image) {
  if (image.empty()) return {};
  silence();
  MemoryStream stream;
  {
    // The inner scope closes the handle before the bytes are moved out, because closing is what
    // flushes the remaining data and the directory to the stream.
    TiffHandle tiff(openStream(stream, "w"));
    if (!tiff) return {};
    const int channels = image.channels();
    TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width()));
    TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height()));
    TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(channels));
    TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(8));
    TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC,
                 channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    // RGB accounts for three samples, so the fourth has to be declared as an extra one.
    if (channels == 4) {
      const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(tiff.get(), TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // Passing 0 lets libtiff choose the row count from the scanline size, so the width, sample and
    // depth fields must be set already.
    TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff.get(), 0));
    const std::size_t stride = image.stride();
    for (int row = 0; row < image.height(); ++row) {
      auto* line =
          const_cast<std::uint8_t*>(image.pixels() + stride * static_cast<std::size_t>(row));
      // On failure the handle still closes into the live stream, and the partial output is
      // discarded.
      if (TIFFWriteScanline(tiff.get(), line, static_cast<std::uint32_t>(row), 0) < 0) return {};
    }
  }
  return std::move(stream.bytes);
}

}  // namespace webshell::standin
