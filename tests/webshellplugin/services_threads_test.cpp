// Capture-server progress and extraction results arriving on kit threads while the page adds
// and removes listeners and document types. Run under the thread sanitizer.
#include <gtest/gtest.h>

#include "test_host.h"

namespace webshell::testing {
namespace {

constexpr int kRounds = 40;

TEST(ThreadsCaptureServer, ProgressAndFetchedTypesWhileThePageChangesListenersAndTypes) {
  TestHost host;
  standin::Scripts& scripts = host.kit().scripts();
  host.answer("qahCaptureServerCreate", R"([{"serverUrl": "u", "serverType": "SERVER_WBN"}])");
  const Answer type = host.answer("qahCreateDocumentTypeWithFieldTypes", R"([[{"name": "a"}]])");
  const std::string documentID = *host.answer("qahCreateDocumentWithDocumentType",
                                              "[\"" + *type.at("typeName").asString() + "\"]")
                                      .at("documentID")
                                      .asString();
  for (int i = 0; i < kRounds; ++i) {
    auto fetched = std::make_shared<kit::tvxQAHDocumentType>();
    fetched->typeName = "Fetched" + std::to_string(i % 4);
    scripts.captureServer.queue(
        {0, std::nullopt, {}, std::nullopt, nullptr, {{10, "J"}, {90, "J"}}});
    scripts.captureServer.queue({0, std::nullopt, {}, std::nullopt, fetched});
  }
  for (int i = 0; i < kRounds; ++i) {
    host.call("qahCaptureServerSubmitDocument", "[\"" + documentID + "\"]",
              "s" + std::to_string(i));
    host.call("qahCaptureServerGetDocumentType", R"(["t"])", "t" + std::to_string(i));
    host.call(
        i % 2 ? "qahCaptureServerremoveProgressListener" : "qahCaptureServeraddProgressListener",
        "[]", "P");
    host.call("qahCreateDocumentTypeWithFieldTypes", "[[]]", "c");
    host.call("qahDeleteDocumentTypes", "[[\"Fetched" + std::to_string(i % 4) + "\"]]", "d");
    host.call("qahGetDocumentTypes", "[]", "g");
  }
  host.settle();
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(host.answersFor("s" + std::to_string(i)).size(), 1u) << i;
    EXPECT_EQ(host.answersFor("t" + std::to_string(i)).size(), 1u) << i;
  }
  for (const Answer& answer : host.answersFor("P")) {
    const host::Value* percent = answer.message.find("ProgressPercent");
    if (percent) {
      EXPECT_EQ(answer.origin, Origin::Kit);
    }
  }
}

TEST(ThreadsExtraction, ResultsWhileThePageAddsAndRemovesListeners) {
  TestHost host;
  standin::Scripts& scripts = host.kit().scripts();
  const std::string imageID = host.storePicture(testPicture(16, 16));
  for (int i = 0; i < kRounds; ++i) {
    auto result = std::make_shared<kit::TVXIDExtractionResult>();
    result->fields.push_back({"F", std::to_string(i), 0.5, {}});
    result->faceImageField = kit::TVXImageField{host.kit().newImageWithImage(testPicture(4, 4))};
    scripts.idExtraction.queue({result, std::nullopt, std::nullopt, testPicture(3, 3)});
    scripts.quickExtraction.queue(
        {std::vector<kit::TVXDataField>{{"Q", "v", 1, {}}}, testPicture(2, 2)});
  }
  const std::string quoted = "[\"" + imageID + "\"]";
  // The extractor takes this service as its delegates when the listeners are first added.
  host.answer("qagODEAddOnDeviceExtractionListener", "[]", "E");
  host.answer("qagODEAddFrontProcessedImageListener", "[]", "F");
  for (int i = 0; i < kRounds; ++i) {
    host.call("qagODEExtractData", R"([{"region": "EUROPE"}])", "x");
    host.call("qagQEQuickExtract", quoted, "q");
    const bool add = i % 2 == 0;
    host.call(
        add ? "qagODEAddOnDeviceExtractionListener" : "qagODERemoveOnDeviceExtractionListener",
        "[]", "E");
    host.call(
        add ? "qagODEAddFrontProcessedImageListener" : "qagODERemoveFrontProcessedImageListener",
        "[]", "F");
    host.call(add ? "qagQEAddQuickExtractionListener" : "qagQERemoveQuickExtractionListener", "[]",
              "Q");
    host.call("qafGetTotalImages", "[]", "n");
  }
  host.settle();
  EXPECT_EQ(host.answersFor("x").size(), static_cast<std::size_t>(kRounds));
  EXPECT_TRUE(host.answersFor("q").empty());
  // Every processed image and quick face was stored, heard or not; an extraction's face only
  // when its result was heard.
  int heard = 0;
  for (const Answer& answer : host.answersFor("E"))
    heard += answer.message.find("faceImage") != nullptr;
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(1 + 2 * kRounds + heard));
}

}  // namespace
}  // namespace webshell::testing
