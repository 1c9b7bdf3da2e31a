// The capture server, the server extractor, the project providers and the bundle cache through
// `exec`, over the stand-in kit's scripted servers and its folder-backed bundles.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "test_conditions.h"
#include "test_host.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;
using standin::CaptureServerOutcome;

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";

class Servers : public ::testing::Test {
 protected:
  standin::Scripts& scripts() { return host.kit().scripts(); }
  // A stored document of one field and a page of one stored image.
  std::string storedDocument(std::string& imageID) {
    const Answer type = host.answer("qahCreateDocumentTypeWithFieldTypes", R"([[{"name": "a"}]])");
    const std::string typeName = *type.at("typeName").asString();
    const std::string documentID =
        *host.answer("qahCreateDocumentWithDocumentType", "[\"" + typeName + "\"]")
             .at("documentID")
             .asString();
    const std::string pageID = *host.answer("qahCreatePageObject").at("pageID").asString();
    imageID = host.storePicture(testPicture(20, 10));
    host.answer("qahAddImageToPage",
                R"([{"pageID": ")" + pageID + R"(", "imageID": ")" + imageID + "\"}]");
    host.answer("qahAddPageToDocument",
                R"([{"pageID": ")" + pageID + R"(", "documentID": ")" + documentID + "\"}]");
    return documentID;
  }

  TestHost host;
};

TEST_F(Servers, CaptureServerSubmitsADocumentWithProgressToTheListener) {
  host.answer("qahCaptureServeraddProgressListener", "[]", "P");
  EXPECT_EQ(
      host.answer("qahCaptureServerCreate", R"([{"serverUrl": "u", "serverType": "server_xelt"}])")
          .message,
      host::Value("Please provide a valid server type"));
  EXPECT_EQ(
      host.answer("qahCaptureServerCreate", R"([{"serverUrl": "", "serverType": "x"}])").message,
      host::Value("Please provide a valid server url"));
  EXPECT_TRUE(
      host.answer("qahCaptureServerCreate", R"([{"serverUrl": "u", "serverType": "server_wbn"}])")
          .ok());
  EXPECT_EQ(scripts().calls.last("captureServer.init").values, (host::Array{1, "u"}));

  std::string imageID;
  const std::string documentID = storedDocument(imageID);
  EXPECT_EQ(host.answer("qahCaptureServerSubmitDocument", R"(["nope"])").message,
            host::Value("The document id you have sent is not exist in our records."));
  EXPECT_EQ(scripts().calls.count("captureServer.submitDocument"), 0u);

  scripts().captureServer.queue(
      {0, std::nullopt, {}, std::nullopt, nullptr, {{50, "J"}, {100, "J"}}});
  const Answer submitted =
      host.answer("qahCaptureServerSubmitDocument", "[\"" + documentID + "\"]", "S");
  EXPECT_TRUE(submitted.ok());
  EXPECT_EQ(submitted.origin, Origin::Kit);
  EXPECT_TRUE(submitted.message.find("ErrorMsg"));
  const host::Value sent = scripts().calls.last("captureServer.submitDocument").values.at(0);
  EXPECT_EQ(*sent.find("documentID"), host::Value(documentID));
  EXPECT_EQ(*sent.find("fields"), host::Value(host::Array{"a"}));
  EXPECT_EQ(*sent.find("pages")->asArray()->at(0).find("images"),
            host::Value(host::Array{imageID}));
  const std::vector<Answer> progress = host.answersFor("P");
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(
      progress[1].message,
      fromJson(R"({"submissionJobID": "J", "ProgressPercent": 50, "eventType": "eventRaised"})"));
  EXPECT_EQ(*progress[2].message.find("ProgressPercent"), host::Value(100));

  // A result that is not 0 without an error object fails with the dictionary of code 0.
  scripts().captureServer.queue({7});
  const Answer failed = host.answer("qahCaptureServerSubmitDocument", "[\"" + documentID + "\"]");
  EXPECT_EQ(failed.status, host::ResultStatus::Error);
  EXPECT_EQ(failed.at("ErrorMsg"), host::Value("Success"));
  // Unscripted, the kit reports "not available".
  const Answer unscripted = host.answer("qahCaptureServerLogout");
  EXPECT_EQ(unscripted.status, host::ResultStatus::Error);
  EXPECT_EQ(unscripted.at("ErrorMsg"), host::Value("Not available"));
}

