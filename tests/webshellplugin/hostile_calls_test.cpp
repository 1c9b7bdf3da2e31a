// Calls that a hostile page can make: file names too long for the file system or holding a NUL,
// values nested far past any page's use, and paths that leave the app's folders by "..", by an
// absolute path or through a symbolic link. Each gets its failure, and a folder outside the app
// stays as it was.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "test_conditions.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/bridge/statistics/app_statistics.h"
#include "webshellplugin/kit/app_statistics.h"
#include "webshellplugin/kit/nfc.h"
#include "webshellplugin/kit/quick_extractor.h"
#include "webshellplugin/platform/coercions.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/standin/app_statistics.h"
#include "webshellplugin/standin/codec.h"
#include "webshellplugin/standin/image.h"
#include "webshellplugin/standin/queues.h"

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
    resources = host.resources();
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
      {"a name too long for the file system", "qafImageWriteToFile", write(std::string(300, 'b')),
       kParametersIncorrect},
      {"a name with a NUL", "qafImageWriteToFile", write("n\\u0000m"), kParametersIncorrect},
      {"the same name again", "qafImageWriteToFile", write("n\\u0000m"), kParametersIncorrect},
  });
  EXPECT_TRUE(run({"a plain name", "qafImageWriteToFile", write("plain"), std::nullopt}).ok());
  EXPECT_TRUE(fs::is_regular_file(host.documents() + "/plain.png"));
  // Nothing longer is made beside a name, so one that only just fits is written too.
  EXPECT_TRUE(run({"a name that only just fits", "qafImageWriteToFile",
                   write(std::string(251, 'a')), std::nullopt})
                  .ok());
  EXPECT_TRUE(fs::is_regular_file(host.documents() + "/" + std::string(251, 'a') + ".png"));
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

// Project providers over the device's folders, and files that are no plain file or are too large
// to read: each call gets its failure at once and leaves the worker free for the next.

constexpr auto kPromptly = std::chrono::seconds(1);

// A query's answers: "eventRegistered", then its result or failure.
std::vector<Answer> providerQuery(TestHost& host, std::string_view action,
                                  const std::string& argument) {
  host.delegate().clear();
  host.call(action, "[" + argument + "]", "Q");
  host.settle();
  return host.answersFor("Q");
}

std::vector<Answer> projectQuery(TestHost& host, std::string_view action,
                                 const std::string& projectName) {
  return providerQuery(host, action, R"({"projectName": ")" + projectName + "\"}");
}

TEST_F(HostileCalls, TheLocalProjectProviderLooksOnlyInTheAppsFolders) {
  const std::string projects = host.documents() + "/projects";
  fs::create_directories(projects + "/Own/3");
  fs::create_directory_symlink(outside.path(), projects + "/Linked");
  fs::create_directories(outside.path() + "/9");
  before = contentsOf(outside.path());
  ASSERT_TRUE(host.answer("qagLocalProjectProvider", "[\"" + projects + "\"]").ok());
  const auto provider = [](const std::string& path) { return "[\"" + path + "\"]"; };
  expectRefused({
      {"the device's root", "qagLocalProjectProvider", provider("/"), kParametersIncorrect},
      {"an absolute folder", "qagLocalProjectProvider", provider(outside.path()),
       kParametersIncorrect},
      {"a relative folder", "qagLocalProjectProvider", provider("projects"), kParametersIncorrect},
      {"a folder with dot-dot", "qagLocalProjectProvider", provider(host.documents() + "/" + up),
       kParametersIncorrect},
      {"a folder through a link", "qagLocalProjectProvider", provider(host.documents() + "/out"),
       kParametersIncorrect},
  });
  // The provider that the refused folders would have replaced still answers, and a link inside
  // its folder that leads out of it names no project.
  const std::vector<Answer> own =
      projectQuery(host, "qagLocalProjectProviderGetHighestVersion", "Own");
  ASSERT_EQ(own.size(), 3u);
  EXPECT_EQ(own[1].message, fromJson(R"({"highestVersion": "3", "eventType": "eventRaised"})"));
  for (const char* action :
       {"qagLocalProjectProviderGetHighestVersion", "qagLocalProjectProviderGetProject"}) {
    const std::vector<Answer> linked = projectQuery(host, action, "Linked");
    ASSERT_EQ(linked.size(), 2u) << action;
    EXPECT_EQ(linked[1].status, host::ResultStatus::Error) << action;
  }
  // Nor does a version or a variant named outright that leads out of it.
  fs::create_directory_symlink(outside.path(), projects + "/Own/out");
  fs::create_directory_symlink(outside.file("sub"), projects + "/Own/3/V");
  fs::create_directory(projects + "/Own/3/W");
  for (const char* argument : {R"({"projectName": "Linked", "version": "9"})",
                               R"({"projectName": "Own", "version": "out"})",
                               R"({"variantName": "sub", "projectName": "Linked", "version": "9"})",
                               R"({"variantName": "V", "projectName": "Own", "version": "3"})"}) {
    const bool variant = std::string_view(argument).starts_with(R"({"variantName")");
    const std::vector<Answer> linked = providerQuery(
        host, variant ? "qagLocalProjectProviderGetVariant" : "qagLocalProjectProviderGetProject",
        argument);
    ASSERT_EQ(linked.size(), 2u) << argument;
    EXPECT_EQ(linked[1].status, host::ResultStatus::Error) << argument;
  }
  EXPECT_EQ(providerQuery(host, "qagLocalProjectProviderGetVariant",
                          R"({"variantName": "W", "projectName": "Own", "version": "3"})")
                .at(1)
                .at("path"),
            host::Value(projects + "/Own/3/W"));
  // Without a folder the provider looks in the bundle's own projects.
  fs::create_directories(host.bundle() + "/Projects/Shipped/1");
  ASSERT_TRUE(host.answer("qagLocalProjectProvider", R"([""])").ok());
  EXPECT_EQ(projectQuery(host, "qagLocalProjectProviderGetProject", "Shipped").at(1).at("path"),
            host::Value(host.bundle() + "/Projects/Shipped/1"));
  EXPECT_TRUE(host.answer("qagLocalProjectProvider", provider(host.bundle() + "/P")).ok());
}

