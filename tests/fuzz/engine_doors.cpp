// The image engine's doors: image files with their metadata, and the texts that steer a call.
#include "engine/api/eqpx.h"
#include "engine/api/operations/operations_string.h"
#include "engine/api/operations/settings_files.h"
#include "tests/engine/support/images.h"
#include "tests/fuzz/door.h"
#include "tests/support/temp_folder.h"

namespace test_support {
namespace {

using namespace eqpx;

// Defines the doors of the image engine, each pairing a function that feeds it arbitrary bytes
// with sound inputs to start from. Image files are decoded and their metadata loaded; the other
// doors take metadata text, operations strings, settings files and text line reports. A door
// answers whether the bytes were accepted, and refusal is a normal outcome. Images, stores and
// output buffers are made afresh for each input, so one input does not affect the next. all_doors
// starts the engine before any door can be entered.
constexpr char kMetadata[] =
    "Manufacturer: Acme\nArtist: A\nGPS Latitude Reference: N\nGPS Latitude: 48/1, 8/1, 40/7\n";

// The text é"b has a length of 3 characters, though é takes two bytes in UTF-8 and the quote is
// escaped. The sample thus exercises both the decoding and the match between the length and the
// three confidences.
constexpr char kTextLines[] = R"("Text Lines": { "Num": 1, "Lines": [{ "Index": 0, "Type": "MP",
"Inverted": 0, "TLx": 1, "TLy": 2, "TRx": 30, "TRy": 2, "BLx": 1, "BLy": 9, "BRx": 30, "BRy": 9,
"Label": "A::1", "OCR_System": "MP_GENERIC", "OCR_Template": "1:1[A-Z]", "OCR Length": 3,
"OCR Data": "é\"b", "Min Char Conf": 9, "Char Confidences": [ 9, 80, 70 ], "Num Words": 1,
"Words": [{ "TLx": 1, "TLy": 2, "TRx": 30, "TRy": 2, "BLx": 1, "BLy": 9, "BRx": 30, "BRy": 9,
"Length": 3, "Word": "é\"b" }]}]})";

Image small_image(int bits = 8) {
  // A depth of 24 bits needs three channels; the other depths have one.
  return random_image({33, 24, bits, bits == 24 ? 3 : 1, 200, 200});
}

// Empty if the image or its metadata is refused.
std::string encode(ImageView image, int type, const char* metadata) {
  std::string bytes(1 << 16, '\0');
  // Passed in as the room in the buffer and used afterwards as the number of bytes written.
  int size = count_of(bytes);
  const int status = EQPX_WriteImageToBuffer(reinterpret_cast<unsigned char*>(bytes.data()), &size,
                                             type, 80, metadata, image.record());
  return status < 0 ? "" : bytes.substr(0, size);
}

// Bytes without the signature are refused before the engine sees them, which keeps each door to
// its own format. The TIFF door has an empty signature, as such files may begin with either of two
// byte orders, so all bytes reach the reader through it.
Door image_door(const char* name, int type, std::string_view signature) {
  const auto read = [=](const std::string& bytes) {
    if (!bytes.starts_with(signature)) return false;
    // The input's length picks the layout: 100 bytes ask for 3 channels and 101 for 4. Both get
    // tried, and the same input still takes the same path each time.
    eqpx_image_type record{.channels = 3 + count_of(bytes) % 2};
    char metadata[2000];
    char operations[256] = "";
    const int status = EQPX_ReadImageFromBuffer(bytes.data(), count_of(bytes), &record, metadata,
                                                sizeof metadata, 0, nullptr);
    // Runs after a failed read too, so that anything already allocated is not leaked in a long
    // run.
    EQPX_ReleaseImage(&record);
    // The metadata buffer is not initialised above, so it is looked at just after a successful
    // read.
    return status == 0 && EQPX_LoadRelevantMetadata(metadata, operations) == 0;
  };
  const auto seeds = [=] {
    Inputs files;
    for (int bits : {1, 8, 24}) files.push_back(encode(small_image(bits), type, kMetadata));
    // A format that cannot hold one of the depths gives an empty string, which would be a useless
    // seed.
    std::erase(files, "");
    return files;
  };
  return {name, read, seeds};
}

bool write_metadata(const std::string& text) {
  // Accepted means that both formats took the text; TIFF is not tried once JPEG has refused it.
  return !encode(small_image(), EQPX_FILE_JPEG, text.c_str()).empty() &&
         !encode(small_image(), EQPX_FILE_TIFF, text.c_str()).empty();
}