// A submission started before the listener was added reports to it once it is there.
TEST_F(Servers, HeldProgressReachesAListenerAddedAfterTheStart) {
  host.answer("qahCaptureServerCreate", R"([{"serverUrl": "u", "serverType": "SERVER_WBN"}])");
  std::string imageID;
  const std::string documentID = storedDocument(imageID);
  scripts().thread.hold();
  scripts().captureServer.queue({0, std::nullopt, {}, std::nullopt, nullptr, {{100, "J"}}});
  host.call("qahCaptureServerSubmitDocument", "[\"" + documentID + "\"]", "S");
  host.settle();
  EXPECT_TRUE(host.answersFor("S").empty());
  host.answer("qahCaptureServeraddProgressListener", "[]", "P");
  scripts().thread.release();
  host.settle();
  EXPECT_EQ(host.answersFor("S").size(), 1u);
  ASSERT_EQ(host.answersFor("P").size(), 2u);
  EXPECT_EQ(*host.answersFor("P")[1].message.find("submissionJobID"), host::Value("J"));
}

TEST_F(Servers, CaptureServerAnswersEachCompletionInItsForm) {
  host.answer("qahCaptureServerCreate", R"([{"serverUrl": "u", "serverType": "SERVER_VRL"}])");
  scripts().captureServer.queue({0});
  EXPECT_EQ(host.answer("qahCaptureServerRegisterDevice").message, host::Value(0));
  scripts().captureServer.queue({0, std::nullopt, {"t", 1}});
  EXPECT_EQ(host.answer("qahCaptureServerLogin", R"([{"userName": "n", "username": "x"}])").message,
            host::Value(host::Array{"t", 1}));
  EXPECT_EQ(scripts().calls.last("captureServer.login").values,
            (host::Array{"n", nullptr, nullptr, nullptr}));
  scripts().captureServer.queue({0, std::nullopt, {}, "job-1"});
  EXPECT_EQ(host.answer("qahCaptureServerStartJobService").message, host::Value("job-1"));
  auto fetched = std::make_shared<kit::tvxQAHDocumentType>();
  fetched->typeName = "Fetched";
  fetched->sourceServer = 2;
  scripts().captureServer.queue({0, std::nullopt, {}, std::nullopt, fetched});
  EXPECT_EQ(host.answer("qahCaptureServerGetDocumentType", R"(["Fetched"])").at("sourceServer"),
            host::Value("SERVER_VRL"));
  EXPECT_TRUE(host.answer("qahGetDocumentTypeProperties", R"(["Fetched"])").ok());
  scripts().captureServer.queue({3, kit::ErrorObject{20482, "x"}});
  EXPECT_EQ(host.answer("qahCaptureServerLoginAnonymously").at("ErrorMsg"),
            host::Value("Unable to write file"));

  std::string imageID;
  const std::string documentID = storedDocument(imageID);
  scripts().captureServer.queue({0});
  EXPECT_TRUE(host.answer("qahCaptureServerSendImageService", R"([{"documentID": ")" + documentID +
                                                                  R"(", "imageID": ")" + imageID +
                                                                  R"(", "submissionJobID": "J"}])")
                  .ok());
  EXPECT_EQ(scripts().calls.last("captureServer.sendImageService").values,
            (host::Array{documentID, imageID, "J", 0, false}));
  EXPECT_TRUE(host.answer("qahCaptureServerSetProperties", "[{}]").ok());
  EXPECT_EQ(host.answer("qahCaptureServerGetProperties").at("serverTimeout"), host::Value(0));
  EXPECT_EQ(host.answer("qahCaptureServerCancelSubmission", R"(["J"])").status,
            host::ResultStatus::Error);
  // Clean ends the listener without an answer to it, and the client.
  host.answer("qahCaptureServeraddProgressListener", "[]", "P");
  EXPECT_TRUE(host.answer("qahCaptureServerCleanCaptureServer").ok());
  EXPECT_EQ(host.answer("qahCaptureServerLogout").message,
            host::Value("Capture server object was not created"));
  EXPECT_EQ(host.answersFor("P").size(), 1u);
}

