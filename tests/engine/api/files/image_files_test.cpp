/*
 * Writes images as BMP, JPEG, TIFF, PNM and PNG through the EQPX_ calls, reads them back and
 * checks pixels, format, metadata and status numbers, with OpenCV as a second reader and writer.
 * Many tests pass bytes from encode() to decode(), which also check the calls' handling of sizes
 * and records. In between, patch(), patch_tiff_tag() and with_app1() change single header fields
 * or insert a JPEG segment, so that one property of a file differs at a time. These helpers depend
 * on fixed header offsets and on the little-endian TIFF that the writer makes, so a change to the
 * writer's layout can break tests of the reader.
 */
#include <gmock/gmock.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/api/exports/boundary.h"
#include "engine/api/files/image_file.h"
#include "engine/api/files/tiff_directories.h"
#include "engine/api/files/tiff_stream.h"
#include "tests/engine/api/api_test_support.h"

namespace eqpx {
namespace {

using namespace std::string_literals;
using namespace test_support;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

constexpr int kAllTypes[] = {EQPX_FILE_BMP, EQPX_FILE_JPEG, EQPX_FILE_TIFF, EQPX_FILE_PNM,
                             EQPX_FILE_PNG};
// The reader ends its metadata with these two lines, also for a file that carries none. Handed to
// the writer, the second one turns off the check of the lines, and the two alone make no Exif
// block.
const std::string kClosingLines = "Metadata Version 1.0:\nDo Not Check: \n";

// Smooth, so that JPEG keeps it, and different in every channel and corner.
Image test_image(int bits, int channels = 1) {
  if (bits == 1) return random_image({37, 26, 1, 1, 300, 200});
  // The width of 37 is a multiple of neither 4 nor 8, so rows do not end on a round byte count:
  // three channels take 111 bytes. The two resolutions differ so that a swap of x and y shows.
  Image image = make_image({37, 26, bits, channels, 300, 200}, 0);
  for (int y = 0; y < image.height(); ++y) {
    for (int i = 0; i < image.row_bytes(); ++i) {
      // The value stays within a byte: the last pixel's fourth channel is 2 * 36 + 25 + 50 * 3 =
      // 247. A steeper slope or a larger picture would wrap around and bring hard edges that JPEG
      // does not keep.
      image.row(y)[i] = 2 * (i / channels) + y + 50 * (i % channels);
    }
  }
  return image;
}

// OpenCV's readers are compared in three channels, and the fourth byte carries no picture, so it
// is dropped before comparing. Images of one or three channels pass through unchanged.
cv::Mat without_fourth_byte(ImageView image) {
  cv::Mat mat = to_mat(image);
  if (mat.channels() == 4) cv::cvtColor(mat, mat, cv::COLOR_BGRA2BGR);
  return mat;
}

// The largest difference of a single sample. Two 8-bit images differ by at most 255, so 999 for an
// unequal size or type exceeds each tolerance used here and also keeps cv::norm from throwing.
double difference(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() ? cv::norm(a, b, cv::NORM_INF) : 999;
}

// Asks for the size first, then writes. The null buffer must be refused with -11 and still leave
// the needed size in `size`; the later comparison with the buffer's length proves that both calls
// agree on it.
std::string encode(ImageView image, int type, const char* metadata = nullptr) {
  int size = 0;
  EXPECT_EQ(EQPX_WriteImageToBuffer(nullptr, &size, type, 95, metadata, image.record()), -11);
  // One byte more than the encoding needs, because a buffer of exactly its size is refused, as
  // CallsAreRefusedAtTheDoor checks. For 500 bytes the buffer has 501, and the second call must
  // set `size` back to 500.
  std::string bytes(++size, 0);
  EXPECT_EQ(EQPX_WriteImageToBuffer(reinterpret_cast<uint8_t*>(bytes.data()), &size, type, 95,
                                    metadata, image.record()),
            0);
  EXPECT_EQ(size + 1, count_of(bytes));
  return bytes.substr(0, size);
}

std::string encode_with_opencv(const std::string& extension, const cv::Mat& mat,
                               const std::vector<int>& options = {}) {
  std::vector<uint8_t> bytes;
  cv::imencode(extension, mat, bytes, options);
  return {bytes.begin(), bytes.end()};
}

struct Decoded {
  int status = 0;
  Image image;
  std::string metadata;
  // How many pages the whole file has, whichever of them was read.
  int pages = 0;
};

Decoded decode(const std::string& bytes, int channels = 3, int page = 0, int capacity = 2000) {
  Decoded decoded;
  // On the way in, `channels` says how many channels a colour image shall get; gray files stay at
  // one channel whatever is asked.
  eqpx_image_type record{.channels = channels};
  // Filled with 'x' so that the end mark has to come from the call, also when it fails: the text
  // is read up to its first zero below. The capacity must therefore be at least 1.
  std::vector<char> text(capacity, 'x');
  const std::vector<char> exact(bytes.begin(), bytes.end());  // The sanitizer guards its end.
  // An empty vector may give a null pointer; the empty literal keeps the pointer valid, so that
  // the call sees zero bytes rather than no buffer.
  decoded.status = EQPX_ReadImageFromBuffer(exact.empty() ? "" : exact.data(), count_of(exact),
                                            &record, text.data(), capacity, page, &decoded.pages);
  decoded.image = Image::adopt(record);
  decoded.metadata = text.data();
  // Holds for each decode in this file, damaged input included: a status other than 0 comes
  // without an image, and 0 comes with one.
  EXPECT_EQ(decoded.image.empty(), decoded.status != 0);
  return decoded;
}

// Writes the lowest `size` bytes of `value`, the lowest first: 0xF110 with size 2 becomes 10 F1.
// An offset past the end throws instead of growing the string.
void patch(std::string& bytes, size_t offset, uint32_t value, int size = 4) {
  for (int i = 0; i < size; ++i) bytes.at(offset + i) = static_cast<char>(value >> (8 * i));
}

// Overwrites the four value bytes of an entry in the first directory. The tag must be there
// already, or value() throws. A 16-bit entry takes its value from the first two of these bytes, so
// only values up to 65535 suit one.
void patch_tiff_tag(std::string& tiff, uint16_t tag, uint32_t value) {
  ByteSource source(bytes_of(tiff));
  const uint32_t page = find_tiff_directories(source)->offsets.front();
  patch(tiff, find_tiff_entry_value(source, ByteOrder::kLittle, page, tag).value(), value);
}

// Inserts the segment right behind the two bytes that start a JPEG, so a second call puts its
// segment in front of the first one's. The length counts its own two bytes, and its high byte is
// fixed at 0, which limits the payload to 253 bytes.
std::string with_app1(const std::string& jpeg, const std::string& payload) {
  const std::string marker = {'\xFF', '\xE1', 0, static_cast<char>(payload.size() + 2)};
  return jpeg.substr(0, 2) + marker + payload + jpeg.substr(2);
}

// Big-endian. Each entry is twelve bytes; `data` starts right behind them.
std::string exif_payload(const std::string& entries, const std::string& data = "") {
  return "Exif\0\0MM\0*\0\0\0\x08\0"s + static_cast<char>(entries.size() / 12) + entries + data;
}

// Tag 0x0112, type 3 (a 16-bit number), count 1. A big-endian short stands in the first two of the
// four value bytes, so two zeros follow it.
std::string orientation_entry(char value) {
  return "\x01\x12\0\x03\0\0\0\x01\0"s + value + "\0\0"s;
}

using ImageFiles = ApiTest;

TEST_F(ImageFiles, EveryTypeAndDepthRoundTripsAndOpensInOpenCv) {
  for (int type : kAllTypes) {
    for (const Image& image :
         {test_image(1), test_image(8), test_image(24, 3), test_image(24, 4)}) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", " << image.bits() << " bits, "
                                      << image.channels() << " channels");
      // JPEG loses detail at each depth, and TIFF is written with loss above one bit; the other
      // combinations must come back exactly.
      const bool lossy = type == EQPX_FILE_JPEG || (type == EQPX_FILE_TIFF && image.bits() > 1);
      // Black and white pixels have hard edges, which JPEG blurs more than the smooth gradients,
      // hence the wider tolerance.
      const double tolerance = !lossy ? 0 : image.is_bitonal() ? 24 : 6;
      const cv::Mat expected = without_fourth_byte(image);
      const std::string path = path_of("image");
      ASSERT_EQ(EQPX_WriteImageToFile(path.c_str(), type, 95, nullptr, image.record()), 0);
      EXPECT_LE(difference(cv::imread(path, cv::IMREAD_ANYCOLOR), expected), tolerance);

      eqpx_image_type record{.channels = image.channels()};
      ASSERT_EQ(EQPX_ReadImageFromFile(path.c_str(), &record, nullptr, 0, 0, nullptr), 0);
      const Image from_file = Image::adopt(record);
      const Decoded from_buffer = decode(encode(image, type), image.channels());
      ASSERT_EQ(from_buffer.status, 0);

      // PNM has no field for the resolution, so the reader reports 25 dpi both ways instead of the
      // 300 by 200 that was written.
      ImageFormat format = type == EQPX_FILE_PNM ? image.format().at_dpi(25, 25) : image.format();
      // JPEG has no one-bit pixels, so a bitonal image comes back as gray.
      if (type == EQPX_FILE_JPEG && image.is_bitonal()) format = format.as_gray();
      for (ImageView read : {ImageView(from_file), ImageView(from_buffer.image)}) {
        EXPECT_EQ(read.format(), format);
        EXPECT_LE(difference(without_fourth_byte(read), expected), tolerance);
      }
    }
  }
}