// On a device the app bundle lies apart from Documents and the private folder; the provider takes
// its projects there too.
TEST_F(HostileCalls, TheLocalProjectProviderTakesTheBundleApartFromDocuments) {
  const std::string bundle = fs::path(host.documents()).parent_path().string() + "/App.app";
  fs::create_directories(bundle + "/Projects/Shipped/1");
  host.kit().platform().paths().setRoots(
      {host.documents(), bundle, bundle + "/resources", host.privateVar(), host.temporary()});
  ASSERT_TRUE(host.answer("qagLocalProjectProvider", "[\"" + bundle + "/Projects\"]").ok());
  EXPECT_EQ(projectQuery(host, "qagLocalProjectProviderGetProject", "Shipped").at(1).at("path"),
            host::Value(bundle + "/Projects/Shipped/1"));
}

// Opens each FIFO at both ends now and then, so that a reader or writer held in its open goes on
// late, rather than holding the test for good. A writer let go so finds no reader: it is told so
// by its write failing, not by a signal.
class FifoReleaser {
 public:
  explicit FifoReleaser(std::vector<std::string> fifos)
      : fifos_(std::move(fifos)),
        brokenPipes_(std::signal(SIGPIPE, SIG_IGN)),
        thread_([this](std::stop_token stop) { run(stop); }) {}
  ~FifoReleaser() {
    thread_.request_stop();
    thread_.join();
    std::signal(SIGPIPE, brokenPipes_);
  }

 private:
  void run(std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait_for(lock, stop, 2 * kPromptly, [] { return false; });
      if (stop.stop_requested()) return;
      for (const std::string& fifo : fifos_) {
        for (const int mode : {O_RDONLY, O_WRONLY}) {
          const int end = ::open(fifo.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
          if (end >= 0) ::close(end);
        }
      }
    }
  }

  const std::vector<std::string> fifos_;
  void (*const brokenPipes_)(int);
  std::jthread thread_;
};

// The most memory that the process has held at once.
long peakMemoryKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A stored image that throws where the kit's read of its file would run.
class ThrowingImage : public standin::Image {
 public:
  using standin::Image::Image;
  int imageReadFromFile() override { throw std::bad_alloc(); }
};

class FilesThatAreNoPicture : public HostileCalls {
 protected:
  FilesThatAreNoPicture() {
    for (const std::string& folder : {host.documents(), host.privateVar(), resources}) {
      EXPECT_EQ(::mkfifo((folder + "/fifo.png").c_str(), 0600), 0);
      fifos.push_back(folder + "/fifo.png");
      const int file = ::open((folder + "/big.png").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
      EXPECT_EQ(::ftruncate(file, static_cast<off_t>(platform::kMaxWholeFileBytes + 1)), 0);
      ::close(file);
    }
    // Only root makes devices; then the zero device stands for one in the app's folders.
    devices = ::geteuid() == 0 &&
              ::mknod((host.documents() + "/zero.png").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
    const int huge = ::open((host.documents() + "/huge.png").c_str(), O_CREAT | O_WRONLY, 0600);
    EXPECT_EQ(::ftruncate(huge, off_t{1} << 41), 0);
    ::close(huge);
  }

  // Each call is answered its failure within the limit.
  void expectRefusedPromptly(const std::vector<HostileCall>& calls) {
    for (const HostileCall& call : calls) {
      const auto start = std::chrono::steady_clock::now();
      expectRefused({call});
      EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly) << call.what;
    }
  }

  std::vector<std::string> fifos;
  bool devices = false;
};

TEST_F(FilesThatAreNoPicture, ReadsOfThemFailAtOnce) {
  FifoReleaser releaser(fifos);
  const auto sample = [](const std::string& path) {
    return R"([{"LookAndFeel": {"enableAnimationTutor": true, "tutorialSampleImagePath": ")" +
           path + "\"}}]";
  };
  std::vector<HostileCall> calls{
      {"a FIFO by its relative path", "qafGetImageFromFilePath", R"(["fifo.png"])",
       kUnableToGenerate},
      {"a FIFO by a file URL", "qafGetImageFromFilePath", R"(["file:///var/fifo.png"])",
       kUnableToGenerate},
      {"a file past the limit", "qafGetImageFromFilePath", R"(["big.png"])", kUnableToGenerate},
      {"a file past the limit by a file URL", "qafGetImageFromFilePath",
       R"(["file:///var/big.png"])", kUnableToGenerate},
      {"a file of two terabytes", "qafGetImageFromFilePath", R"(["huge.png"])", kUnableToGenerate},
  };
  if (devices) {
    calls.push_back({"a device", "qafGetImageFromFilePath", R"(["zero.png"])", kUnableToGenerate});
  }
  const long peakBefore = peakMemoryKiB();
  expectRefusedPromptly(calls);
  // Refused before they were read: no file's worth of memory was ever taken.
  EXPECT_LT(peakMemoryKiB() - peakBefore, 64 << 10);

  // A stored image's file, read by the kit.
  for (const char* file : {"fifo.png", "big.png"}) {
    const std::string id = host.storePicture(testPicture(6, 4));
    ASSERT_TRUE(host.answer("qafSetImageProperties",
                            R"([{"imageID": ")" + id + R"(", "filePath": ")" + file + "\"}]")
                    .ok());
    const auto start = std::chrono::steady_clock::now();
    const Answer read = host.answer("qafImageReadFromFile", "[\"" + id + "\"]");
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly) << file;
    EXPECT_EQ(read.status, host::ResultStatus::Error) << file;
    EXPECT_TRUE(read.message.isDictionary()) << file;
  }

  // A tutorial sample, read on the main thread.
  host.platform().randomSource().scriptDraws(9999, {41});
  const std::string control =
      std::to_string(static_cast<int>(host.answer("qajGetImageCaptureControlID").message.number()));
  ASSERT_TRUE(host.answer("qajDCBindCaptureControl", "[" + control + "]").ok());
  expectRefusedPromptly({
      {"a FIFO as the sample", "qajDCSetOptions", sample("fifo.png"), kInvalidImagePath},
      {"a file past the limit as the sample", "qajDCSetOptions", sample("big.png"),
       kInvalidImagePath},
  });
}