TEST_F(Servers, ServerExtractorSendsStoredImagesAndAnswersTheirResult) {
  EXPECT_EQ(host.answer("qahServerExtractorCreate", R"([{"serverUrl": "", "serverType": "bad"}])")
                .message,
            host::Value("Please provide a valid server url"));
  EXPECT_TRUE(
      host.answer("qahServerExtractorCreate", R"([{"serverUrl": "u", "serverType": "server_vrl"}])")
          .ok());
  EXPECT_EQ(
      host.answer("qahServerExtractorLogin", R"([{"username": "u", "password": null}])").message,
      host::Value("Please provide a valid credentials"));
  EXPECT_EQ(scripts().calls.count("vrl.login"), 0u);
  scripts().vrlLogin.queue({std::nullopt, 401, std::nullopt});
  const Answer refused =
      host.answer("qahServerExtractorLogin", R"([{"username": "u", "password": "p"}])");
  EXPECT_EQ(refused.message, fromJson(R"({"ErrorCode": 401, "ErrorDesc": "unauthorized"})"));
  scripts().vrlLogin.queue({"welcome", 200, std::nullopt});
  EXPECT_EQ(
      host.answer("qahServerExtractorLogin", R"([{"username": "u", "password": "p", "x": 1}])")
          .message,
      host::Value("welcome"));
  EXPECT_EQ(*scripts().calls.last("vrl.login").values.at(1).find("x"), host::Value(1));

  const std::string a = host.storePicture(testPicture(8, 8));
  const std::string b = host.storePicture(testPicture(8, 8));
  const std::string extract =
      R"([{"imageIDs": [")" + a + R"(", "zz", ")" + b + R"("], "params": {"k": 1}}])";
  scripts().serverExtraction.queue({true, {'R'}});
  EXPECT_EQ(host.answer("qahServerExtractorExtractData", extract, "X").message, host::Value("R"));
  EXPECT_EQ(scripts().calls.last("serverExtractor.extract").values,
            (host::Array{host::Array{a, b}, host::Dictionary{{"k", 1}}}));
  EXPECT_TRUE(host.platform().systemLog().lines().empty());
  host.answer("qamEnableLogging");
  scripts().serverExtraction.queue({true, {'R'}});
  host.answer("qahServerExtractorExtractData", extract, "X");
  EXPECT_EQ(host.platform().systemLog().lines().back(), "Extracted results are R");

  scripts().serverExtraction.queue({false, {'b', 'a', 'd'}, 500, kit::ErrorObject{9, "e"}, true});
  EXPECT_EQ(host.answer("qahServerExtractorExtractData", extract, "X").message,
            fromJson(R"({"ErrorCode": 500, "ErrorDesc": "bad"})"));
  scripts().serverExtraction.queue({false, {}, 500, kit::ErrorObject{9, "e"}});
  EXPECT_EQ(host.answer("qahServerExtractorExtractData", extract, "X").message,
            fromJson(R"({"ErrorCode": 9, "ErrorDesc": "e"})"));
  EXPECT_EQ(host.answer("qahServerExtractorExtractData", R"([{"imageIDs": "a"}])").message,
            host::Value("Please provide a valid image id"));

  EXPECT_TRUE(host.answer("qahServerExtractorSetOptions", "[{}]").ok());
  EXPECT_EQ(host.answer("qahServerExtractorGetOptions").message,
            fromJson(R"({"serverTimeout": 20})"));
  host.answer("qahServerExtractorCreate", R"([{"serverUrl": "u", "serverType": "SERVER_XELT"}])");
  EXPECT_EQ(
      host.answer("qahServerExtractorLogin", R"([{"username": "u", "password": "p"}])").message,
      host::Value("Login is only for VRL server"));
  EXPECT_TRUE(host.answer("qahServerExtractorClean").ok());
  EXPECT_EQ(host.answer("qahServerExtractorExtractData", extract).message,
            host::Value("Server extractor object was not created"));
}

class Projects : public Servers {
 protected:
  void SetUp() override {
    for (const char* version : {"P/1.0", "P/1.2", "P/1.2/V"})
      fs::create_directories(fs::path(host.documents()) / "local" / version);
    std::ofstream(fs::path(host.documents()) / "bundle.zip") << "zip";
  }
  std::string path(const std::string& name) { return host.documents() + "/" + name; }
  // The query's answers, in order.
  std::vector<Answer> query(std::string_view action, std::string_view arguments) {
    host.call(action, arguments, "Q");
    host.settle();
    std::vector<Answer> answers = host.answersFor("Q");
    host.delegate().clear();
    return answers;
  }
};

