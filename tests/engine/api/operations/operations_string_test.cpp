/*
 * Feeds operations strings to the parser and checks what comes out: an integer status, typed
 * settings in a store split into bags, and a parsed record with the remaining commands, the page
 * formats and a report. The fixture holds the two page images, the store and that record; a test
 * sets the images first, parses, then reads the results. Tables of cases cover accepted and
 * refused values, and later tests cover embedded document content, settings and token files, image
 * loading and rules between the two sides. The last test feeds damaged strings to the same parser.
 */
#include "engine/api/operations/operations_string.h"

#include "engine/core/side_intersection.h"
#include "engine/records/results/stored_lists.h"
#include "tests/engine/api/api_test_support.h"

namespace eqpx {
namespace {

class OperationsString : public ApiTest {
 protected:
  // The scaling mode lives outside the fixture, so a test that parses _ScalingMode_ would
  // otherwise leave it on for the next test in the process.
  ~OperationsString() override { set_legacy_scaling_mode(false); }

  // Starts from an empty store, so no setting from an earlier call can satisfy a later check. An
  // empty image goes in as a null pointer, which is how a test says that the caller gave none.
  // Answers 0 or a negative status.
  int parse(const std::string& operations) {
    store = {};
    const auto input = [](const Image& image) { return image.empty() ? nullptr : &image.record(); };
    return code_of(operations_string_parse(operations, input(front), input(back), store, parsed));
  }

  // Empty when the key is not set, which lets the tables tell an unset key from one set to 0.
  std::optional<int> setting(std::string_view key, Bag bag = Bag::kFrontResults) const {
    return store.get_int(bag, key);
  }