// A read tells what it opened from the opened file: an image's file replaced by a FIFO since it was
// written is not read as empty, and the image is sent from its bitmap instead.
TEST_F(FilesThatAreNoPicture, AnImageFileReplacedByAFifoIsNotSentAsNothing) {
  const std::string id = host.storePicture(testPicture(6, 4));
  ASSERT_TRUE(
      host.answer("qafImageWriteToFile", R"([{"imageID": ")" + id + R"(", "filePath": "w"}])")
          .ok());
  const std::string file = host.documents() + "/w.png";
  ASSERT_TRUE(fs::remove(file));
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  FifoReleaser releaser({file});
  const Answer blob = host.answer("qafGetImageAsBlob", "[\"" + id + "\"]");
  ASSERT_TRUE(blob.ok());
  ASSERT_TRUE(blob.message.asBytes());
  EXPECT_FALSE(blob.message.asBytes()->empty());
}

TEST_F(FilesThatAreNoPicture, WritesToThemAreRefused) {
  FifoReleaser releaser(fifos);
  fs::create_directory(host.documents() + "/folder");
  // A store to export from, so that an export goes as far as its target.
  ASSERT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"filePath": "stats.db"}])").ok());
  std::vector<HostileCall> calls;
  // A name below a file is no file and cannot become one.
  std::vector<std::string> targets{"fifo.png", "folder", "big.png/out.png"};
  if (devices) targets.push_back("zero.png");
  for (const std::string& target : targets) {
    calls.push_back({"statistics exported to " + target, "qamAppStatsExport",
                     R"([{"filePath": ")" + target + R"(", "format": "SQL"}])",
                     kParametersIncorrect});
    calls.push_back({"statistics stored in " + target, "qamAppStatsSetOptions",
                     R"([{"filePath": ")" + target + "\"}]", kParametersIncorrect});
    calls.push_back({"processed images written to " + target, "qagSpecifyProcessedImageFilePath",
                     "[\"" + target + "\"]", kParametersIncorrect});
  }
  expectRefusedPromptly(calls);
  // A file, or nothing yet, takes the write; the store itself takes no export of its own rows.
  EXPECT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"filePath": "stats.db"}])").ok());
  EXPECT_TRUE(
      host.answer("qamAppStatsExport", R"([{"filePath": "new.sql", "format": "SQL"}])").ok());
  EXPECT_TRUE(
      host.answer("qamAppStatsExport", R"([{"filePath": "new.sql", "format": "SQL"}])").ok());
  EXPECT_TRUE(host.answer("qagSpecifyProcessedImageFilePath", R"(["big.png"])").ok());
}

TEST_F(HostileCalls, AThrowingBlockAnswersItsFailureAndItsWorkerGoesOn) {
  for (int round = 0; round <= standin::GlobalQueue::kThreadCount; ++round) {
    auto image = std::make_shared<ThrowingImage>("throws" + std::to_string(round),
                                                 host.platform().codec(), testPicture(6, 4));
    host.services().imageArray().addImageToDictionary(image);
    const Answer read = host.answer("qafImageReadFromFile", "[\"" + image->getImageID() + "\"]");
    EXPECT_EQ(read.status, host::ResultStatus::Error);
    EXPECT_EQ(read.message, host::Value(kParametersIncorrect));
  }
  EXPECT_TRUE(host.answer("qafGetImageSize", "[\"throws0\"]").ok());
}

