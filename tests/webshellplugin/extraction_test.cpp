// On-device ID extraction and the quick extractor through `exec`, over the stand-in kit's
// scripted extractors and its folder-backed local provider.
#include <filesystem>

#include <gtest/gtest.h>

#include "test_host.h"

namespace webshell::testing {
namespace {

// Drives on-device extraction and the quick extractor through named actions with JSON arguments,
// then checks both the answers and the values that reached the kit. A test queues scripted results
// first, calls the action that uses them up, and reads what a listener heard by its callback id.
// The answer to adding a listener comes under that same id, so events start at index 1 and a count
// is one more than the events. On-device extraction needs the provider set before the listener is
// added, since setting it makes a new extractor.
constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";

// GoogleTest builds a new fixture for each test, so the host, its stored images and its recorded
// calls start afresh; the exact counts below rely on that.
class Extraction : public ::testing::Test {
 protected:
  standin::Scripts& scripts() { return host.kit().scripts(); }
  // Puts the text in unescaped, so it must hold no quote or backslash.
  std::string quoted(const std::string& text) { return "[\"" + text + "\"]"; }
  // The folder must exist for US with type 0 to find a project of its own. A failed ASSERT here
  // leaves only this helper, not the test that called it.
  void useLocalProvider() {
    std::filesystem::create_directories(host.documents() + "/projects/US_IDType0/1.0");
    host.answer("qagLocalProjectProvider", quoted(host.documents() + "/projects"));
    ASSERT_TRUE(host.answer("qagODESetProvider", R"([{"provider": 0}])").ok());
  }
  // Makes a new object on each call, so a test can add a face image or a barcode flag without
  // changing another's result.
  std::shared_ptr<kit::TVXIDExtractionResult> dobResult() {
    auto result = std::make_shared<kit::TVXIDExtractionResult>();
    result->fields.push_back({"DOB", "800101", 0.87, {10, 20, 110, 70}});
    return result;
  }

  TestHost host;
};

TEST_F(Extraction, ExtractsOnTheDeviceAndSendsTheFieldsToTheListener) {
  // Must run before `useLocalProvider`, while neither provider has been created.
  EXPECT_EQ(host.answer("qagODESetProvider", R"([{"provider": 0}])").message,
            host::Value("LocalProjectProvider Object was not created"));
  EXPECT_EQ(host.answer("qagODESetProvider", R"([{"provider": 1}])").message,
            host::Value("ServerProjectProvider Object was not created"));
  host.answer("qagODEAddOnDeviceExtractionListener", "[]", "early");
  useLocalProvider();
  EXPECT_EQ(scripts().calls.last("idExtractor.init").values, host::Array{true});
  const std::string a = host.storePicture(testPicture(30, 20));

  // A listener added before the provider was set hears nothing from the new extractor.
  scripts().idExtraction.queue({dobResult()});
  EXPECT_TRUE(
      host.answer("qagODEExtractData", R"([{"region": "US", "frontImageId": ")" + a + "\"}]").ok());
  // The one answer is that of adding the listener.
  EXPECT_EQ(host.answersFor("early").size(), 1u);

  host.answer("qagODEAddOnDeviceExtractionListener", "[]", "E");
  // Logging is on before the extraction, so the search of the system log below covers what a
  // logged extraction writes.
  host.answer("qamEnableLogging");
  scripts().idExtraction.queue({dobResult()});
  host.answer("qagODEExtractData", R"([{"region": "US", "frontImageId": ")" + a + "\"}]");
  // The request names no IDType, which gives type 0 and so "US_IDType0"; the missing back image
  // goes as null and the missing barcodes as empty arrays.
  EXPECT_EQ(scripts().calls.last("idExtractor.extract").values,
            (host::Array{0, "US_IDType0", a, nullptr, host::Array{}, host::Array{}, false, false,
                         false}));
  const std::vector<Answer> events = host.answersFor("E");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].origin, Origin::Kit);
  // Numbers reach the listener as strings: 0.87 becomes "0.870000", with six decimals.
  EXPECT_EQ(events[1].message, fromJson(R"({"extractionResults": [{"fieldName": "DOB",
      "fieldValue": "800101", "fieldConfidence": "0.870000",
      "fieldLocation": {"x": "10", "y": "20", "width": "110", "height": "70"}}],
      "eventType": "eventRaised"})"));
  for (const std::string& line : host.platform().systemLog().lines())
    EXPECT_EQ(line.find("800101"), std::string::npos) << line;

  // Region names are matched by case. A numeric type of 2 is refused with the same message, while
  // "1" and true are both taken as type 1.
  EXPECT_EQ(host.answer("qagODEExtractData", R"([{"region": "us"}])").message,
            host::Value("Please specify region for extraction"));
  EXPECT_EQ(host.answer("qagODEExtractData", R"([{"region": "US", "IDType": 2}])").message,
            host::Value("Please specify region for extraction"));
  // No project for the region and type: the combined project. No fields and no error: no event.
  scripts().idExtraction.queue({std::make_shared<kit::TVXIDExtractionResult>()});
  host.answer("qagODEExtractData", R"([{"region": "AFRICA", "IDType": "1",
      "frontBarcodeArray": [{"value": "v", "type": "QR", "dataFormat": "ASCII"}]}])");
  const host::Array extracted = scripts().calls.last("idExtractor.extract").values;
  EXPECT_EQ(extracted.at(1), host::Value("CombinedIDs"));
  EXPECT_EQ(extracted.at(4), (host::Value(host::Array{host::Array{"v", 3, 1, 0}})));
  // Still the added listener's answer and one event: neither the two refused calls nor the empty
  // result raised another.
  EXPECT_EQ(host.answersFor("E").size(), 2u);
  // The name is put together from region and type without needing a project: no CANADA folder was
  // made, yet there is no fall back to "CombinedIDs".
  EXPECT_EQ(
      host.answer("qagODEGetProjectName", R"([{"region": "CANADA", "IDType": true}])").message,
      host::Value("CANADA_IDType1"));
  EXPECT_EQ(host.answer("qagODEGetProjectName", R"([{"region": "us"}])").message,
            host::Value(kParametersIncorrect));
}