TEST_F(ImageFiles, ReadsWhatOpenCvWrites) {
  for (const char* extension : {".bmp", ".jpg", ".tif", ".pnm", ".png"}) {
    for (const cv::Mat& mat : {to_mat(test_image(8)), to_mat(test_image(24, 3))}) {
      const std::string bytes = encode_with_opencv(extension, mat);
      // OpenCV's own decoding is the reference, not `mat`, because JPEG has already changed the
      // pixels; against it even JPEG must match exactly.
      const cv::Mat expected =
          cv::imdecode(std::vector<uint8_t>(bytes.begin(), bytes.end()), cv::IMREAD_ANYCOLOR);
      EXPECT_EQ(difference(to_mat(decode(bytes).image), expected), 0) << extension;
    }
  }
  // 100 * 257 is 0x6464, which gives 100 whether a reader keeps the high byte or divides by 257.
  // PNG is reduced to 8 bits in this way, while 16-bit TIFF is refused.
  const cv::Mat deep(30, 30, CV_16UC1, cv::Scalar(100 * 257));
  EXPECT_EQ(decode(encode_with_opencv(".png", deep)).image.pixel(5, 5)[1], 100);
  EXPECT_EQ(decode(encode_with_opencv(".tif", deep)).status, -5);
}

// Gray and RGB strips are taken as stored; what they decode to must not depend on that.
TEST_F(ImageFiles, TiffStripsOfEveryCompressionReadExactly) {
  constexpr int kNone = 1, kLzw = 5, kDeflate = 8, kPackBits = 32773;
  // Random pixels hardly compress, and a row of 301 * 3 = 903 bytes is no multiple of four, so a
  // mix-up of packed and padded rows would show.
  const Image noise = random_image({301, 97, 24, 3, 300, 300});
  for (const cv::Mat& mat : {to_mat(test_image(8)), to_mat(noise), to_mat(test_image(24, 3))}) {
    for (int compression : {kNone, kLzw, kDeflate, kPackBits}) {
      const std::string bytes =
          encode_with_opencv(".tif", mat, {cv::IMWRITE_TIFF_COMPRESSION, compression});
      for (int channels : {3, 4}) {
        SCOPED_TRACE(testing::Message() << mat.channels() << " channels in, " << channels
                                        << " out, compression " << compression);
        const Decoded decoded = decode(bytes, channels);
        ASSERT_EQ(decoded.status, 0);
        EXPECT_EQ(difference(without_fourth_byte(decoded.image), mat), 0);
        // Gray pages stay at one channel even when four are asked for, so the fourth byte is there
        // to check on colour pages alone.
        if (decoded.image.channels() == 4) {
          EXPECT_EQ(decoded.image.pixel(5, 5)[3], 0);
        }
      }
    }
  }
}