// A stored image that throws where the processor takes its picture.
class PictureThrowingImage : public standin::Image {
 public:
  using standin::Image::Image;
  std::optional<platform::PlatformImage> getImageBitmap() const override { throw std::bad_alloc(); }
};

class ThrowingChipReader : public kit::TVXNFCTagReader {
 public:
  void readTagWithParameters(std::shared_ptr<const kit::TVXNFCTagParameters>,
                             ReadHandler) override {
    throw std::bad_alloc();
  }
  void verifyDocumentSecurityObject(std::vector<std::uint8_t>, const std::string&,
                                    VerifyHandler) override {
    throw std::bad_alloc();
  }
};

class ThrowingQuickExtractor : public kit::TVXQuickExtractor {
 public:
  void processImage(std::shared_ptr<kit::tvxQAFImage>, Handler) override { throw std::bad_alloc(); }
};

class ThrowingStatistics : public standin::AppStatistics {
 public:
  int writeToFile() override { throw std::bad_alloc(); }
  int purge() override { throw std::bad_alloc(); }
  int exportWithFormat(const std::string&, int) override { throw std::bad_alloc(); }
};

// A kit whose chip reader, quick extractor and statistics recorder throw, and whose new images
// throw once `imagesThrow` is set.
class ThrowingKit : public standin::Environment {
 public:
  std::shared_ptr<kit::tvxQAFImage> newImageWithImage(platform::PlatformImage image) override {
    if (imagesThrow.load()) throw std::bad_alloc();
    return standin::Environment::newImageWithImage(std::move(image));
  }
  std::shared_ptr<kit::TVXNFCTagReader> newNFCTagReader() override {
    return std::make_shared<ThrowingChipReader>();
  }
  std::shared_ptr<kit::TVXQuickExtractor> newQuickExtractor(
      std::shared_ptr<const kit::TVXQuickExtractionSettings>) override {
    return std::make_shared<ThrowingQuickExtractor>();
  }
  kit::tvxQAMAppStatistics& appStatisticsInstance() override { return statistics_; }

  std::atomic<bool> imagesThrow{false};

 private:
  ThrowingStatistics statistics_;
};

TEST(ThrowingBlocks, EveryServiceThatPostsBlocksAnswersTheFailureOfOne) {
  struct Case {
    const char* action;
    const char* arguments;
    const char* failure;
  };
  const Case cases[] = {
      {"qagProcessImage", R"(["throwing"])", kParametersIncorrect},
      {"qagImageProcessorDoQuickAnalysis", R"([{"imageID": "throwing"}])", kParametersIncorrect},
      {"qagQEQuickExtract", R"(["throwing"])", kParametersIncorrect},
      {"qagNFCReadTag", "[{}]", kParametersIncorrect},
      {"qagNFCVerifyDocumentSecurityObject", R"([{"iOSMasterListPath": "list.pem"}])",
       kParametersIncorrect},
      {"qamAppStatsWriteToFile", "[]", kParametersIncorrect},
      {"qamAppStatsPurge", "[]", kParametersIncorrect},
      {"qamAppStatsExport", R"([{"filePath": "e.csv", "format": "CSV"}])", kParametersIncorrect},
      {"qafGetImageFromFilePath", R"(["p.png"])", kUnableToGenerate},
  };
  for (const Case& test : cases) {
    auto owned = std::make_unique<ThrowingKit>();
    ThrowingKit& kit = *owned;
    TestHost host(std::move(owned));
    ASSERT_TRUE(platform::writeWholeFile(host.documents() + "/p.png",
                                         standin::encodePngBytes(testPicture(6, 4))));
    host.services().imageArray().addImageToDictionary(std::make_shared<PictureThrowingImage>(
        "throwing", host.platform().codec(), testPicture(6, 4)));
    kit.processor().scriptQuickAnalysis({});
    kit.imagesThrow = true;
    const Answer answer = host.answer(test.action, test.arguments);
    EXPECT_EQ(answer.status, host::ResultStatus::Error) << test.action;
    EXPECT_EQ(answer.message, host::Value(test.failure)) << test.action;
  }
}

}  // namespace
}  // namespace webshell::testing

// Values nested far past the limit, made in place as the framework hands them over, so that the
// host builds, copies and drops them at their full depth.
namespace webshell::testing {
namespace {

constexpr int kLevelsTaken = 512;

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

// Writes that would lose what is already there: the statistics store exported onto itself or
// named again, an image or a processed output written onto a folder, and a partial file whose
// name a link to nothing has taken.
namespace webshell::testing {
namespace {

std::string contentOf(const std::string& path) {
  const auto bytes = platform::readWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::size_t rowsOf(const std::string& path) {
  const std::string content = contentOf(path);
  return static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
}

void recordSession(TestHost& host) {
  ASSERT_TRUE(host.answer("qamAppStatsBeginSession", R"([{"category": "c"}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsLogSessionEvent", R"([{"type": "t"}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsEndSession", R"([{"success": true}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsWriteToFile").ok());
}

// Processes a stored picture into the PNG file `path`, its image-out events going to "L";
// `meanwhile` runs after the path is given and before processing starts.
void processIntoFile(TestHost& host, const std::string& path,
                     const std::function<void()>& meanwhile = {}) {
  host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L");
  ASSERT_TRUE(host.answer("qagImageProcessorSetOptions",
                          R"([{"ProcessedImage": {"representation": "IMAGE_REP_FILE",
                                                  "mimeType": "MIMETYPE_PNG"},
                               "BasicSettingsProfile": {}}])")
                  .ok());
  ASSERT_TRUE(host.answer("qagSpecifyProcessedImageFilePath", "[\"" + path + "\"]").ok());
  if (meanwhile) meanwhile();
  EXPECT_TRUE(
      host.answer("qagProcessImage", "[\"" + host.storePicture(testPicture(6, 4)) + "\"]").ok());
}

TEST_F(HostileCalls, TheStatisticsStoreKeepsItsRows) {
  const std::string store = host.documents() + "/own.csv";
  ASSERT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"filePath": "own.csv"}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsStartRecord").ok());
  recordSession(host);
  const std::string rows = contentOf(store);
  ASSERT_EQ(rowsOf(store), 3u);
  fs::create_hard_link(store, host.documents() + "/twin.csv");
  fs::create_symlink(store, host.documents() + "/alias.csv");

