// The option value maps, the platform's readings of page values, base64, and the shared forms.
#include <gtest/gtest.h>

#include "test_host.h"
#include "webshellplugin/bridge/corner_dictionary.h"
#include "webshellplugin/bridge/extraction/quick_extraction_form.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/platform/base64.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::testing {
namespace {

using bridge::tvxHelperMethods;

// One row of the reading table. `read` is a plain function pointer, so one loop can run static
// readers from several tables, provided each takes a text and answers an int.
struct NameCase {
  int (*read)(std::string_view);
  std::string_view name;
  int value;
};

// Whether case counts depends on the reader: "MimeType_Png" and "mimetype_png" both read as 2,
// while the barcode reader takes "QR" as 3 and "qr" as 0. A name that a table lacks reads as 0 and
// raises no error, so "image/png" gives 0. Readers that look alike keep separate tables:
// "CROP_QUICKANALYSIS" is 3 among the crop options and 0 among the crop types.
TEST(ValueMaps, ReadNamesByTheirTables) {
  const NameCase cases[] = {
      {tvxHelperMethods::mimeTypefromString, "mimetype_png", 2},
      {tvxHelperMethods::mimeTypefromString, "MimeType_Png", 2},
      {tvxHelperMethods::mimeTypefromString, "image/png", 0},
      {tvxHelperMethods::mimeTypefromString, "mimetype_jpg", 1},
      {tvxHelperMethods::mimeTypefromString, "MIMETYPE_TIF", 3},
      {tvxHelperMethods::rotateOptionsFromString, "rotate_auto", 4},
      {tvxHelperMethods::rotateTypeFromString, "rotate_auto", 4},
      {tvxHelperMethods::rotateTypeFromString, "ROTATE_45", 0},
      {tvxHelperMethods::cropOptionsFromString, "CROP_QUICKANALYSIS", 3},
      {tvxHelperMethods::cropTypeFromString, "CROP_QUICKANALYSIS", 0},
      {tvxHelperMethods::getBarcodeEnumFromString, "qr", 0},
      {tvxHelperMethods::getBarcodeEnumFromString, "QR", 3},
      {tvxHelperMethods::getBarcodeEnumFromString, "END_OF_VALID_SETTINGS", 14},
      {tvxHelperMethods::getBarcodeDataEnumString, "BASE_64", 2},
      {tvxHelperMethods::getBarcodeDirectionEnumFromString, "BOTTOM_UP", 4},
  };
  for (const NameCase& entry : cases) EXPECT_EQ(entry.read(entry.name), entry.value) << entry.name;
}

// One row of the opposite direction, from number to name. `expected` only views its text, so rows
// must be built from literals or other storage that outlives the table.
struct ValueCase {
  std::string (*name)(int);
  int value;
  std::string_view expected;
};

// Naming does not simply undo reading. "mimetype_jpg" reads as 1, yet 1 is named "MIMETYPE_JPEG";
// "END_OF_VALID_SETTINGS" reads as 14 among the barcodes, yet is the name of 12, and 14 is named
// "UNKNOWN". Code that sends a value out and reads it back cannot count on getting the same
// number.
TEST(ValueMaps, NameValuesInUpperCase) {
  const ValueCase cases[] = {
      {tvxHelperMethods::getQAFImageMimeType, 1, "MIMETYPE_JPEG"},
      {tvxHelperMethods::getQAFRotationOptions, 0, "ROTATE_NONE"},
      {tvxHelperMethods::getBarcodeTypeFromEnum, 0, "UNKNOWN"},
      {tvxHelperMethods::getBarcodeTypeFromEnum, 12, "END_OF_VALID_SETTINGS"},
      {tvxHelperMethods::getBarcodeTypeFromEnum, 13, "UNKNOWN"},
      {tvxHelperMethods::getBarcodeTypeFromEnum, 14, "UNKNOWN"},
      {tvxHelperMethods::getBarcodeDirectionFromEnum, 5, "END_OF_VALID_SETTINGS"},
      // Outside a table: its first name.
      {tvxHelperMethods::getTVXCropType, 7, "CROP_NONE"},
      {tvxHelperMethods::getQAFFileRepresentation, -1, "FILE_REP_UNKNOWN"},
  };
  for (const ValueCase& entry : cases)
    EXPECT_EQ(entry.name(entry.value), entry.expected) << entry.value;
}

TEST(CornerDictionary, TakesEachNumberForm) {
  const kit::tvxQAFTetragon tetragon{{10.5, 20}, {30, 0}, {0, 40}, {1, 2}};
  const host::Dictionary doubles =
      bridge::cornerDictionary(tetragon, bridge::CornerNumbers::Double);
  // The kind is checked apart from the value, since the form chosen decides which number type the
  // page receives for the same corner.
  EXPECT_EQ(host::Value(doubles).find("TopLeft")->find("x")->kind(), host::Kind::Double);
  EXPECT_EQ(*host::Value(doubles).find("TopLeft")->find("x"), host::Value(10.5));
  EXPECT_EQ(*host::Value(doubles).find("TopLeft")->find("y"), host::Value(20.0));
  const host::Value singles = bridge::cornerDictionary(tetragon, bridge::CornerNumbers::Single);
  EXPECT_EQ(singles.find("TopLeft")->find("x")->kind(), host::Kind::Float);
  const host::Value texts = bridge::cornerDictionary(tetragon, bridge::CornerNumbers::FixedText);
  // The fixed text has six decimals even for a whole number, so 40 becomes "40.000000".
  EXPECT_EQ(*texts.find("BottomLeft")->find("y"), host::Value("40.000000"));

  // Reading accepts numbers and numeric texts, even mixed within one corner. The unknown "Middle"
  // and the null "TopLeft" do not stop the other corners from being read.
  kit::tvxQAFTetragon read;
  bridge::applyCornerDictionary(
      *fromJson(R"({"BottomLeft": {"x": 10, "y": "20"}, "BottomRight": {"x": "30", "y": 40},
                  "Middle": {"x": 1}, "TopLeft": null})")
           .asDictionary(),
      read);
  EXPECT_EQ(read.bottomLeft, (kit::Point{10, 20}));
  EXPECT_EQ(read.bottomRight, (kit::Point{30, 40}));
  EXPECT_EQ(read.topLeft, (kit::Point{0, 0}));
}

