// Calls that a hostile page can make: file names too long for the file system or holding a NUL,
// values nested far past any page's use, and paths that leave the app's folders by "..", by an
// absolute path or through a symbolic link. Each gets its failure, and a folder outside the app
// stays as it was.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/standin/codec.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";
constexpr const char* kUnableToGenerate = "Unable to generate qafImage as file url is invalid.";
constexpr const char* kInvalidImagePath = "Invalid image path";
// Where the test host can still build and drop a value.
constexpr int kDeepNesting = 10000;
// Stands for a newly stored image's ID in a call's arguments.
constexpr std::string_view kImage = "$IMAGE";

struct HostileCall {
  std::string what;
  std::string action;
  std::string arguments;
  std::optional<std::string> failure;  // none: the kit's error dictionary
};

std::map<std::string, std::string> contentsOf(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const auto bytes = platform::readWholeFile(entry.path().string());
    contents[entry.path().string()] = bytes ? std::string(bytes->begin(), bytes->end()) : "";
  }
  return contents;
}

std::string nested(std::string_view open, std::string_view close) {
  std::string text;
  for (int level = 0; level < kDeepNesting; ++level) text += open;
  text += "1";
  for (int level = 0; level < kDeepNesting; ++level) text += close;
  return text;
}

class HostileCalls : public ::testing::Test {
 protected:
  HostileCalls() {
    outside.write("x.png", pngBytes());
    outside.write("secret.zip", "not for the page");
    fs::create_directory(outside.file("sub"));
    resources = host.documents() + "/bundle/resources";
    fs::create_directories(resources);
    for (const std::string& folder : {host.documents(), host.privateVar(), resources})
      fs::create_directory_symlink(outside.path(), folder + "/out");
    fs::create_symlink(outside.file("gone"), host.documents() + "/dead");
    before = contentsOf(outside.path());
    // Leaves Documents, or any folder, for the root and then goes to the outside folder.
    for (int level = 0; level < 20; ++level) up += "../";
    up += outside.path().substr(1);
  }
  void TearDown() override { EXPECT_EQ(contentsOf(outside.path()), before); }

  std::string pngBytes() const {
    const platform::EncodedBytes png = standin::encodePngBytes(testPicture(6, 4));
    return std::string(png.begin(), png.end());
  }
  Answer run(const HostileCall& call) {
    std::string arguments = call.arguments;
    if (const std::size_t at = arguments.find(kImage); at != std::string::npos)
      arguments.replace(at, kImage.size(), host.storePicture(testPicture(6, 4)));
    return host.answer(call.action, arguments);
  }
  void expectRefused(const std::vector<HostileCall>& calls) {
    const host::Value storedBefore = host.answer("qafGetTotalImages").message;
    int stored = 0;
    for (const HostileCall& call : calls) {
      stored += call.arguments.find(kImage) != std::string::npos;
      const Answer answer = run(call);
      EXPECT_EQ(answer.status, host::ResultStatus::Error) << call.what;
      if (call.failure) {
        EXPECT_EQ(toJson(answer.message), toJson(host::Value(*call.failure))) << call.what;
      } else {
        EXPECT_TRUE(answer.message.isDictionary()) << call.what;
      }
    }
    // Nothing came in from outside.
    EXPECT_EQ(host.answer("qafGetTotalImages").message.number(), storedBefore.number() + stored);
  }

  TestHost host;
  test_support::TempFolder outside;
  std::string resources, up;
  std::map<std::string, std::string> before;
};

std::string write(const std::string& filePath) {
  return R"([{"imageID": "$IMAGE", "filePath": ")" + filePath + "\"}]";
}

TEST_F(HostileCalls, WritesOfNamesTheFileSystemRefusesEndAndLaterWritesWork) {
  expectRefused({
      {"a name too long beside its temporary", "qafImageWriteToFile", write(std::string(250, 'a')),
       std::nullopt},
      {"a name too long for the file system", "qafImageWriteToFile", write(std::string(300, 'b')),
       kParametersIncorrect},
      {"a name with a NUL", "qafImageWriteToFile", write("n\\u0000m"), kParametersIncorrect},
      {"the same name again", "qafImageWriteToFile", write("n\\u0000m"), kParametersIncorrect},
  });
  EXPECT_TRUE(run({"a plain name", "qafImageWriteToFile", write("plain"), std::nullopt}).ok());
  EXPECT_TRUE(fs::is_regular_file(host.documents() + "/plain.png"));
}

TEST_F(HostileCalls, ValuesNestedPastTheLimitAreRefused) {
  const std::string image = R"([{"imageID": "$IMAGE", "tag": )";
  expectRefused({
      {"arrays", "qafSetImageProperties", image + nested("[", "]") + "}]", kParametersIncorrect},
      {"dictionaries", "qafSetImageProperties", image + nested(R"({"t": )", "}") + "}]",
       kParametersIncorrect},
  });
}