// What libtiff can decode of a damaged strip is kept, as for any other page.
TEST_F(ImageFiles, DamagedTiffStripsKeepTheRowsBeforeTheDamage) {
  constexpr int kLzw = 5;
  const cv::Mat mat = to_mat(random_image({200, 120, 8, 1, 300, 300}));
  std::string tiff = encode_with_opencv(".tif", mat, {cv::IMWRITE_TIFF_COMPRESSION, kLzw});
  // libtiff writes the directory behind the strips; a run of set bits is no valid code.
  const uint32_t directory = load_uint(bytes_of(tiff).subspan(4, 4), ByteOrder::kLittle);
  // The strips fill the file from behind the 8-byte header up to the directory. Noise compresses
  // evenly, so three quarters of the way in lies near row 90 of 120, well below the top half that
  // must survive.
  std::fill_n(tiff.begin() + directory * 3 / 4, 16, '\xFF');

  const Decoded decoded = decode(tiff);
  ASSERT_EQ(decoded.status, 0);
  const cv::Rect top_half(0, 0, mat.cols, mat.rows / 2);
  EXPECT_EQ(difference(to_mat(decoded.image)(top_half), mat(top_half)), 0);
  // Proves that the damage reached the pixels; without it the test would also pass on an intact
  // file.
  EXPECT_GT(difference(to_mat(decoded.image), mat), 0);
}