// Only parsed, as a string that is run may write files.
bool parse_operations(const std::string& text) {
  const Image page = small_image();
  SettingsStore store;
  ParsedOperations parsed;
  return !failed(operations_string_parse(text, &page.record(), &page.record(), store, parsed));
}

// Between them the strings cover plain numbers, lists of coordinates, a barcode, inline settings
// in three notations and a nested text line report, so mutations start from each kind of value.
Inputs operations_seeds() {
  return {
      "_DeviceType_2_DoCropCorrection__DoSkewCorrectionPage__DocDimSmall_8.5_DocDimLarge_11"
      "_DoPreview_3_MetadataFormat_Metadata_Scanwell_1.2_Format_ScalingMode_2.4",
      "_DeviceType_0_DoBinarization__DoSharpen_2_DoDespeck_3_Do90DegreeRotation_4_FinalImageDPI_200"
      "_DoRegionClip_2 20 5 15_ExternalCornersFront_1,1,30,2,1,22,31,23",
      "_ExternalBarcodeFront_10,40,200,40,10,60,200,60,2,1,3,ABC_LoadInlineSetting_[a.Int=1]"
      R"(_LoadInlineSetting_{"b.String":"c"}_LoadSetting_<Property Name="d.Double" Value="2.5"/>)",
      std::string("_DoNoPageDetection__ExternalTextLinesFront_") + kTextLines};
}

bool read_settings_file(const std::string& bytes) {
  // Static, so a long run makes one folder and rewrites one file instead of making a folder for
  // each input.
  static const TempFolder folder;
  const std::string path = folder.write("settings", bytes);
  bool accepted = false;
  // The same bytes go through all three readers, even after one has accepted them. Using |= rather
  // than || keeps both loaders running each time.
  for (Notation notation : {Notation::kIni, Notation::kXml, Notation::kJson}) {
    SettingsStore store;
    String tokens;
    accepted |= !failed(load_settings_file(store, Bag::kDefaults, notation, path, "A"));
    accepted |= !failed(read_token_file(notation, path, tokens));
  }
  return accepted;
}

// One sample for each notation, with both a settings section and a tokens section, so each loader
// finds something to read.
Inputs settings_file_seeds() {
  return {
      "[ZUNTAB]\nn.Int = 1 ; one\n[ZUNTAB_A]\ns.String = \"x\"\n"
      "[OPERATIONS_STRING_TOKENS]\nOPERATIONS_STRING_TOKENS=_DoHoleFill_\n",
      "<ZUNTAB>\n<Property Name=\"d.Double\" Value=\"1.5\"/>\n</ZUNTAB>\n"
      "<OPERATIONS_STRING_TOKENS>\n"
      "<Property Name=\"OPERATIONS_STRING_TOKENS\" Value=\"&lt;\"/>\n</OPERATIONS_STRING_TOKENS>",
      "{\n\"ZUNTAB\":\n{\n\"n.Int\": 1, \"s.String\": \"x\"\n},\n"
      "\"OPERATIONS_STRING_TOKENS\": {\n\"OPERATIONS_STRING_TOKENS\": \"_DoHoleFill_\"\n}\n}"};
}

// Through the interchange writer, which reads the lines and then uses all of them.
bool read_text_lines(const std::string& report) {
  std::string xml(1 << 16, '\0');
  // The capacity of the output buffer, which the writer needs to know before it fills it.
  int size = count_of(xml);
  return EQPX_CreateZEPL(xml.data(), &size, nullptr, "p.jpg", report.c_str(), nullptr,
                         small_image().record(), 1, 1) == 0;
}

}  // namespace

std::vector<Door> all_doors() {
  // Must come first: the doors and their seeds call into the engine.
  EQPX_Init({});
  return {image_door("bmp", EQPX_FILE_BMP, "BM"),
          image_door("jpeg", EQPX_FILE_JPEG, "\xFF\xD8"),
          image_door("png", EQPX_FILE_PNG, "\x89PNG"),
          image_door("pnm", EQPX_FILE_PNM, "P"),
          image_door("tiff", EQPX_FILE_TIFF, ""),
          {"metadata", write_metadata, [] { return Inputs{kMetadata}; }},
          {"operations", parse_operations, operations_seeds},
          {"settings_file", read_settings_file, settings_file_seeds},
          {"text_lines", read_text_lines, [] { return Inputs{kTextLines}; }}};
}

}  // namespace test_support