  // Most tests need a front image, since parsing without one and without a load token fails with
  // -2. The empty back makes the default case one-sided.
  Image front = make_image({40, 30, 24, 3, 100, 100}, 0);
  Image back;
  SettingsStore store;
  ParsedOperations parsed;
};

// Stops just before the direction, the value's length and the value, which each test appends:
// "1,1,x" is direction 1 and one byte, x.
const std::string kBarcodeHead = "_ExternalBarcodeFront_0,0,10,0,0,4,10,4,2,";

// Each row gives a string, a key and the value expected there; nullopt means that the string must
// leave the key unset.
TEST_F(OperationsString, TokensBecomeSettings) {
  // Where tokens compete, the later one wins: gray then binary gives 3, binary then gray gives 2.
  // An inline setting is stronger, so 7 survives the later _DoSharpen_2. Keys are found with or
  // without their type suffix. Numbers are fitted to their range: 300 as a byte is 300 - 256 = 44,
  // 200 barcodes become 64, and rotation 6 becomes 2, a full turn of four less. In
  // _ExtractedFields_ a count comes first, then a name and four numbers per field, so X2 of field
  // 01, the second, is 7.
  const std::tuple<const char*, const char*, std::optional<int>> cases[] = {
      {"", "CSkewDetect.Device_Type.Int", 2},
      {"", "CSkewDetect.min_ok_crop_confidence_left", -1},
      {"_DeviceType_2_DeviceType__DoHoleFill_", "CSkewDetect.Device_Type.Int", 0},
      {"_DeviceType_0", "EdgeCleanup.enable", std::nullopt},
      {"_DeviceType_0", "CSkewDetect.min_valid_dpi", 25},
      {"_DoSkewCorrectionAlt_", "auto_deskew", 1},
      {"_DoSkewCorrectionAlt_", "auto_deskew_edges", 0},
      {"_DoSharpen_3", "CSharpen.Slider_Pos.Int", 1},
      {"_LoadInlineSetting_[CSharpen.Slider_Pos.Int = 7x]_DoSharpen_2", "CSharpen.Slider_Pos", 7},
      {"_LoadInlineSetting_{\"a.Bool\": TRUE}", "a", 1},
      {"_LoadInlineSetting_[a=1]_LoadSetting_<Property Name=\"a\" Value=\"2\"/>", "a", 2},
      {"_LoadInlineSetting_<Property Name=\"a.Byte\" Value=\"300\"/>", "a", 44},
      {"_LoadInlineSetting_<Other Name=\"a\" Value=\"3\"/>", "a", std::nullopt},
      {"_DoDespeck_3", "Despeckle.speckle_height", 3},
      {"_BarcodeMaxPerImage_200", "CBarcode.BarPerPageMax.Int", 64},
      {"_DoBarcodeDetection_1,103_DoRegionClip_7,9", "CBarcode.BC_QRCODE.Bool", 1},
      {"_DoBarcodeDetection_1,103_DoRegionClip_7,9", "CBarcode.BC_CODABAR.Bool", std::nullopt},
      {"_BarcodeSearchDirection_4", "CBarcode.Search_90_Degrees.Bool", 1},
      {"_DoRegionClip_10 20 30 40", "QPX.ManualClip.Top", 30},
      {"_Do90DegreeRotation_6", "DetectOrientation.AdditionalRotation", 2},
      {"_DoBinarization__DoGrayOutput_", "output_image_color_format", 2},
      {"_DoGrayOutput__DoBinarization_", "output_image_color_format", 3},
      {"_DoScaleImageToDPI_200_DoEnhancedBinarization_", "CSkewDetect.scaled_bw_image_dpi", 400},
      {"_DoPreview_2_FinalImageDPI_0", "CSkewDetect.do_blur_check.Bool", 1},
      {"_DoPreview_2_DoBlurAndIlluminationCheck_", "CSkewDetect.do_illumination_check",
       std::nullopt},
      {"_DoZoneMasking__DoFindTextMP_", "CFindText.Enable", 0},
      {"_ExtractedFields_2,A,1,2,3,4,B,5,6,7,8", "CZoneExtract.Field.bbX2.01.Int", 7},
      {"_RecognizeTextSnippet_1,2,3,4", "CSkewDetect.text_snippet_y2.Int", 4},
      {"_RecognizeTextSnippet_", "CSkewDetect.text_snippet_x1.Int", std::nullopt},
  };
  for (const auto& [operations, key, value] : cases) {
    // A refused string ends the test here, as its settings would mean nothing.
    ASSERT_EQ(parse(operations), 0) << operations;
    EXPECT_EQ(setting(key), value) << operations << ": " << key;
  }
}

TEST_F(OperationsString, DoublesAndTexts) {
  // Blanks around a number are skipped. With unit 1 the dimension is converted from inches to
  // centimetres, 2 * 2.54 = 5.08. Corner numbers left out read as 0, and underscores inside the
  // metadata format do not end its value.
  ASSERT_EQ(parse("_DeviceMake_Acme 1_CameraFocalLength_  4.200\n_DocDimUnit_1_DocDimSmall_2"
                  "_ExternalCornersFront_1, 2,3.5_MetadataFormat_Metadata_EQPX_SDK_2.0_Format"),
            0);
  const Bag bag = Bag::kFrontResults;
  EXPECT_EQ(store.get_string(bag, "CSkewDetect.Device_Manufacturer.String"), "Acme 1");
  EXPECT_EQ(store.get_double(bag, "CSkewDetect.Focal_Length.Int"), 4.2);
  EXPECT_EQ(store.get_double(bag, "CSkewDetect.document_smaller_dim.double"), 5.08);
  EXPECT_EQ(store.get_double(bag, "CSkewDetect.external_page_corner_tr_x.double"), 3.5);
  EXPECT_EQ(store.get_double(bag, "CSkewDetect.external_page_corner_br_y.double"), 0);
  EXPECT_FALSE(setting("CSkewDetect.use_external_page_corners.Bool", Bag::kBackResults));
  EXPECT_EQ(store.get_string(bag, "MetadataFormat.String"), "Metadata_EQPX_SDK_2.0_Format");
}

TEST_F(OperationsString, MalformedValuesAreRefused) {
  // Bad values mostly give -1007, while the bodies of inline settings have a code for each syntax:
  // -1010 for brackets, -1011 for XML and -1012 for JSON. A barcode length may be neither negative
  // nor beyond the string's end, as 5 is for "abc". A blank before a file name's bracket is
  // refused too.
  const std::pair<std::string, int> cases[] = {
      {"_DeviceType_x", -1007},
      {"_DoSharpen_4", -1007},
      {"_DoDespeck_", -1007},
      {"_DocDimSmall_nan", -1007},
      {"_DoBarcodeDetection__DoHoleFill_", -1007},
      {"_DoBarcodeDetection_1,17", -1007},
      {"_Do90DegreeRotation_12", -9},
      {"_ExtractedFields_2,A,1,2,3,4", -1007},
      {kBarcodeHead + "1,-1,", -1007},
      {kBarcodeHead + "1,5,abc", -1007},
      {"_ExternalTextLinesFront_nothing", -1007},
      {"_ExternalTextLinesFront_\"Text Lines\":{\"Num\": 2000000000}", -1006},
      {"_LoadInlineSetting_a=1", -1007},
      {"_LoadInlineSetting_[a]", -1010},
      {"_LoadSetting_<Property Name=\"a\">", -1011},
      {"_LoadInlineSetting_{\"a\": null}", -1012},
      {"_LoadSettingsFromFile_ <a.ini>", -1007},
      {"_LoadSettingsFromFile_<" + path_of("missing.ini") + ">", -2},
      {"_LoadOperationsStringTokensFromFile_<a.txt>", -1007},
  };
  for (const auto& [operations, status] : cases) EXPECT_EQ(parse(operations), status) << operations;
}

TEST_F(OperationsString, DocumentContentIsNeverTakenForTokens) {
  // Every token in here would have an effect if it were read as one. The length written before the
  // payload is what makes it plain data.
  const std::string payload = "a,_ScalingMode_2.4_LoadBackImage_<x>_ExternalTextLinesBack_" +
                              std::string(2500, '.') + "_DoHoleFill_";
  const std::string text = "_ExternalBarcodeBack_";
  ASSERT_EQ(parse("_DoCropCorrection_" + kBarcodeHead + "2," + std::to_string(payload.size()) +
                  "," + payload + "_ExternalTextLinesFront_" +
                  json_lines({json_line("MP", "NAME", text, 21, {{text, 21}})}) + "_DoSharpen_1"),
            0);
  // Both document tokens are cut out with their contents, and the commands around them close up.
  EXPECT_EQ(parsed.commands, "_DoCropCorrection__DoSharpen_1");
  EXPECT_FALSE(legacy_scaling_mode());
  EXPECT_TRUE(parsed.report.barcodes && parsed.report.machine_print);

  const barcode_type barcode = CBarcode_LoadResults(store, Bag::kFrontResults).at(0);
  // The stored value is cut at 2500 bytes, yet the parser must step over the full stated length to
  // find the next token.
  EXPECT_EQ(std::string_view(barcode.value), payload.substr(0, 2500));
  EXPECT_EQ(barcode.direction, BarcodeDirection::kTopToBottom);
  // Direction 2 runs from the middle of the top edge, (0 + 10) / 2 = 5, down to y = 4.
  EXPECT_EQ(std::tuple(barcode.start.x, barcode.start.y, barcode.end.y), std::tuple(5, 0, 4));
  EXPECT_EQ(CFindText_LoadResults(store, Bag::kFrontResults).lines.at(0).label, "NAME");
}

// One barcode more refuses the whole string; the extra one is not quietly dropped.
TEST_F(OperationsString, ASideTakes63Barcodes) {
  std::string operations;
  for (int i = 0; i < 63; ++i) operations += kBarcodeHead + "1,1,x";
  EXPECT_EQ(parse(operations), 0);
  EXPECT_EQ(parse(operations + kBarcodeHead + "1,1,x"), -1007);
}

TEST_F(OperationsString, SettingsFilesLoadTheCommonAndTheNamedSection) {
  // The same settings in three syntaxes. The 9s and the 8 sit outside the wanted sections and
  // would show a section read too far. The XML text is unescaped twice, &amp;lt; to &lt; to <, and
  // the brace inside the JSON comment must not close its section. A null is accepted there because
  // the key is a comment.
  const std::pair<const char*, const char*> files[] = {
      {"a.ini",
       "[ZUNTAB]\r\nn.Int = 1 ; one\r\n[OTHER]\nn.Int=9\n[ZUNTAB_B]\nn.Int=8\n"
       "[ZUNTAB_A]\ns.String = \"x <y\""},
      {"a.XML",
       "<ZUNTAB>\n <Property Name=\"Comment1\"/>\n <Property Name=\"n.Int\" Value=\"1\"/>\n"
       "</ZUNTAB>\n<Property Name=\"n.Int\" Value=\"9\"/>\n"
       "<ZUNTAB_A>\n<Property Name=\"s.String\" Value=\"x &amp;lt;y\"/>\n</ZUNTAB_A>"},
      {"a.json",
       "{\n\"ZUNTAB\":\n{\n\"comment\": null,\n\"n.Int\": 1, \"Comment\": \"}\"\n},\n\"n.Int\": "
       "9,\n"
       "\"ZUNTAB_A\": {\n\"s.String\": \"x <y\"\n}\n}"},
  };
  for (const auto& [name, contents] : files) {
    const std::string load = "_LoadSettingsFromFile_<" + write_file(name, contents) + ">";
    ASSERT_EQ(parse(load), 0) << name;
    EXPECT_FALSE(store.get_string(Bag::kDefaults, "s.String")) << name;
    // The process name selects the section ZUNTAB_A, even though its token follows the load token.
    ASSERT_EQ(parse(load + "_ProcessID_<A>"), 0) << name;
    EXPECT_EQ(setting("n.Int"), 1) << name;
    EXPECT_EQ(store.get_string(Bag::kDefaults, "s.String"), "x <y") << name;
  }
}

TEST_F(OperationsString, TokenFilesAreSplicedIn) {
  // 912 characters, ending in blanks that the quotes must preserve.
  const std::string long_run = "_DoHoleFill_" + std::string(900, ' ');
  const std::pair<const char*, std::string> files[] = {
      {"t.ini", "[ZUNTAB]\na=1\n[OPERATIONS_STRING_TOKENS]\nOPERATIONS_STRING_TOKENS=\"" +
                    long_run + "\"\nOPERATIONS_STRING_TOKENS = _DoDespeck_2\n[OTHER]\na=1"},
      {"t.xml",
       "<OPERATIONS_STRING_TOKENS>\nnote\n<Property Name=\"OPERATIONS_STRING_TOKENS\" Value=\"" +
           long_run +
           "\"/>\n<Property Name=\"OPERATIONS_STRING_TOKENS\" Value=\"_DoDespeck_2\"/>\n"
           "</OPERATIONS_STRING_TOKENS>\n<Property Name=\"a\" Value=\"1\"/>"},
      {"t.json", "{\n\"OPERATIONS_STRING_TOKENS\": {\n\"OPERATIONS_STRING_TOKENS\": \"" + long_run +
                     "\",\n\"OPERATIONS_STRING_TOKENS\": \"_DoDespeck_2\"\n}\n}"},
  };
  std::string operations;
  std::string expected;
  for (const auto& [name, contents] : files) {
    // The comma follows the closing bracket, so it belongs to the outer string and must remain
    // after the spliced tokens.
    operations += "_LoadOperationsStringTokensFromFile_<" + write_file(name, contents) + ">,";
    // A key that repeats within the section adds to the run in file order instead of replacing the
    // earlier value.
    expected += long_run + "_DoDespeck_2,";
  }
  ASSERT_EQ(parse(operations), 0);
  EXPECT_EQ(std::string_view(parsed.commands), expected);
  const std::string other_key = write_file("bad.ini", "[OPERATIONS_STRING_TOKENS]\na=_DoHoleFill_");
  // A different key in the token section is an error, not something to skip.
  EXPECT_EQ(parse("_LoadOperationsStringTokensFromFile_<" + other_key + ">"), -1007);
}

TEST_F(OperationsString, ImagesComeFromFilesUnlessGiven) {
  const std::string path = path_of("front.jpg");
  const Image photo = make_image({1500, 1000, 8, 1, 72, 72}, 0);
  ASSERT_EQ(EQPX_WriteImageToFile(path.c_str(), 2, 80, "Artist: A\n", photo.record()), 0);
  const std::string load = "_LoadFrontImage_<" + path + ">_LoadFrontImage_<missing>";
  // With an image given, neither name is opened, so the missing file does no harm.
  ASSERT_EQ(parse(load), 0);
  EXPECT_EQ(parsed.front.format.width, 40);

  front = {};
  EXPECT_EQ(parse(""), -2);
  // Now the file is needed. The first name is used, or the missing second one would fail the
  // parse.
  ASSERT_EQ(parse(load), 0);
  EXPECT_TRUE(parsed.front.metadata.starts_with("Artist: A\n"));
  // The pixels' format is unchanged, but the file's 72 dpi is stored as 111.
  EXPECT_EQ(store.find_image(Bag::kFrontResults, "Image")->format(),
            photo.format().at_dpi(111, 111));
  EXPECT_EQ(setting("input_image_color_format"), 2);
}

TEST_F(OperationsString, SidesMustMatch) {
  // Sides may differ in depth and somewhat in width: 50 against 40 passes, 51 does not.
  back = make_image({50, 30, 1, 1, 100, 100}, 0);
  ASSERT_EQ(parse("_DeviceType_0_Do90DegreeRotation_1"), 0);
  EXPECT_TRUE(parsed.duplex);
  // The back turns the opposite way to the front, so 1 quarter turn there is 4 - 1 = 3 here.
  EXPECT_EQ(setting("DetectOrientation.Found.back"), 3);
  EXPECT_EQ(setting("output_image_color_format", Bag::kBackSettings), 3);

  back = make_image({51, 30, 1, 1, 100, 100}, 0);
  EXPECT_EQ(parse("_DeviceType_0"), -4);
  // The width is still 51, so -3 also shows that resolution is checked before size.
  back.set_dpi(100, 101);
  EXPECT_EQ(parse("_DeviceType_0"), -3);
}

TEST_F(OperationsString, LegacyScalingRaisesLowResolutions) {
  ASSERT_EQ(parse("_ScalingMode_2.4"), 0);
  // The front's 100 dpi counts as 200 in this mode, while 96 is too low and is refused.
  EXPECT_EQ(parsed.front.format.x_dpi, 200);
  front.set_dpi(96, 96);
  EXPECT_EQ(parse("_DeviceType_0_ScalingMode_2.4"), -3);
}

TEST_F(OperationsString, SaveNamesNeedTheirBrackets) {
  std::optional<String> path;
  // Looking for the front's name ignores the unclosed bracket in the back's token.
  EXPECT_OK(find_save_path("_SaveFrontImage_<a.jpg>_SaveBackImage_<b", PageSide::kFront, path));
  EXPECT_EQ(path, "a.jpg");
  EXPECT_EQ(find_save_path("_SaveBackImage_<b", PageSide::kBack, path), Status::kOperationsString);
  // The brackets are sound here; the name of 255 characters is too long.
  EXPECT_EQ(find_save_path("_SaveBackImage_<" + std::string(255, 'b') + ">", PageSide::kBack, path),
            Status::kOperationsString);
}

TEST_F(OperationsString, DamagedStringsGetAStatus) {
  // Touches many value parsers at once. The text lengths count characters, not bytes: an escaped
  // quote is one, and G with its combining tilde is one, which makes 4 with the é and the blank.
  const std::string sound =
      "_DoPreview_3_DoBarcodeDetection_1,2_ExtractedFields_1,A,1,2,3,4_UsePrecropROI_1,2,3" +
      kBarcodeHead + "3,2,ab_LoadInlineSetting_{\"a\":\"b\"}_LoadInlineSetting_[a=\"b\"]" +
      "_LoadSetting_<Property Name=\"a\" Value=\"&lt;\"/>_ExternalTextLinesBack_" +
      json_lines({json_line("HP", "a\\u000Ab", "é\\\" G̃", 4, {{"é\\\"", 2}, {"G̃", 1}})});
  // The undamaged string must parse, or the damaged copies might all stop at the same early error.
  ASSERT_EQ(parse(sound), 0);
  // A fixed seed repeats the same damage on each run, so a failure can be reproduced.
  std::mt19937 chance(1);
  // Damage may happen to leave a valid string, so 0 is accepted beside the negative codes.
  for (int i = 0; i < 3000; ++i) EXPECT_LE(parse(damaged(sound, chance)), 0);
}

}  // namespace
}  // namespace eqpx