TEST_F(ImageFiles, BmpPalettesSettleTheDepth) {
  std::string bitonal = encode(from_sketch({"#........#"}), EQPX_FILE_BMP);
  patch(bitonal, 50, 0);  // Ordinary files leave both colour counts at 0.
  // The palette starts at byte 54, behind headers of 14 and 40 bytes. Each entry is stored blue,
  // green, red, zero, so a little-endian number reads as 0xRRGGBB. The '#' pixels are stored as
  // index 0 and take the first colour.
  const auto with_palette = [&](uint32_t first, uint32_t second) {
    patch(bitonal, 54, first);
    patch(bitonal, 58, second);
    return decode(bitonal).image;
  };
  // Black and white in either order give a bitonal image, two grays a gray one, and other colours
  // a colour image, so the colours decide the depth and not the bit count.
  EXPECT_EQ(to_sketch(with_palette(0xFFFFFF, 0)), Sketch{".########."});
  EXPECT_EQ(with_palette(0x404040, 0xC0C0C0).row(0)[9], 64);
  const Image red_and_blue = with_palette(0xFF0000, 0x0000FF);
  EXPECT_EQ(to_mat(red_and_blue).at<cv::Vec3b>(0, 9), cv::Vec3b(0, 0, 255));

  // Four bits a pixel, with indices beyond the two entries that precede the data.
  patch(bitonal, 18, 4);
  patch(bitonal, 28, 4, 2);
  // The bytes 10 F1 hold the indices 1, 0, 15, 1, which give 192, 64, 0, 192: an index past the
  // palette reads as black. Four pixels of four bits still fill one 4-byte row, as ten of one bit
  // did, so the size fields stay right.
  patch(bitonal, 62, 0xF110, 2);
  const cv::Mat nibbles = to_mat(with_palette(0x404040, 0xC0C0C0));
  EXPECT_EQ(difference(nibbles, cv::Mat_<uint8_t>({1, 4}, {192, 64, 0, 192})), 0);
}

TEST_F(ImageFiles, PnmHeadersAndSampleRanges) {
  // Samples are scaled from the file's maximum to 255: 8 * 255 / 15 = 136. The comment and the
  // double space in the header must be skipped.
  EXPECT_EQ(decode("P5\n# note\n2  1\n15\n\x0F\x08").image.row(0)[1], 136);
  // 32768 * 255 / 65535 is just above 127.5 and must give 127, so the scaling rounds down; the
  // high byte alone would give 128.
  EXPECT_EQ(decode("P5 1 1 65535\n\x80\0"s).image.row(0)[0], 127);
  EXPECT_EQ(decode("P3\n1 1\n255\n0 0 0").status, -12);
  EXPECT_EQ(decode("P5\n0 1\n255\n").status, -5);
  // Six bytes for each of 4 * 10^18 pixels are 2.4 * 10^19, more than 64 bits can count. A wrapped
  // product could look small enough for the three bytes present.
  EXPECT_EQ(decode("P6\n2000000000 2000000000\n65535\nabc").status, -14);
}

TEST_F(ImageFiles, TiffPagesAreAppendedWithTheirOwnMetadata) {
  const std::string path = path_of("pages.tif");
  for (int bits : {1, 8, 24}) {
    const std::string metadata = "Flash: " + std::to_string(bits) + "\n";
    const Image page = test_image(bits, bits == 24 ? 3 : 1);
    // The first append makes the file, and each later one adds a page to it.
    ASSERT_EQ(EQPX_AppendImageToFile(path.c_str(), 3, 80, metadata.c_str(), page.record()), 0);
  }
  int count = 0;
  EXPECT_EQ(EQPX_GetNumImages(path.c_str(), &count), 0);
  EXPECT_EQ(count, 3);
  // Pages count from 0, so this is the 8-bit one, and page 3 of three is past the end.
  const Decoded second = decode(read_file(path), 3, 1);
  EXPECT_EQ(second.image.bits(), 8);
  EXPECT_EQ(second.pages, 3);
  EXPECT_EQ(second.metadata, "Flash: 8\n" + kClosingLines);
  EXPECT_EQ(decode(read_file(path), 3, 3).status, -5);
  EXPECT_EQ(EQPX_AppendImageToFile(path.c_str(), 2, 80, nullptr, second.image.record()), -12);
}

