// Calls that a hostile page can make: file names too long for the file system or holding a NUL,
// values nested far past any page's use, and paths that leave the app's folders by "..", by an
// absolute path or through a symbolic link. Each gets its failure, and a folder outside the app
// stays as it was.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/standin/codec.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";
constexpr const char* kUnableToGenerate = "Unable to generate qafImage as file url is invalid.";
constexpr const char* kInvalidImagePath = "Invalid image path";
// Far past the limit: the host builds, refuses and drops the value all the same.
constexpr int kDeepNesting = 1000000;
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

// Values nested far past the limit, made in place as the framework hands them over, so that the
// host builds, copies and drops them at their full depth.
namespace webshell::testing {
namespace {

constexpr int kLevelsTaken = 512;

// Arrays, or dictionaries of one key, nested `levels` deep around the number 1.
host::Value nestedValue(int levels, bool dictionaries) {
  host::Value value(1);
  for (int level = 0; level < levels; ++level) {
    if (dictionaries) {
      host::Dictionary dictionary;
      dictionary.emplace("t", std::move(value));
      value = host::Value(std::move(dictionary));
    } else {
      host::Array array;
      array.push_back(std::move(value));
      value = host::Value(std::move(array));
    }
  }
  return value;
}

// The outline of a value nested past the cut, as a log line shows it.
std::string cutOutline(bool dictionaries) {
  std::string text;
  for (int level = 0; level < kLevelsTaken; ++level) text += dictionaries ? "{t = " : "(";
  text += dictionaries ? "{...}" : "(...)";
  for (int level = 0; level < kLevelsTaken; ++level) text += dictionaries ? "; }" : ")";
  return text;
}

Answer onlyAnswer(TestHost& host, host::Plugin& plugin, std::string_view action,
                  host::Array arguments, const std::string& callbackId) {
  EXPECT_TRUE(host::exec(plugin, action, std::move(arguments), callbackId)) << action;
  host.settle();
  const std::vector<Answer> answers = host.answersFor(callbackId);
  EXPECT_EQ(answers.size(), 1u) << action << " " << callbackId;
  return answers.empty() ? Answer{} : answers.front();
}

// An image's properties whose containers nest `levels` deep, the dictionary itself included.
host::Array propertiesNested(TestHost& host, int levels, bool dictionaries) {
  host::Dictionary properties{{"imageID", host.storePicture(testPicture(6, 4))}};
  properties.emplace("tag", nestedValue(levels - 1, dictionaries));
  host::Array arguments;
  arguments.emplace_back(std::move(properties));
  return arguments;
}

TEST(DeepValues, TheDispatcherTakesTheLimitAndRefusesALevelMore) {
  TestHost host;
  for (const bool dictionaries : {false, true}) {
    const std::string kind = dictionaries ? "dictionaries" : "arrays";
    EXPECT_TRUE(onlyAnswer(host, host.plugin(), "qafSetImageProperties",
                           propertiesNested(host, kLevelsTaken, dictionaries), "taken" + kind)
                    .ok())
        << kind;
    const Answer refused =
        onlyAnswer(host, host.plugin(), "qafSetImageProperties",
                   propertiesNested(host, kLevelsTaken + 1, dictionaries), "refused" + kind);
    EXPECT_EQ(refused.status, host::ResultStatus::Error) << kind;
    EXPECT_EQ(toJson(refused.message), toJson(host::Value(kParametersIncorrect))) << kind;
  }
}

// The dispatcher refuses the value; the older class, which checks no argument, reads a value that
// is no text or no options as none, and logs the cut outline.
void refuseOrIgnoreDeepValues(bool dictionaries) {
  TestHost host;
  const std::shared_ptr<host::Plugin> compact = host.createPlugin("TVXScanwellPlugin");
  host.services().logging().enableSdkConsoleLogging(true);
  // The older models answer a review at once.
  host.platform().deviceModel().setHardwareModel("iPad3,1");
  int call = 0;
  for (const int levels : {10000, 100000, 1000000}) {
    const std::string what = std::to_string(levels) + (dictionaries ? " dictionaries" : " arrays");
    const Answer refused =
        onlyAnswer(host, host.plugin(), "qafSetImageProperties",
                   propertiesNested(host, levels, dictionaries), std::to_string(call++));
    EXPECT_EQ(refused.status, host::ResultStatus::Error) << what;
    EXPECT_EQ(toJson(refused.message), toJson(host::Value(kParametersIncorrect))) << what;

    host.platform().systemLog().clear();
    for (const char* action : {"echo", "imageCapture_setOptions"}) {
      host::Array arguments;
      arguments.push_back(nestedValue(levels, dictionaries));
      const Answer answer =
          onlyAnswer(host, *compact, action, std::move(arguments), std::to_string(call++));
      EXPECT_TRUE(answer.ok()) << what << " " << action;
      EXPECT_TRUE(answer.message.isNull()) << what << " " << action;
    }
    const std::vector<std::string> lines = host.platform().systemLog().lines();
    ASSERT_FALSE(lines.empty()) << what;
    EXPECT_EQ(lines.front(), "Echo: " + cutOutline(dictionaries)) << what;

    // The review copies its options before it reads them.
    host::Dictionary options;
    options.emplace("Layout", nestedValue(levels, dictionaries));
    host::Array arguments;
    arguments.emplace_back(std::move(options));
    const Answer review =
        onlyAnswer(host, *compact, "createImageReviewControl", std::move(arguments), "review");
    EXPECT_EQ(review.message, host::Value(host::Dictionary{{"id", "id:rev"}})) << what;
    host.delegate().clear();
  }
  EXPECT_TRUE(host.answer("qafGetTotalImages").ok());
}

TEST(DeepValues, AMillionLevelsOfArraysAreRefusedOrIgnoredAndTheHostLivesOn) {
  refuseOrIgnoreDeepValues(false);
}

TEST(DeepValues, AMillionLevelsOfDictionariesAreRefusedOrIgnoredAndTheHostLivesOn) {
  refuseOrIgnoreDeepValues(true);
}

}  // namespace
}  // namespace webshell::testing
