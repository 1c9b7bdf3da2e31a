// Reads one page of a TIFF file through libtiff.

#include <tiffio.h>

#include <algorithm>
#include <climits>

#include "engine/api/files/codec.h"
#include "engine/api/files/exif.h"
#include "engine/api/files/tiff_directories.h"
#include "engine/api/files/tiff_stream.h"

namespace eqpx {
namespace {

template <class T>
T field(TIFF* page, uint32_t tag, T absent = 0) {
  T value = absent;
  TIFFGetField(page, tag, &value);
  return value;
}

int dpi_of(TIFF* page, uint32_t tag) {
  const bool metric = field<uint16_t>(page, TIFFTAG_RESOLUTIONUNIT) == RESUNIT_CENTIMETER;
  return round_half_up(field<float>(page, tag) * (metric ? 2.54 : 1));
}

// None for gray of other than 4 or 8 bits.
std::optional<ImageFormat> format_of(TIFF* page, int color_channels) {
  const auto extent = [&](uint32_t tag) {
    return static_cast<int>(std::min<uint32_t>(field<uint32_t>(page, tag), INT_MAX));
  };
  const ImageFormat format{.width = extent(TIFFTAG_IMAGEWIDTH),
                           .height = extent(TIFFTAG_IMAGELENGTH),
                           .x_dpi = dpi_of(page, TIFFTAG_XRESOLUTION),
                           .y_dpi = dpi_of(page, TIFFTAG_YRESOLUTION)};
  const bool gray = field<uint16_t>(page, TIFFTAG_PHOTOMETRIC) <= PHOTOMETRIC_MINISBLACK;
  const uint32_t sample_bits = field<uint16_t>(page, TIFFTAG_BITSPERSAMPLE, 1);
  uint32_t bits = sample_bits * field<uint16_t>(page, TIFFTAG_SAMPLESPERPIXEL);
  if (bits == 0) bits = !gray ? 24 : sample_bits == 1 ? 1 : 8;

  if (bits == 1) return format.as_bitonal();
  if (bits == 24 || !gray) return format.as_color(color_channels);
  if (bits == 8 || bits == 4) return format.as_gray();
  return std::nullopt;
}

// The rows of one strip, or of one row of tiles.
int band_height(TIFF* page, int height) {
  const uint32_t tag = TIFFIsTiled(page) ? TIFFTAG_TILELENGTH : TIFFTAG_ROWSPERSTRIP;
  return std::clamp<uint32_t>(field<uint32_t>(page, tag, UINT32_MAX), 1, height);
}

Status read_bitonal_strips(TIFF* page, MutableImageView image) {
  const bool white_is_zero = field<uint16_t>(page, TIFFTAG_PHOTOMETRIC) == PHOTOMETRIC_MINISWHITE;
  const int64_t row_bytes = image.row_bytes();
  const int band = band_height(page, image.height());
  Bytes strip(band * row_bytes);
  for (int top = 0, rows = 0; top < image.height(); top += rows) {
    rows = std::min(band, image.height() - top);
    const tmsize_t wanted = rows * row_bytes;
    if (TIFFReadEncodedStrip(page, top / band, strip.data(), wanted) != wanted) {
      return Status::kFileRead;
    }
    for (int y = 0; y < rows; ++y) {
      const uint8_t* stored = &strip[y * row_bytes];
      if (white_is_zero) {
        copy_inverted(stored, row_bytes, image.row(top + y));
      } else {
        std::copy_n(stored, row_bytes, image.row(top + y));
      }
    }
  }
  return Status::kOk;
}

// Gray or RGB pages of whole bytes in strips, as most writers make them: their samples are the
// pixels, and the detour through RGBA would only copy each one twice. Compressions that libtiff
// converts on the way are left to the renderer.
bool holds_plain_bytes(TIFF* page) {
  const uint16_t photometric = field<uint16_t>(page, TIFFTAG_PHOTOMETRIC);
  const uint16_t samples = field<uint16_t>(page, TIFFTAG_SAMPLESPERPIXEL, 1);
  const uint16_t compression = field<uint16_t>(page, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  const bool gray = photometric == PHOTOMETRIC_MINISBLACK && samples == 1;
  const bool rgb =
      photometric == PHOTOMETRIC_RGB && samples == 3 &&
      field<uint16_t>(page, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_CONTIG;
  return (gray || rgb) && !TIFFIsTiled(page) &&
         field<uint16_t>(page, TIFFTAG_BITSPERSAMPLE, 1) == 8 &&
         field<uint16_t>(page, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) == SAMPLEFORMAT_UINT &&
         compression != COMPRESSION_JPEG && compression != COMPRESSION_OJPEG;
}

// Fails on any strip that does not decode whole, so that the renderer can keep what it can.
bool read_plain_strips(TIFF* page, MutableImageView image) {
  const int samples = image.is_gray() ? 1 : 3;
  const int64_t row_bytes = int64_t{samples} * image.width();
  const int band = band_height(page, image.height());
  Bytes strip(band * row_bytes);
  for (int top = 0, rows = 0; top < image.height(); top += rows) {
    rows = std::min(band, image.height() - top);
    const tmsize_t wanted = rows * row_bytes;
    if (TIFFReadEncodedStrip(page, top / band, strip.data(), wanted) != wanted) return false;
    for (int y = 0; y < rows; ++y) {
      const uint8_t* stored = &strip[y * row_bytes];
      uint8_t* row = image.row(top + y);
      if (samples == 1) {
        std::copy_n(stored, row_bytes, row);
        continue;
      }
      for (int x = 0; x < image.width(); ++x, stored += 3, row += image.channels()) {
        row[0] = stored[2];
        row[1] = stored[1];
        row[2] = stored[0];
      }
    }
  }
  return true;
}

// libtiff's conversion of any page to RGBA.
class Renderer {
 public:
  explicit Renderer(TIFF* page) {
    // Whatever can be decoded from a corrupt strip is kept. An uncompressed one can only fail by
    // being cut short, and missing data is always an error.
    const bool stop_on_error = field<uint16_t>(page, TIFFTAG_COMPRESSION) == COMPRESSION_NONE;
    char message[1024];
    ready_ =
        TIFFRGBAImageOK(page, message) && TIFFRGBAImageBegin(&state_, page, stop_on_error, message);
    // Rows come as stored: the orientation is applied later, in the same way for every format.
    state_.orientation = state_.req_orientation = ORIENTATION_TOPLEFT;
  }
  Renderer(const Renderer&) = delete;
  ~Renderer() {
    if (ready_) TIFFRGBAImageEnd(&state_);
  }

  bool render(int top, int rows, uint32_t* raster) {
    state_.row_offset = top;
    return ready_ && TIFFRGBAImageGet(&state_, raster, state_.width, rows);
  }

 private:
  TIFFRGBAImage state_{};
  bool ready_ = false;
};

void store_rendered_row(const uint32_t* rendered, MutableImageView image, int y) {
  uint8_t* row = image.row(y);
  const int width = image.width();
  const int channels = image.channels();
  if (image.is_gray()) {
    for (int x = 0; x < width; ++x) row[x] = TIFFGetR(rendered[x]);
    return;
  }
  for (int x = 0; x < width; ++x, row += channels) {
    row[0] = TIFFGetB(rendered[x]);
    row[1] = TIFFGetG(rendered[x]);
    row[2] = TIFFGetR(rendered[x]);
  }
}

Status render_page(TIFF* page, MutableImageView image) {
  Renderer renderer(page);
  const size_t width = image.width();
  const int band = band_height(page, image.height());
  Vector<uint32_t> raster(band * width);
  for (int top = 0, rows = 0; top < image.height(); top += rows) {
    rows = std::min(band, image.height() - top);
    if (!renderer.render(top, rows, raster.data())) return Status::kFileRead;
    for (int y = 0; y < rows; ++y) store_rendered_row(&raster[y * width], image, top + y);
  }
  return Status::kOk;
}

}  // namespace

Status tiff_read_image(ByteSource& source, int page_index, int color_channels, Image& image,
                       MetadataText& metadata) {
  const std::optional<TiffDirectories> directories = find_tiff_directories(source);
  if (!directories || page_index < 0 || page_index >= directories->page_count) return kNoImage;

  TiffStream stream(source);
  const TiffHandle page = stream.open_for_reading();
  if (!page || (page_index > 0 && !TIFFSetDirectory(page.get(), page_index))) return kNoImage;
  const std::optional<ImageFormat> format = format_of(page.get(), color_channels);
  if (!format || !is_credible(format->bits == 1 ? *format : format->as_color(4), source)) {
    return kNoImage;
  }

  EQPX_TRY(image_create(image, *format, 0));
  // Every other page, and a plain one with a damaged strip, is rendered: it writes every pixel.
  if (image.is_bitonal()) {
    EQPX_TRY(read_bitonal_strips(page.get(), image));
  } else if (!holds_plain_bytes(page.get()) || !read_plain_strips(page.get(), image)) {
    EQPX_TRY(render_page(page.get(), image));
  }
  exif_ifds_to_text(source, directories->order, directories->offsets[page_index], metadata);
  return Status::kOk;
}

}  // namespace eqpx