  const auto exportTo = [](const std::string& path) {
    return R"([{"format": "CSV", "filePath": ")" + path + "\"}]";
  };
  std::vector<HostileCall> calls;
  for (const char* target : {"own.csv", "./own.csv", "x/../own.csv", "twin.csv", "alias.csv"}) {
    for (const char* format : {"CSV", "SQL"}) {
      calls.push_back(
          {std::string("an export in ") + format + " onto the store as " + target,
           "qamAppStatsExport",
           R"([{"format": ")" + std::string(format) + R"(", "filePath": ")" + target + "\"}]",
           kParametersIncorrect});
    }
  }
  expectRefused(calls);
  EXPECT_EQ(contentOf(store), rows);
  EXPECT_FALSE(fs::exists(host.documents() + "/x"));

  // Named again, as at each launch, the store keeps its rows and takes the new ones after them.
  ASSERT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"filePath": "own.csv"}])").ok());
  EXPECT_EQ(contentOf(store), rows);
  recordSession(host);
  EXPECT_EQ(rowsOf(store), 6u);
  EXPECT_EQ(contentOf(store).rfind(rows, 0), 0u);

  // Any other file takes the export: the header and every row.
  ASSERT_TRUE(host.answer("qamAppStatsExport", exportTo("copy.csv")).ok());
  EXPECT_EQ(contentOf(host.documents() + "/copy.csv"),
            "sequence,device,kind,session,first,second\n" + contentOf(store));
}

TEST_F(HostileCalls, AWriteOntoAFolderIsRefusedAndTheFolderStays) {
  fs::create_directory(host.documents() + "/empty.png");
  fs::create_directory(host.documents() + "/full.png");
  platform::writeWholeFile(host.documents() + "/full.png/kept", std::vector<std::uint8_t>{'k'});
  expectRefused({
      {"an image onto an empty folder", "qafImageWriteToFile", write("empty.png"),
       kParametersIncorrect},
      {"an image onto a folder by its name without extension", "qafImageWriteToFile",
       write("empty"), kParametersIncorrect},
      {"an image onto a folder that holds a file", "qafImageWriteToFile", write("full.png"),
       kParametersIncorrect},
  });
  EXPECT_TRUE(fs::is_directory(host.documents() + "/empty.png"));
  EXPECT_EQ(contentOf(host.documents() + "/full.png/kept"), "k");

  // The processed output's path named nothing when it was given; a folder made there since stays
  // when processing starts, and the output's listener hears that it could not be written.
  processIntoFile(host, "made.png", [&] { fs::create_directory(host.documents() + "/made.png"); });
  const std::vector<Answer> events = host.answersFor("L");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].status, host::ResultStatus::Error);
  EXPECT_TRUE(fs::is_directory(host.documents() + "/made.png"));
}

TEST_F(HostileCalls, APartialNameThatALinkToNothingTookIsPassedOver) {
  // Each link leads to a file outside that does not exist; the fixture checks that none appears.
  for (const char* name : {"t.png", "p.png"}) {
    fs::create_symlink(outside.file(name), host.documents() + "/" + name + ".partial-0");
  }
  EXPECT_TRUE(
      run({"an image beside the link", "qafImageWriteToFile", write("t"), std::nullopt}).ok());

  processIntoFile(host, "p.png");
  EXPECT_TRUE(host.answersFor("L").back().ok());

  for (const char* name : {"t.png", "p.png"}) {
    const std::string written = host.documents() + "/" + name;
    EXPECT_FALSE(fs::is_symlink(written)) << name;
    EXPECT_TRUE(host.kit().platform().codec().loadFile(written)) << name;
    EXPECT_TRUE(fs::is_symlink(written + ".partial-0")) << name;
  }
}

// The answers of a local project query that names a version.
std::vector<Answer> versionQuery(TestHost& host, std::string_view action,
                                 const std::string& version) {
  host.delegate().clear();
  host.call(action, R"([{"projectName": "P", "version": )" + version + "}]", "V");
  host.settle();
  return host.answersFor("V");
}