TEST_F(ImageFiles, CyclicDirectoriesAreVisitedOnce) {
  const Image image = test_image(1);
  std::string tiff = encode(image, EQPX_FILE_TIFF, "Artist: A\n");
  const uint32_t page = load_uint(bytes_of(tiff).subspan(4, 4), ByteOrder::kLittle);
  // Behind the directory's two count bytes and its twelve bytes for each entry stands the offset
  // of the next directory; here it leads back to the same one. Reading the count from one byte
  // holds for fewer than 128 entries.
  patch(tiff, page + 2 + 12 * tiff[page], page);
  // Tag 34665 points to the Exif directory. Led back to the page, it would list the artist twice
  // if the reader did not remember where it has been.
  patch_tiff_tag(tiff, 34665, page);
  const Decoded decoded = decode(tiff);
  EXPECT_EQ(decoded.pages, 1);
  EXPECT_EQ(decoded.metadata, "Artist: A\n" + kClosingLines);
  const std::string path = write_file("cyclic.tif", tiff);
  // An append has to find the end of the chain to link its page there, and this chain has none.
  EXPECT_EQ(EQPX_AppendImageToFile(path.c_str(), 3, 80, nullptr, image.record()), -11);
}

TEST_F(ImageFiles, OrientationTurnsTheImageOnce) {
  const Image image = test_image(24, 3);
  const std::pair<char, cv::RotateFlags> turns[] = {
      {6, cv::ROTATE_90_CLOCKWISE}, {3, cv::ROTATE_180}, {8, cv::ROTATE_90_COUNTERCLOCKWISE}};
  for (const auto& [orientation, turn] : turns) {
    std::string jpeg = encode(image, EQPX_FILE_JPEG);
    jpeg = with_app1(jpeg, exif_payload(orientation_entry(orientation)));
    // A second APP1 segment that is not Exif, placed in front of the Exif one: the reader must go
    // on past it to find the orientation.
    jpeg = with_app1(jpeg, "http://ns.adobe.com/xap/1.0/");
    std::string tiff = encode(image, EQPX_FILE_TIFF);
    patch_tiff_tag(tiff, 274, orientation);
    cv::Mat expected;
    cv::rotate(to_mat(image), expected, turn);
    for (const std::string& bytes : {jpeg, tiff}) {
      const Decoded decoded = decode(bytes);
      EXPECT_LE(difference(to_mat(decoded.image), expected), 6) << int{orientation};
      // The metadata does not mention the orientation, so an image that is written again with it
      // is not turned a second time.
      EXPECT_EQ(decoded.metadata, kClosingLines);
    }
  }
}

TEST_F(ImageFiles, ExifResolutionOutranksJfifUnlessItDividesByZero) {
  // X and y resolution both point to offset 0x2E = 46: 8 bytes of header, 2 of count and 3 * 12 of
  // entries, which is where `data` begins. The third entry sets the unit to 3, centimetres.
  const std::string entries =
      "\x01\x1A\0\x05\0\0\0\x01\0\0\0\x2E"
      "\x01\x1B\0\x05\0\0\0\x01\0\0\0\x2E"
      "\x01\x28\0\x03\0\0\0\x01\0\x03\0\0"s;
  const auto dpi_with = [&](char denominator) {
    const std::string exif = exif_payload(entries, "\0\0\0\x3B\0\0\0"s + denominator);
    return decode(with_app1(encode(test_image(8), EQPX_FILE_JPEG), exif)).image.x_dpi();
  };
  // 59/1 per centimetre times 2.54 is 149.86, rounded to 150. With 59/0 the 300 dpi of the JFIF
  // header stay.
  EXPECT_EQ(dpi_with(1), 150);
  EXPECT_EQ(dpi_with(0), 300);
}

const std::string kMainLines = "Manufacturer: Acme\nFile_Change_Date_Time: 2020:01:02\n";
// Values at the edges of their types: -14336 has the bits of 51200 in a signed 16-bit number, and
// the bias is a signed fraction. In the GPS lines, 4000000000 fits 32 bits only without a sign.
const std::string kExifLines =
    "Exposure Time: 1/60\nISO Speed Rating: -14336\nEXIF Version: 48, 50, 50, 48\n"
    "Exposure Bias Value: -1/3\n";
const std::string kGpsLines = "GPS Latitude Reference: N\nGPS Latitude: 48/1, 8/1, 4000000000/7\n";