TEST_F(HostileCalls, ImageFilesOutsideTheirFoldersAreNeitherReadNorWritten) {
  expectRefused({
      {"a file URL with dot-dot", "qafGetImageFromFilePath", "[\"file:///var/" + up + "/x.png\"]",
       kUnableToGenerate},
      {"a file URL through a link", "qafGetImageFromFilePath", R"(["file:///var/out/x.png"])",
       kUnableToGenerate},
      {"a file URL with a NUL", "qafGetImageFromFilePath",
       "[\"file:///var/" + up + "/x.png\\u0000.jpg\"]", kUnableToGenerate},
      {"a relative path through a link", "qafGetImageFromFilePath", R"(["out/x.png"])",
       kUnableToGenerate},
      {"a write through a link", "qafImageWriteToFile", write("out/w"), kParametersIncorrect},
      {"a write through a link behind a new folder", "qafImageWriteToFile", write("new/../out/w"),
       kParametersIncorrect},
      {"a write into a folder through a link behind a new folder", "qafImageWriteToFile",
       write("new/../out/sub/w"), kParametersIncorrect},
      {"a write through a link to nothing", "qafImageWriteToFile", write("dead/w"),
       kParametersIncorrect},
      {"a write beside Documents", "qafImageWriteToFile", write("../Documents-x/w"),
       kParametersIncorrect},
      {"a file path through a link", "qafSetImageProperties",
       R"([{"imageID": "$IMAGE", "filePath": "out/x.png"}])", kParametersIncorrect},
  });
  // Inside its folder, a link is followed.
  fs::create_directories(host.privateVar() + "/m");
  fs::create_directory_symlink(host.privateVar() + "/m", host.privateVar() + "/in");
  platform::writeWholeFile(host.privateVar() + "/m/p.png",
                           standin::encodePngBytes(testPicture(6, 4)));
  EXPECT_TRUE(host.answer("qafGetImageFromFilePath", R"(["file:///var/in/p.png"])").ok());
}

TEST_F(HostileCalls, TheBundleCacheStaysInTheAppsFolders) {
  const std::string cache = host.documents() + "/cache";
  ASSERT_TRUE(host.answer("qagBundleCacheProvider", "[\"" + cache + "\"]").ok());
  const auto cacheFrom = [](const std::string& file) {
    return R"([{"projectName": "P", "version": "1", "path": ")" + file + "\"}]";
  };
  expectRefused({
      {"an absolute root", "qagBundleCacheProvider", "[\"" + outside.path() + "\"]",
       kParametersIncorrect},
      {"a relative root", "qagBundleCacheProvider", R"(["cache"])", kParametersIncorrect},
      {"a root with dot-dot", "qagBundleCacheProvider", "[\"" + host.documents() + "/" + up + "\"]",
       kParametersIncorrect},
      {"a root through a link", "qagBundleCacheProvider", "[\"" + host.documents() + "/out/c\"]",
       kParametersIncorrect},
      {"an absolute bundle", "qagBundleCacheProviderCacheProject",
       cacheFrom(outside.file("secret.zip")), kParametersIncorrect},
      {"a bundle with dot-dot", "qagBundleCacheProviderCacheProject",
       cacheFrom(host.documents() + "/" + up + "/secret.zip"), kParametersIncorrect},
      {"a bundle through a link", "qagBundleCacheProviderCacheProject",
       cacheFrom(host.documents() + "/out/secret.zip"), kParametersIncorrect},
      {"a bundle with a NUL", "qagBundleCacheProviderCacheProject",
       cacheFrom(outside.file("secret.zip") + "\\u0000"), kParametersIncorrect},
  });
  // The cache that the refused roots would have replaced still takes bundles of the app's own.
  platform::writeWholeFile(host.privateVar() + "/b.zip", std::vector<std::uint8_t>{'z'});
  EXPECT_EQ(
      host.answer("qagBundleCacheProviderCacheProject", cacheFrom(host.privateVar() + "/b.zip"))
          .at("path"),
      host::Value(cache + "/P/1"));
  EXPECT_TRUE(host.answer("qagBundleCacheProvider", R"([""])").ok());
}

TEST_F(HostileCalls, TutorialSamplesComeFromTheResourcesOnly) {
  host.platform().randomSource().scriptDraws(9999, {41});
  const std::string id =
      std::to_string(static_cast<int>(host.answer("qajGetImageCaptureControlID").message.number()));
  ASSERT_TRUE(host.answer("qajDCBindCaptureControl", "[" + id + "]").ok());
  const auto sample = [](const std::string& path) {
    return R"([{"LookAndFeel": {"enableAnimationTutor": true, "tutorialSampleImagePath": ")" +
           path + "\"}}]";
  };
  expectRefused({
      {"a sample with dot-dot", "qajDCSetOptions", sample(up + "/x.png"), kInvalidImagePath},
      {"a sample through a link", "qajDCSetOptions", sample("out/x.png"), kInvalidImagePath},
  });
  platform::writeWholeFile(resources + "/own.png", standin::encodePngBytes(testPicture(6, 4)));
  EXPECT_TRUE(host.answer("qajDCSetOptions", sample("own.png")).ok());
}

}  // namespace
}  // namespace webshell::testing