TEST_F(Extraction, ReportsFrontErrorsAndStoresImagesThatComeWithTheResult) {
  useLocalProvider();
  host.answer("qagODEAddOnDeviceExtractionListener", "[]", "E");
  host.answer("qagODEAddBackProcessedImageListener", "[]", "B");
  const kit::ErrorObject front{12, "front unreadable"};
  // A front error beside a back error fails; with a barcode read and fields it counts as success.
  scripts().idExtraction.queue({nullptr, front, kit::ErrorObject{13, "back"}});
  auto read = dobResult();
  read->isBarcodeRead = true;
  read->faceImageField = kit::TVXImageField{host.kit().newImageWithImage(testPicture(6, 8))};
  scripts().idExtraction.queue({read, front, std::nullopt, testPicture(4, 4), testPicture(5, 5)});
  // The first run takes the two errors, the second the barcode read with its images.
  for (int i = 0; i < 2; ++i) host.answer("qagODEExtractData", R"([{"region": "US"}])");
  const std::vector<Answer> events = host.answersFor("E");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].status, host::ResultStatus::Error);
  // Only the front error is sent; the back error's code 13 does not appear.
  EXPECT_EQ(
      events[1].message,
      fromJson(R"({"extractionFrontError": {"ErrorCode": 12, "ErrorDesc": "front unreadable"}})"));
  EXPECT_TRUE(events[2].ok());
  // The face image is stored and sent by ID, so its height can be asked for: 6, from
  // `testPicture(6, 8)`.
  const std::string faceID = *events[2].at("faceImage").find("ID")->asString();
  EXPECT_EQ(*host.answer("qafGetImageProperties", quoted(faceID)).at("height").asInteger(), 6);
  // Both processed images are stored; only the back one is heard, from the main queue.
  const std::vector<Answer> back = host.answersFor("B");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].origin, Origin::MainQueue);
  EXPECT_EQ(back[1].at("width"), host::Value(5));
  // One face image and two processed images make 3; the requests named no input image.
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(3));
}

TEST_F(Extraction, QuickExtractorKeepsItsSettingsAndAnswersTheListener) {
  EXPECT_TRUE(host.answer("qagQESetQuickExtractionSettings",
                          R"([{"quickExtractionSettings": {"barcodes": ["QR", "code39"],
                               "faceLeftPadding": 0.1}}])")
                  .ok());
  // The barcodes go as numbers in the order sent, and the three paddings left out become 0.
  EXPECT_EQ(scripts().calls.last("quickExtractor.init").values,
            (host::Array{host::Array{8, 4}, 0.1f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(host.answer("qagQESetQuickExtractionSettings",
                        R"([{"quickExtractionSettings": {"barcodes": ["qr", "ean13"]}}])")
                .message,
            host::Value(kParametersIncorrect));
  // Refused settings make no extractor, so the count stays at 2.
  EXPECT_EQ(scripts().calls.count("quickExtractor.init"), 2u);  // the default, then the set one

  const std::string a = host.storePicture(testPicture(10, 10));
  // A bad image id is answered to the caller itself, unlike the extractions below, whose results
  // go to the listener.
  EXPECT_EQ(host.answer("qagQEQuickExtract", R"(["zz"])").message,
            host::Value("The image id you have sent is not valid."));
  host.answer("qagQEAddQuickExtractionListener", "[]", "Q");
  scripts().quickExtraction.queue({std::vector<kit::TVXDataField>{}});
  scripts().quickExtraction.queue({std::nullopt, std::nullopt, kit::ErrorObject{3, "no barcode"}});
  scripts().quickExtraction.queue({std::nullopt, testPicture(3, 2)});
  // Settling after each call keeps the results in the order of the queued scripts.
  for (int i = 0; i < 3; ++i) {
    host.call("qagQEQuickExtract", quoted(a), "ignored");
    host.settle();
  }
  EXPECT_TRUE(host.answersFor("ignored").empty());
  const std::vector<Answer> results = host.answersFor("Q");
  ASSERT_EQ(results.size(), 4u);
  // Without a face image the key is still sent, as an empty string.
  EXPECT_EQ(results[1].message, fromJson(R"({"eventType": "eventRaised",
      "extractionResults": {"fields": [], "faceImage": ""}})"));
  EXPECT_EQ(results[2].message,
            fromJson(R"({"extractionError": {"ErrorCode": 3, "ErrorDesc": "no barcode"}})"));
  // A quick extraction error arrives with a success status, whereas the front error of on-device
  // extraction arrives as an error.
  EXPECT_TRUE(results[2].ok());
  EXPECT_EQ(*results[3].message.find("extractionResults")->find("faceImage")->find("height"),
            host::Value(3));

  // After a destroy the next action makes the default extractor again, and nobody listens.
  EXPECT_TRUE(host.answer("qagQEDestroy").ok());
  host.call("qagQEQuickExtract", quoted(a), "after");
  host.settle();
  // The empty barcode list shows that the settings made earlier did not outlive the destroy.
  EXPECT_EQ(scripts().calls.last("quickExtractor.init").values.at(0), host::Value(host::Array{}));
  EXPECT_EQ(host.answersFor("Q").size(), 4u);
}

}  // namespace
}  // namespace webshell::testing