TEST_F(ImageFiles, MetadataRoundTrips) {
  for (int type : {EQPX_FILE_JPEG, EQPX_FILE_TIFF}) {
    // The second and third texts have no line for the main directory, so the Exif and GPS
    // directories must also be written and found on their own.
    for (const std::string& lines : {kMainLines + kExifLines + kGpsLines, kExifLines, kGpsLines}) {
      const Decoded read = decode(encode(test_image(8), type, lines.c_str()));
      std::string expected = lines + kClosingLines;
      // libtiff stores the date without its padding, which no longer passes for one.
      if (type == EQPX_FILE_TIFF && lines.starts_with(kMainLines)) {
        expected.replace(0, kMainLines.size(), "Manufacturer: Acme\n");
      }
      EXPECT_EQ(read.metadata, expected) << type;
    }
  }
  EXPECT_THAT(encode(test_image(8), EQPX_FILE_JPEG, kClosingLines.c_str()), Not(HasSubstr("Exif")));
}

TEST_F(ImageFiles, MalformedMetadataIsRefusedUnlessUnchecked) {
  const Image image = test_image(8);
  const auto write = [&](const char* metadata) {
    return EQPX_WriteImageToFile(path_of("a.jpg").c_str(), 2, 80, metadata, image.record());
  };
  EXPECT_EQ(write("Artist: no line end"), -22);
  // One fraction where a latitude has three.
  EXPECT_EQ(write("GPS Latitude: 48/1\n"), -22);
  EXPECT_EQ(write("GPS Latitude: 48/1\nDo Not Check: \n"), 0);
}

TEST_F(ImageFiles, MetadataIsCutAtAWholeLineAndCanBeWrittenAgain) {
  const std::string jpeg = encode(test_image(8), 2, (kMainLines + kExifLines).c_str());
  // The full text takes 190 bytes and its end mark, so the loop runs from room for nothing but the
  // end mark to more than enough.
  for (int capacity = 1; capacity < 200; ++capacity) {
    const Decoded read = decode(jpeg, 3, 0, capacity);
    // The closing lines take 37 bytes, so they fit with the end mark from a capacity of 38 on.
    // Below that the text need not end with them, but encode() still expects the writer to accept
    // it.
    if (capacity > count_of(kClosingLines)) {
      ASSERT_THAT(read.metadata, EndsWith(kClosingLines));
    }
    encode(read.image, EQPX_FILE_JPEG, read.metadata.c_str());
  }
}

TEST_F(ImageFiles, CameraMetadataCannotInjectTokens) {
  // Underscores separate the tokens, so they are removed from values along with '<', '>' and '/'.
  // A value that is itself the name of an operation is left out whole, and so is a focal length
  // with a zero denominator; 42/10 is printed as 4.200, eight characters wide.
  const std::pair<const char*, const char*> cases[] = {
      {"Manufacturer: Acme\nModel: X-1 v2.0\nLens Focal Length: 42/10\n",
       "_DeviceMake_Acme_DeviceModel_X-1 v2.0_CameraFocalLength_   4.200\n"},
      {"Model: a_SaveFrontImage_</x.tif>\n", "_DeviceModel_aSaveFrontImagex.tif"},
      {"Manufacturer: DoBinarization\nModel: _DoHoleFill_\nLens Focal Length: 42/0\n", ""},
      {"Model: no line end", ""},
  };
  for (const auto& [metadata, tokens] : cases) {
    char operations[220] = "_X_";
    EXPECT_EQ(EQPX_LoadRelevantMetadata(metadata, operations), 0);
    EXPECT_EQ(operations, "_X_"s + tokens);
  }
}

TEST_F(ImageFiles, TruncatedFilesFail) {
  // Noise keeps the compressed files long, so that the cuts at a half and at nine tenths fall
  // among the pixels, while those at 3 and 30 bytes fall in the headers.
  const Image noise = random_image({64, 64, 24, 3, 300, 300});
  for (int type : kAllTypes) {
    const std::string bytes = encode(noise, type);
    for (size_t size : {size_t{3}, size_t{30}, bytes.size() / 2, bytes.size() * 9 / 10}) {
      EXPECT_LT(decode(bytes.substr(0, size)).status, 0) << "type " << type << ", size " << size;
    }
  }
  for (int bits : {1, 8}) {
    std::string tiff = encode(test_image(bits), EQPX_FILE_TIFF);
    patch_tiff_tag(tiff, 273, tiff.size() - 4);  // The strip now runs past the end.
    EXPECT_EQ(decode(tiff).status, -8) << bits;
  }
  const std::string jpeg = encode(noise, EQPX_FILE_JPEG);
  EXPECT_EQ(decode(jpeg.substr(0, jpeg.size() - 2)).status, 0) << "only the end marker is missing";
}