TEST_F(Projects, BundleCacheStoresAndFindsBundles) {
  EXPECT_TRUE(host.answer("qagBundleCacheProvider", "[\"" + path("cache") + "\"]").ok());
  const Answer cached = host.answer(
      "qagBundleCacheProviderCacheProject",
      R"([{"projectName": "P", "version": "1.2", "path": ")" + path("bundle.zip") + "\"}]");
  EXPECT_EQ(cached.at("path"), host::Value(path("cache") + "/P/1.2"));
  EXPECT_TRUE(fs::exists(path("cache") + "/P/1.2/bundle.zip"));
  EXPECT_EQ(
      host.answer("qagBundleCacheProviderGetLatestVersionForProject", R"([{"projectName": "P"}])")
          .message,
      fromJson(R"({"latestVersion": "1.2"})"));
  EXPECT_EQ(
      host.answer("qagBundleCacheProviderGetLatestVersionForProject", R"([{"projectName": "Q"}])")
          .message,
      fromJson(R"({"latestVersion": " "})"));
  EXPECT_EQ(host.answer("qagBundleCacheProviderGetProject", R"([{"projectName": "P"}])").message,
            host::Value(path("cache") + "/P/1.2"));
  EXPECT_EQ(host.answer("qagBundleCacheProviderGetVariant",
                        R"([{"projectName": "P", "variantName": "V", "version": "1.2"}])")
                .message,
            host::Value("Unable to get valid path"));
  // A name that would leave the cache is refused.
  const Answer outside = host.answer(
      "qagBundleCacheProviderCacheProject",
      R"([{"projectName": "..", "version": "1", "path": ")" + path("bundle.zip") + "\"}]");
  EXPECT_EQ(outside.status, host::ResultStatus::Error);
  EXPECT_FALSE(fs::exists(path("1")));
  EXPECT_EQ(
      host.answer("qagBundleCacheProviderCacheProject", R"([{"projectName": "P", "version": "2"}])")
          .message,
      host::Value("The bundle file could not be read."));
}

// A bundle cached again whose copy cannot be written keeps the one cached before it.
TEST_F(Projects, ABundleCachedAgainKeepsTheOldOneWhenItsCopyFails) {
  host.answer("qagBundleCacheProvider", "[\"" + path("cache") + "\"]");
  const std::string cache =
      R"([{"projectName": "P", "version": "1", "path": ")" + path("bundle.zip") + "\"}]";
  ASSERT_TRUE(host.answer("qagBundleCacheProviderCacheProject", cache).ok());
  std::ofstream(path("bundle.zip")) << std::string(4096, 'z');
  {
    const FileSizeLimit full(16);
    EXPECT_EQ(host.answer("qagBundleCacheProviderCacheProject", cache).message,
              host::Value("The bundle file could not be read."));
  }
  const fs::path folder = path("cache") + "/P/1";
  std::ifstream cached(folder / "bundle.zip");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(cached), {}), "zip");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  ASSERT_TRUE(host.answer("qagBundleCacheProviderCacheProject", cache).ok());
  EXPECT_EQ(fs::file_size(folder / "bundle.zip"), 4096u);
}

// A bundle whose first copy fails leaves no folder that would list its version or variant.
TEST_F(Projects, AFailedCacheLeavesNoVersionBehind) {
  host.answer("qagBundleCacheProvider", "[\"" + path("cache") + "\"]");
  ASSERT_TRUE(host.answer("qagBundleCacheProviderCacheProject",
                          R"([{"projectName": "P", "version": "1", "path": ")" +
                              path("bundle.zip") + "\"}]")
                  .ok());
  std::ofstream(path("bundle.zip")) << std::string(4096, 'z');
  struct Cache {
    const char* action;
    const char* names;
  };
  const Cache failing[] = {
      {"qagBundleCacheProviderCacheProject", R"("projectName": "Q", "version": "7")"},
      {"qagBundleCacheProviderCacheVariant",
       R"("projectName": "P", "variantName": "V", "version": "2")"},
      {"qagBundleCacheProviderCacheVariant",
       R"("projectName": "P", "variantName": "W", "version": "1")"},
  };
  {
    const FileSizeLimit full(16);
    for (const Cache& cache : failing) {
      EXPECT_EQ(host.answer(cache.action, "[{" + std::string(cache.names) + R"(, "path": ")" +
                                              path("bundle.zip") + "\"}]")
                    .message,
                host::Value("The bundle file could not be read."))
          << cache.names;
    }
  }
  EXPECT_EQ(
      host.answer("qagBundleCacheProviderGetLatestVersionForProject", R"([{"projectName": "Q"}])")
          .message,
      fromJson(R"({"latestVersion": " "})"));
  EXPECT_EQ(
      host.answer("qagBundleCacheProviderGetProject", R"([{"projectName": "Q", "version": "7"}])")
          .message,
      host::Value("Unable to get valid path"));
  EXPECT_EQ(
      host.answer("qagBundleCacheProviderGetLatestVersionForProject", R"([{"projectName": "P"}])")
          .message,
      fromJson(R"({"latestVersion": "1"})"));
  EXPECT_EQ(host.answer("qagBundleCacheProviderGetVariant",
                        R"([{"projectName": "P", "variantName": "W", "version": "1"}])")
                .message,
            host::Value("Unable to get valid path"));
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(path("cache")))
    left.push_back(fs::relative(entry.path(), path("cache")).string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"P", "P/1", "P/1/bundle.zip"}));
}