TEST_F(HostileCalls, TheLocalProjectProviderListsAppFoldersThemselves) {
  fs::create_directories(host.documents() + "/P/1");
  fs::create_directories(outside.file("2"));
  fs::create_directory_symlink(outside.file("2"), host.documents() + "/P/2");
  const std::string bundle = host.kit().platform().paths().bundle();
  fs::create_directories(bundle + "/Q/4");
  before = contentsOf(outside.path());
  const auto provider = [](const std::string& path) { return "[\"" + path + "\"]"; };

  expectRefused({{"the private folder itself", "qagLocalProjectProvider",
                  provider(host.privateVar()), kParametersIncorrect}});
  for (const std::string& documents :
       {host.documents(), host.documents() + "/", host.documents() + "/P/.."}) {
    ASSERT_TRUE(host.answer("qagLocalProjectProvider", provider(documents)).ok()) << documents;
    // The version that links out of the folder is neither counted nor fetched.
    const std::vector<Answer> highest =
        projectQuery(host, "qagLocalProjectProviderGetHighestVersion", "P");
    ASSERT_EQ(highest.size(), 3u) << documents;
    EXPECT_EQ(highest[1].message,
              fromJson(R"({"highestVersion": "1", "eventType": "eventRaised"})"));
    EXPECT_EQ(versionQuery(host, "qagLocalProjectProviderGetProject", "null").at(1).at("path"),
              host::Value(host.documents() + "/P/1"))
        << documents;
    const std::vector<Answer> linked =
        versionQuery(host, "qagLocalProjectProviderGetProject", "\"2\"");
    ASSERT_EQ(linked.size(), 2u) << documents;
    EXPECT_EQ(linked[1].status, host::ResultStatus::Error) << documents;
  }
  ASSERT_TRUE(host.answer("qagLocalProjectProvider", provider(bundle)).ok());
  EXPECT_EQ(projectQuery(host, "qagLocalProjectProviderGetProject", "Q").at(1).at("path"),
            host::Value(bundle + "/Q/4"));
}

}  // namespace
}  // namespace webshell::testing