// The statuses that eqpx.h promises for each kind of unreadable file, from a file and from memory.
TEST_F(ImageFiles, EachUnreadableFileHasItsStatus) {
  const Image noise = random_image({64, 64, 24, 3, 300, 300});
  const std::string jpeg = encode(noise, EQPX_FILE_JPEG);
  const std::string png = encode(noise, EQPX_FILE_PNG);
  const std::string bmp = encode(noise, EQPX_FILE_BMP);
  std::string run_length = encode(test_image(8), EQPX_FILE_BMP);
  patch(run_length, 30, 1);  // Compression.
  patch(run_length, 34, 0);  // Image size, which may be left out.
  std::string four_bytes_a_pixel = bmp;
  // Bytes 28 and 34 are the bits a pixel and the image size; with the size at 0, the file does not
  // contradict its new depth.
  patch(four_bytes_a_pixel, 28, 32, 2);
  patch(four_bytes_a_pixel, 34, 0);
  std::string png_damaged = png;
  png_damaged[png.size() / 2] ^= 0x55;  // The chunk's check sum no longer holds.
  std::string strip_past_end = encode(test_image(8), EQPX_FILE_TIFF);
  patch_tiff_tag(strip_past_end, 273, strip_past_end.size() - 4);
  const cv::Mat deep_gray(30, 30, CV_16UC1, cv::Scalar(1000));

  const std::tuple<const char*, std::string, int> cases[] = {
      {"JPEG cut among its pixels", jpeg.substr(0, jpeg.size() * 2 / 3), -8},
      {"BMP cut among its rows", bmp.substr(0, bmp.size() / 2), -8},
      {"TIFF strip past the end", strip_past_end, -8},
      {"PNG cut among its pixels", png.substr(0, png.size() / 2), -2},
      {"PNG damaged among its pixels", png_damaged, -2},
      {"PNM cut among its pixels", "P5\n4 2\n255\nabc", -14},
      {"JPEG cut in its header", jpeg.substr(0, jpeg.find("\xFF\xDA")), -5},
      {"PNG cut in its header", png.substr(0, 20), -5},
      {"run-length BMP", run_length, -5},
      {"32-bit BMP", four_bytes_a_pixel, -5},
      {"16-bit gray TIFF", encode_with_opencv(".tif", deep_gray), -5},
      {"plain-text PGM", "P2\n1 1\n255\n0\n", -12},
      {"plain-text PPM", "P3\n1 1\n255\n0 0 0\n", -12},
      {"BigTIFF", "II\x2B\0\x08\0\0\0\x10\0\0\0\0\0\0\0"s, -12},
  };
  for (const auto& [what, bytes, status] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(decode(bytes).status, status);
    eqpx_image_type record{.channels = 3};
    const std::string path = write_file("unreadable", bytes);
    EXPECT_EQ(EQPX_ReadImageFromFile(path.c_str(), &record, nullptr, 0, 0, nullptr), status);
    // The record must come back without pixels, so a caller has nothing to release after a failed
    // read.
    EXPECT_EQ(record.pixels, nullptr);
    EXPECT_EQ(record.width, 0);
  }
}