TEST_F(Projects, LocalProviderAnswersQueriesInOrderOnOneCallback) {
  const std::vector<Answer> early =
      query("qagLocalProjectProviderGetHighestVersion", R"([{"projectName": "P"}])");
  ASSERT_EQ(early.size(), 2u);
  EXPECT_EQ(early[0].message, fromJson(R"({"eventType": "eventRegistered"})"));
  EXPECT_EQ(early[1].message, host::Value("LocalProjectProvider Object was not created"));
  EXPECT_EQ(host.answer("qagLocalProjectProviderUseCacheProvider").message,
            host::Value("BundleCacheProvider Object was not created"));

  host.answer("qagLocalProjectProvider", "[\"" + path("local") + "\"]");
  const std::vector<Answer> highest =
      query("qagLocalProjectProviderGetHighestVersion", R"([{"projectName": "P"}])");
  ASSERT_EQ(highest.size(), 3u);
  EXPECT_EQ(highest[1].message,
            fromJson(R"({"highestVersion": "1.2", "eventType": "eventRaised"})"));
  EXPECT_EQ(highest[1].origin, Origin::Kit);
  EXPECT_EQ(highest[2].message, fromJson(R"({"eventType": "eventUnregistered"})"));
  const std::vector<Answer> variant =
      query("qagLocalProjectProviderGetVariant", R"([{"projectName": "P", "variantName": "V"}])");
  ASSERT_EQ(variant.size(), 3u);
  EXPECT_EQ(*variant[1].message.find("path"), host::Value(path("local") + "/P/1.2/V"));
  const std::vector<Answer> missing =
      query("qagLocalProjectProviderGetProject", R"([{"projectName": "Q"}])");
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[1].status, host::ResultStatus::Error);
  EXPECT_EQ(query("qagLocalProjectProviderGetProject", "[]").at(0).message,
            host::Value(kParametersIncorrect));

  // Over the cache, a version cached there is found too.
  host.answer("qagBundleCacheProvider", "[\"" + path("cache") + "\"]");
  host.answer(
      "qagBundleCacheProviderCacheProject",
      R"([{"projectName": "P", "version": "1.10", "path": ")" + path("bundle.zip") + "\"}]");
  EXPECT_TRUE(host.answer("qagLocalProjectProviderUseCacheProvider").ok());
  EXPECT_EQ(*query("qagLocalProjectProviderGetHighestVersion", R"([{"projectName": "P"}])")
                 .at(1)
                 .message.find("highestVersion"),
            host::Value("1.10"));
}

TEST_F(Projects, ServerProviderAsksTheServer) {
  EXPECT_EQ(query("qagServerProjectProviderGetProject", "[]").at(0).message,
            host::Value(kParametersIncorrect));
  EXPECT_EQ(query("qagServerProjectProviderGetProject", R"([{}])").at(1).message,
            host::Value("ServerProjectProvider Object was not created"));
  EXPECT_TRUE(host.answer("qagServerProjectProviderCancelLoadAllVariants").ok());
  host.answer("qagServerProjectProvider", R"(["https://projects"])");
  scripts().serverProvider.queue({"3.1", std::nullopt});
  const std::vector<Answer> answers = query("qagServerProjectProviderGetHighestVersion",
                                            R"([{"projectName": "P", "sdkVersion": "9"}])");
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(*answers[1].message.find("highestVersion"), host::Value("3.1"));
  EXPECT_EQ(scripts().calls.last("serverProvider.getHighestVersion").values,
            (host::Array{"https://projects", "P", "9"}));
  scripts().serverProvider.queue({std::nullopt, kit::ErrorObject{4, "offline"}});
  const std::vector<Answer> failed =
      query("qagServerProjectProviderLoadAllVariantsForProject", R"([{"projectName": "P"}])");
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[1].message, host::Value("offline"));
  host.answer("qagServerProjectProviderSetRequestTimeOut", R"([{"duration": null}])");
  host.answer("qagServerProjectProviderSetRequestTimeOut", "[{}]");
  EXPECT_EQ(scripts().calls.count("serverProvider.setRequestTimeout"), 1u);
  EXPECT_EQ(scripts().calls.last("serverProvider.setRequestTimeout").values.at(1),
            host::Value(0.0));
}

}  // namespace
}  // namespace webshell::testing