struct FlagCase {
  const char* json;
  bool flag;
};

// A number is true when it is not zero, without being cut to an integer first, so 0.5 is true. A
// text is judged by its start: spaces, a sign and zeros are passed over, and then a digit from 1
// to 9 or a letter such as T or y makes it true. "  +007" thus comes down to 7 and is true, while
// "-0" has nothing left and is false. Null and arrays are false.
TEST(Coercions, ReadFlagsByTheNumberOrTextRule) {
  const FlagCase cases[] = {{"1", true},       {"0", false},      {"0.5", true},
                            {"true", true},    {"false", false},  {"\"yes\"", true},
                            {"\"no\"", false}, {"\"T\"", true},   {"\"  +007\"", true},
                            {"\"00\"", false}, {"\"-0\"", false}, {"\"9x\"", true},
                            {"null", false},   {"[1]", false},    {"\"\"", false}};
  for (const FlagCase& entry : cases)
    EXPECT_EQ(platform::boolValue(fromJson(entry.json)), entry.flag) << entry.json;
}

// Texts are read as far as they form a number, and the rest is dropped. Fractions are cut toward
// zero, so -2.9 gives -2, and values beyond the int range stop at its ends.
TEST(Coercions, ReadLeadingNumbersAndSaturate) {
  EXPECT_EQ(platform::intValue(fromJson("\"12abc\"")), 12);
  EXPECT_EQ(platform::intValue(fromJson("\" -3.9\"")), -3);
  EXPECT_EQ(platform::intValue(fromJson("300.7")), 300);
  EXPECT_EQ(platform::intValue(fromJson("-2.9")), -2);
  EXPECT_EQ(platform::intValue(fromJson("\"99999999999\"")), 2147483647);
  // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
  EXPECT_EQ(platform::intValue(fromJson("-1e300")), -2147483647 - 1);
  EXPECT_EQ(platform::intValue(fromJson("\"abc\"")), 0);
  EXPECT_FLOAT_EQ(platform::floatValue(fromJson("\" 2.125xyz\"")), 2.125f);
  EXPECT_DOUBLE_EQ(platform::doubleValue(fromJson("\"2.5e1\"")), 25);
  EXPECT_EQ(platform::fixedText(2.125), "2.125000");
  EXPECT_EQ(platform::shortestText(0.5), "0.5");
  // A JSON true is described as a number, "1".
  EXPECT_EQ(platform::description(fromJson("true")), "1");
  // Percent signs come through unchanged, so the text is not treated as a format.
  EXPECT_EQ(platform::description(fromJson("\"%s%n\"")), "%s%n");
}