// Long texts and long paths, and blocks that throw: each call is answered once and soon, and what
// a failed block leaves behind does not hold later calls.
namespace webshell::testing {
namespace {

// A loaded machine meets it; these calls took seconds to minutes while each level of a value
// copied the description of what it held and a path was taken apart before its length was read.
constexpr auto kLongInputBound = std::chrono::seconds(kUnderSanitizer ? 10 : 2);
constexpr std::size_t kLongText = std::size_t{16} << 20;
constexpr std::size_t kLongPath = std::size_t{64} << 20;
constexpr int kTextLevels = 510;

// The text under `levels` arrays, each level moved into the next.
host::Value textNested(std::string text, int levels) {
  host::Value value(std::move(text));
  for (int level = 0; level < levels; ++level) {
    host::Array array;
    array.push_back(std::move(value));
    value = host::Value(std::move(array));
  }
  return value;
}

// "a/a/..." of the length.
std::string longPath(std::size_t length) {
  std::string path(length, '/');
  for (std::size_t at = 0; at < length; at += 2) path[at] = 'a';
  return path;
}

host::Array oneArgument(host::Value value) {
  host::Array arguments;
  arguments.push_back(std::move(value));
  return arguments;
}

// The call's one answer, and how long it took to come.
std::pair<Answer, std::chrono::steady_clock::duration> timedAnswer(TestHost& host,
                                                                   host::Plugin& plugin,
                                                                   std::string_view action,
                                                                   host::Array arguments,
                                                                   const std::string& callbackId) {
  const auto start = std::chrono::steady_clock::now();
  Answer answer = onlyAnswer(host, plugin, action, std::move(arguments), callbackId);
  return {std::move(answer), std::chrono::steady_clock::now() - start};
}

// The process's peak memory since `resetPeakMemory`, from the kernel's high-water mark; none
// where the kernel keeps none that a process may reset.
bool resetPeakMemory() {
  std::FILE* file = std::fopen("/proc/self/clear_refs", "w");
  if (!file) return false;
  const bool reset = std::fputs("5", file) >= 0;
  return std::fclose(file) == 0 && reset;
}
long peakMemorySinceResetKiB() {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (!file) return -1;
  char line[256];
  long peak = -1;
  while (std::fgets(line, sizeof line, file)) {
    if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
  }
  std::fclose(file);
  return peak;
}

bool logHolds(TestHost& host, std::string_view text) {
  for (const std::string& line : host.platform().systemLog().lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(HostileCalls, LongTextsDeepInAValueAreDescribedOnce) {
  const std::shared_ptr<host::Plugin> compact = host.createPlugin("TVXScanwellPlugin");
  const std::string text(kLongText, 'x');
  const std::string id = host.storePicture(testPicture(6, 4));
  struct Case {
    std::string what;
    host::Plugin* plugin;
    std::string action;
    host::Value argument;
    bool ok;
  };
  const auto nestedIn = [&](std::initializer_list<std::pair<std::string, host::Value>> entries) {
    host::Dictionary dictionary;
    for (const auto& [key, value] : entries) dictionary.emplace(key, value);
    return host::Value(std::move(dictionary));
  };
  const auto deep = [&] { return textNested(text, kTextLevels); };
  host::Array ids;
  ids.push_back(deep());
  std::vector<Case> cases;
  cases.push_back({"a tag", &host.plugin(), "qafSetImageProperties",
                   nestedIn({{"imageID", host::Value(id)}, {"tag", deep()}}), true});
  cases.push_back({"an image ID to remove", &host.plugin(), "qafRemoveImages",
                   host::Value(std::move(ids)), true});
  cases.push_back(
      {"a profile's flag", &host.plugin(), "qagImageProcessorSetOptions",
       nestedIn({{"ImagePerfectionProfile", nestedIn({{"useMRZPassportDetection", deep()}})}}),
       true});
  cases.push_back({"a traced quick analysis", &host.plugin(), "qagImageProcessorDoQuickAnalysis",
                   nestedIn({{"imageID", deep()}}), false});
  cases.push_back({"an echo", compact.get(), "echo", deep(), true});
  ASSERT_TRUE(host.answer("qamEnableLogging").ok());
  int call = 0;
  for (Case& test : cases) {
    const auto [answer, took] =
        timedAnswer(host, *test.plugin, test.action, oneArgument(std::move(test.argument)),
                    "long" + std::to_string(call++));
    EXPECT_EQ(answer.ok(), test.ok) << test.what;
    EXPECT_LT(took, kLongInputBound) << test.what;
  }
  // The tag is the text in the outline's form.
  const Answer properties = host.answer("qafGetImageProperties", "[\"" + id + "\"]");
  const std::string* tag = properties.at("tag").asString();
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->size(), kLongText + 2 * kTextLevels);
  EXPECT_EQ(tag->substr(0, 3), "(((");
  EXPECT_EQ(tag->substr(tag->size() - 3), ")))");
  EXPECT_TRUE(logHolds(host, "Echo: " + std::string(kTextLevels, '(') + "xxx"));
}

TEST(Descriptions, SeparateEveryElementAndEntry) {
  EXPECT_EQ(platform::description(fromJson(R"(["", "a", [true, 2.5], {"k": null}])")),
            "(, a, (1, 2.5), {k = <null>; })");
  // A float is described by its own shortest digits, not by those of the double it widens to.
  EXPECT_EQ(platform::description(host::Value(host::Array{2.5f, 0.1f, -3.0f})), "(2.5, 0.1, -3)");
}

TEST_F(HostileCalls, PathsLongerThanTheFileSystemTakesAreRefusedBeforeTheyAreResolved) {
  host.platform().randomSource().scriptDraws(9999, {41});
  const std::string control =
      std::to_string(static_cast<int>(host.answer("qajGetImageCaptureControlID").message.number()));
  ASSERT_TRUE(host.answer("qajDCBindCaptureControl", "[" + control + "]").ok());
  const std::string path = longPath(kLongPath);
  const std::string id = host.storePicture(testPicture(6, 4));
  struct Case {
    std::string what, action;
    std::function<host::Value()> argument;
    std::string failure;
  };
  const auto keyed = [](std::initializer_list<std::pair<std::string, std::string>> entries) {
    host::Dictionary dictionary;
    for (const auto& [key, value] : entries) dictionary.emplace(key, value);
    return host::Value(std::move(dictionary));
  };
  const std::vector<Case> cases{
      {"an image's file path", "qafSetImageProperties",
       [&] {
         return keyed({{"imageID", id}, {"filePath", path}});
       },
       kParametersIncorrect},
      {"an image to write", "qafImageWriteToFile",
       [&] {
         return keyed({{"imageID", id}, {"filePath", path}});
       },
       kParametersIncorrect},
      {"the statistics store", "qamAppStatsSetOptions",
       [&] {
         return keyed({{"filePath", path}});
       },
       kParametersIncorrect},
      {"a statistics export", "qamAppStatsExport",
       [&] {
         return keyed({{"filePath", path}, {"format", "SQL"}});
       },
       kParametersIncorrect},
      {"the processed image's file", "qagSpecifyProcessedImageFilePath",
       [&] { return host::Value(path); }, kParametersIncorrect},
      {"a local provider's folder", "qagLocalProjectProvider",
       [&] { return host::Value(host.documents() + "/" + path); }, kParametersIncorrect},
      {"a picture by its relative path", "qafGetImageFromFilePath",
       [&] { return host::Value(path); }, kUnableToGenerate},
      {"a picture by a file URL", "qafGetImageFromFilePath",
       [&] { return host::Value("file:///var/" + path); }, kUnableToGenerate},
      {"a tutorial sample", "qajDCSetOptions",
       [&] {
         host::Dictionary lookAndFeel{{"enableAnimationTutor", true},
                                      {"tutorialSampleImagePath", path}};
         return host::Value(host::Dictionary{{"LookAndFeel", std::move(lookAndFeel)}});
       },
       kInvalidImagePath},
  };
  const bool measured = !kUnderSanitizer && resetPeakMemory();
  const long peakBefore = peakMemorySinceResetKiB();
  int call = 0;
  for (const Case& test : cases) {
    const auto [answer, took] =
        timedAnswer(host, host.plugin(), test.action, oneArgument(test.argument()),
                    "path" + std::to_string(call++));
    EXPECT_EQ(answer.status, host::ResultStatus::Error) << test.what;
    EXPECT_EQ(toJson(answer.message), toJson(host::Value(test.failure))) << test.what;
    EXPECT_LT(took, kLongInputBound) << test.what;
  }
  // At its peak a call holds three copies of the path, as measured, and four when a path is
  // copied before its length is read; the bound lies halfway between.
  if (measured) {
    EXPECT_LT(peakMemorySinceResetKiB() - peakBefore, static_cast<long>(7 * (kLongPath >> 10) / 2));
  }

  // The longest path that the file system takes is read; one more byte is refused.
  const std::string documents = host.documents() + "/";
  const std::size_t longest = PATH_MAX - 1 - documents.size();
  for (const std::size_t length : {longest, longest + 1}) {
    std::string relative = longPath(length);
    if (relative.back() == '/') relative.back() = 'b';
    const Answer answer =
        host.answer("qafSetImageProperties",
                    R"([{"imageID": ")" + id + R"(", "filePath": ")" + relative + "\"}]");
    EXPECT_EQ(answer.ok(), length == longest) << length;
  }
}

// Answers through the dispatcher, when given one, and then throws: a delivery that fails after
// the page got its answer, or before.
class ThrowingDelegate : public bridge::tvxPluginProtocol {
 public:
  explicit ThrowingDelegate(bridge::tvxPluginProtocol* through = nullptr) : through_(through) {}
  void sendSuccessCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    if (through_) through_->sendSuccessCallBack(std::move(value), callbackId);
    throw std::runtime_error("the delivery failed");
  }
  void sendFailureCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    if (through_) through_->sendFailureCallBack(std::move(value), callbackId);
    throw std::runtime_error("the delivery failed");
  }