TEST_F(ImageFiles, TinyFilesCannotClaimHugeImages) {
  const Image image = test_image(8);
  std::string bmp = encode(image, EQPX_FILE_BMP);
  // Byte 22 is the height. With the image size at 0, only the length of the file can show that the
  // rows are missing.
  patch(bmp, 22, 2'000'000'000);
  patch(bmp, 34, 0);
  std::string jpeg = encode(image, EQPX_FILE_JPEG);
  // Behind the marker come two bytes of length and one of precision, then height and width, both
  // big-endian. The patch writes F0 00 F0 00, which is 61440 by 61440.
  patch(jpeg, jpeg.find("\xFF\xC0") + 5, 0x00F000F0);
  std::string tiff = encode(image, EQPX_FILE_TIFF);
  // Width, height and rows per strip change together, so that the one strip still claims to hold
  // the whole image.
  for (int tag : {256, 257, 278}) patch_tiff_tag(tiff, tag, 60000);
  EXPECT_EQ(decode(bmp).status, -8);
  EXPECT_EQ(decode(jpeg).status, -5);
  EXPECT_EQ(decode(tiff).status, -5);
}

TEST_F(ImageFiles, DamagedFilesGetAStatusInSilence) {
  const std::string metadata = kMainLines + kExifLines + kGpsLines;
  // The fixed seed gives the same damage in each run, so that a failure can be repeated.
  std::mt19937 chance(1);
  testing::internal::CaptureStderr();
  for (int type : kAllTypes) {
    for (const Image& image : {test_image(1), test_image(8), test_image(24, 3)}) {
      const std::string sound = encode(image, type, metadata.c_str());
      // Damage may miss what matters, so 0 is accepted as well as an error, but no positive
      // status. Three and four channels alternate to cover both ways of storing colour.
      for (int i = 0; i < 100; ++i) EXPECT_LE(decode(damaged(sound, chance), 3 + i % 2).status, 0);
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ImageFiles, CallsAreRefusedAtTheDoor) {
  const Image image = test_image(8);
  const std::string path = path_of("refused");
  eqpx_image_type record{};
  EXPECT_EQ(EQPX_WriteImageToFile(path.c_str(), 6, 80, nullptr, image.record()), -12);
  EXPECT_EQ(EQPX_WriteImageToFile(path.c_str(), 1, 80, nullptr, record), -9);
  if (const std::string full = memory_device("full"); !full.empty()) {
    EXPECT_EQ(EQPX_WriteImageToFile(full.c_str(), 5, 80, nullptr, image.record()), -11);
  }
  EXPECT_EQ(EQPX_ReadImageFromFile(path.c_str(), &record, nullptr, 0, 0, nullptr), -8);
  EXPECT_EQ(decode("GIF89a....").status, -12);
  EXPECT_EQ(decode(encode(image, EQPX_FILE_BMP), 3, 1).status, -5);

  // Exactly as long as the encoding, and still refused: the buffer must have at least one byte
  // more.
  std::vector<uint8_t> buffer(encode(image, EQPX_FILE_JPEG).size());
  int size = count_of(buffer);
  EXPECT_EQ(EQPX_WriteImageToBuffer(buffer.data(), &size, 2, 95, nullptr, image.record()), -11);
  {
    // While another file access is claimed, calls get -1003 at once instead of waiting. The block
    // ends the claim before the shutdown.
    const BusyClaim other_call(Activity::kFileAccess);
    EXPECT_EQ(EQPX_GetNumImages(path.c_str(), &size), -1003);
  }
  // Comes last, since calls after it are answered with -1000.
  EQPX_Shutdown();
  EXPECT_EQ(EQPX_GetNumImages(path.c_str(), &size), -1000);
}

TEST_F(ImageFiles, TiffAdaptersHoldTheirOwnBytes) {
  void* stream = nullptr;
  // With a length of zero there is no handle, but the stream is still finished. The encoded bytes
  // are gone after this statement.
  tiff* handle = Tvx_Tiff_From_Buffer(encode(test_image(1), 3).data(), 0, &stream);
  EXPECT_EQ(handle, nullptr);
  Tvx_Tiff_From_Buffer_Finish(stream);

  const std::string bytes = encode(test_image(1), EQPX_FILE_TIFF);
  // The copy of the bytes and the handle both end with this statement, before the stream is
  // finished.
  EXPECT_TRUE(
      TiffHandle(Tvx_Tiff_From_Buffer(std::string(bytes).data(), count_of(bytes), &stream)));
  Tvx_Tiff_From_Buffer_Finish(stream);

  EXPECT_TRUE(TiffHandle(Tvx_Tiff_To_Buffer(&stream)));
  uint8_t start[3] = {};
  int length = 3;
  int total = 0;
  // No page was written, so the output is little more than the 8-byte TIFF header. `length` goes
  // in as the room in `start` and comes back as the bytes copied, while `total` gives the full
  // size, although only three bytes fit.
  Tvx_Tiff_To_Buffer_Finish(Tvx_Tiff_To_Buffer_Flush(stream), start, &length, &total);
  EXPECT_EQ(text_of(ByteSpan(start, length)), "II*");
  EXPECT_GE(total, 8);
}

TEST(FileTypeFromName, FallsBackToTiffOnlyForBitonalImages) {
  const std::tuple<const char*, int, std::optional<FileType>, const char*> cases[] = {
      {"a.Tif", 8, FileType::kTiff, "a.Tif"},     {"a.jpeg", 24, FileType::kJpeg, "a.jpeg"},
      {"a.JPG", 1, FileType::kTiff, "a.JPG.tif"}, {"a.bmp", 1, FileType::kBmp, "a.bmp"},
      {"a.gif", 8, std::nullopt, "a.gif"},        {"plain", 1, std::nullopt, "plain"},
  };
  for (const auto& [given, bits, type, final_name] : cases) {
    // The name goes in and out: a bitonal image under a JPEG name becomes a TIFF and gets ".tif"
    // added, while an unknown or absent extension gives no type and leaves the name alone.
    String name = given;
    EXPECT_EQ(file_type_from_name(name, bits), type) << given;
    EXPECT_EQ(name, final_name);
  }
}

}  // namespace
}  // namespace eqpx