TEST(StrictBase64, RoundTripsAndRefusesAnythingNotStrict) {
  // The lengths cover each remainder by three, and so each padding: "f" needs two signs, "fo" one
  // and "foo" none.
  for (std::string_view text : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const std::string encoded = platform::base64Encode(bytes);
    EXPECT_EQ(platform::base64Decode(encoded), bytes) << encoded;
  }
  // These bytes reach the two symbols of the standard alphabet: their bits split into 62, 63 and
  // 60, which are "+", "/" and "8", and one "=" fills the group.
  EXPECT_EQ(platform::base64Encode(std::vector<std::uint8_t>{0xfb, 0xff}), "+/8=");
  // Whitespace, missing, misplaced or surplus padding, a prefix, and data after the padding each
  // refuse the whole text; nothing is skipped or partly decoded.
  for (std::string_view bad :
       {"Zm9v\n", "Zm9", "Zm=v", "Zm9v====", "data:Zm9v", "Zm 9v", "====", "Zg==Zg=="}) {
    EXPECT_FALSE(platform::base64Decode(bad)) << bad;
  }
}

TEST(QuickExtractionForm, ReadsBarcodesAndPaddingsByItsRules) {
  kit::TVXQuickExtractionSettings settings;
  // Set to a value other than zero so that a null, which keeps it, can be told from an absent key,
  // which clears it.
  settings.faceTopPadding = 5;
  ASSERT_TRUE(bridge::readQuickExtractionSettings(
      *fromJson(R"({"barcodes": ["QR", "Code39"], "faceLeftPadding": 1.5, "faceTopPadding": null})")
           .asDictionary(),
      settings));
  // The codes follow the page's order and come from a different table than the barcode names
  // above, where "QR" is 3.
  EXPECT_EQ(settings.barcodes, (std::vector<int>{8, 4}));
  EXPECT_EQ(settings.faceLeftPadding, 1.5f);
  EXPECT_EQ(settings.faceTopPadding, 5.0f);    // null keeps
  EXPECT_EQ(settings.faceRightPadding, 0.0f);  // absent sets 0

  // The 7 marks the list as untouched: a refused form must leave the earlier barcodes in place.
  // Lists of unknown names, an empty list, a missing key, a number as an entry and a bare text are
  // all refused.
  kit::TVXQuickExtractionSettings kept;
  kept.barcodes = {7};
  for (const char* bad : {R"({"barcodes": ["qr", "ean13"]})", R"({"barcodes": []})", R"({})",
                          R"({"barcodes": [8]})", R"({"barcodes": "qr"})"}) {
    EXPECT_FALSE(bridge::readQuickExtractionSettings(*fromJson(bad).asDictionary(), kept)) << bad;
    EXPECT_EQ(kept.barcodes, std::vector<int>{7});
  }
  // A null differs from a missing key here: it is accepted and keeps the earlier list, and the
  // paddings are still read.
  ASSERT_TRUE(bridge::readQuickExtractionSettings(
      *fromJson(R"({"barcodes": null, "faceBottomPadding": 2})").asDictionary(), kept));
  EXPECT_EQ(kept.barcodes, std::vector<int>{7});
  EXPECT_EQ(kept.faceBottomPadding, 2.0f);
}

TEST(QuickExtractionForm, ListsFieldsWithEdgesAsTexts) {
  // The four location numbers pass through in order with nothing subtracted: "width" and "height"
  // carry the third and fourth, 110 and 70, not the distances 100 and 50 from the first two.
  const host::Array list =
      bridge::getJSONDictionaryFromDataFields({{"DocNo", "X1", 0.87, {10, 20, 110, 70}}});
  // The expected text is parsed and written again so that its spaces and line breaks do not matter
  // in the comparison.
  EXPECT_EQ(toJson(list), toJson(fromJson(R"([{"fieldName": "DocNo", "fieldValue": "X1",
      "fieldConfidence": "0.870000",
      "fieldLocation": {"x": "10", "y": "20", "width": "110", "height": "70"}}])")));
}

}  // namespace
}  // namespace webshell::testing