 private:
  bridge::tvxPluginProtocol* const through_;
};

// A stored image whose picture the kit cannot take, so that a processing start throws.
class ImageThatThrowsItsPicture : public standin::Image {
 public:
  using standin::Image::Image;
  std::optional<platform::PlatformImage> getImageBitmap() const override {
    throw std::runtime_error("the picture went away");
  }
};

TEST_F(HostileCalls, AThrowInTheProgressSendingLeavesLaterProgressGoing) {
  ASSERT_TRUE(host.answer("qamEnableLogging").ok());
  ASSERT_TRUE(host.answer("qamAppStatsAddAppStatsWriteFileListener", "[]", "W").ok());
  bridge::tvxPGAppStatistics& statistics = host.services().appStatistics();
  ThrowingDelegate throwing;
  statistics.setDelegate(&throwing);
  statistics.writeFileStatusEvent(kit::kStatisticsInProgress, 50, 0, "");
  host.settle();
  EXPECT_TRUE(logHolds(host, "App statistics progress ended by an exception: the delivery failed"));
  // The next action hands the service its delegate back, as every action does.
  ASSERT_TRUE(host.answer("qamAppStatsIsRecording").ok());
  host.delegate().clear();
  statistics.writeFileStatusEvent(kit::kStatisticsComplete, 100, 0, "");
  host.settle();
  const std::vector<Answer> events = host.answersFor("W");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].ok());
  EXPECT_EQ(events[0].at("status"), host::Value("WRITE_STATUS_COMPLETE"));
}

TEST_F(HostileCalls, AProcessingStartThatThrowsLeavesNothingToCancel) {
  ASSERT_TRUE(host.answer("qamEnableLogging").ok());
  auto image = std::make_shared<ImageThatThrowsItsPicture>("no-picture", host.platform().codec(),
                                                           testPicture(6, 4));
  host.services().imageArray().addImageToDictionary(image);
  const Answer started = host.answer("qagProcessImage", R"(["no-picture"])");
  EXPECT_EQ(started.status, host::ResultStatus::Error);
  EXPECT_EQ(started.message, host::Value(kParametersIncorrect));
  EXPECT_TRUE(logHolds(host, "qagProcessImage ended by an exception: the picture went away"));
  const Answer cancelled = host.answer("qagCancelImageProcess");
  EXPECT_EQ(cancelled.status, host::ResultStatus::Error);
  EXPECT_EQ(cancelled.message, host::Value("There is no active process to cancel."));
  // A start that works is still answered and can be cancelled.
  EXPECT_TRUE(
      host.answer("qagProcessImage", "[\"" + host.storePicture(testPicture(6, 4)) + "\"]").ok());
}

TEST_F(HostileCalls, ABlockThatThrowsAfterAnsweringIsAnsweredOnce) {
  ASSERT_TRUE(host.answer("qamEnableLogging").ok());
  const std::string id = host.storePicture(testPicture(6, 4));
  ThrowingDelegate deliversThenThrows(&host.plugin());
  // The dispatcher sets the store's delegate as it forwards, so the workers are held until the
  // delegate that throws has taken its place: the block must find that one.
  std::promise<void> swapped;
  const std::shared_future<void> held = swapped.get_future().share();
  for (int worker = 0; worker < standin::GlobalQueue::kThreadCount; ++worker) {
    host.platform().globalQueue().async([held] { held.wait(); });
  }
  ASSERT_TRUE(host.call("qafGetImageSize", "[\"" + id + "\"]", "size"));
  host.services().imageArray().setDelegate(&deliversThenThrows);
  swapped.set_value();
  host.settle();
  const std::vector<Answer> answers = host.answersFor("size");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].ok());
  EXPECT_TRUE(logHolds(host, "qafGetImageSize ended by an exception: the delivery failed"));
}

}  // namespace
}  // namespace webshell::testing
