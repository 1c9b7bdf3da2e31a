// A bench for the tests of files that the page names and that the kit or the plugin fills: a kit
// whose processor records what it truly wrote, at which name, and how each run ended; images whose
// file calls a test can hold inside the kit; pictures told apart by their size; and the check that
// nothing is left in Documents but what the page named, and nothing at all in the temporary
// folder, both after the case and after the services have gone.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "taken_starts.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/standin/environment.h"
#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/image.h"
#include "webshellplugin/standin/thread_role.h"

namespace webshell::testing {

// Only a fault makes a wait last this long; it then fails the test rather than hanging it.
inline constexpr auto kBenchGiveUp = std::chrono::seconds(20);

inline constexpr const char* kAlreadyInFile =
    "Failed to write Image to File - Given Image already in File format.";

// A point inside the kit where a test may keep one call until it opens the gate: the call that
// comes after `skipped` others once the gate is armed. Every other call goes through.
class Gate {
 public:
  void arm(int skipped = 0) {
    std::lock_guard lock(mutex_);
    armed_ = true;
    toSkip_ = skipped;
  }
  // Called by the kit: tells that it is inside, and waits while the gate is armed.
  void pass() {
    std::unique_lock lock(mutex_);
    ++calls_;
    if (!armed_ || toSkip_-- != 0) return;
    inside_ = true;
    changed_.notify_all();
    const bool opened = changed_.wait_for(lock, kBenchGiveUp, [&] { return !armed_; });
    EXPECT_TRUE(opened) << "a call kept inside the kit was never let out";
  }
  bool waitInside() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBenchGiveUp, [&] { return inside_; });
  }
  bool inside() {
    std::lock_guard lock(mutex_);
    return inside_;
  }
  // How many calls have come to the gate, armed or not.
  int calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void open() {
    std::lock_guard lock(mutex_);
    armed_ = false;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool inside_ = false;
  int toSkip_ = 0;
  int calls_ = 0;
};

// A working image of the stand-in whose file calls pass a gate of their own first.
class GatedImage : public standin::Image {
 public:
  using Image::Image;
  int imageWriteToFile() override {
    write.pass();
    if (!failsPartWay) return Image::imageWriteToFile();
    // A write that fails after its first bytes, at the name it was given.
    static constexpr std::uint8_t kPart[] = {0x89, 'P', 'N'};
    if (const std::optional<std::string> path = getFilePath())
      (void)platform::writeWholeFile(*path, kPart);
    return standin::kFileWriteFailed;
  }
  int imageReadFromFile() override {
    read.pass();
    return Image::imageReadFromFile();
  }
  int deleteFile() override {
    remove.pass();
    if (answersNamedPath) {
      std::lock_guard lock(namedMutex_);
      if (named_) (void)platform::removeFile(*named_);
      named_.reset();
    }
    return Image::deleteFile();
  }
  std::optional<std::string> getFilePath() const override {
    if (answersNamedPath) {
      std::lock_guard lock(namedMutex_);
      if (named_) return named_;
    }
    return Image::getFilePath();
  }
  int getImageSize() override {
    size.pass();
    return Image::getImageSize();
  }
  int specifyFilePath(const std::string& absolutePath) override {
    name.pass();
    {
      std::lock_guard lock(namedMutex_);
      handed_.push_back(absolutePath);
      if (answersNamedPath && !absolutePath.empty()) named_ = absolutePath;
    }
    return Image::specifyFilePath(absolutePath);
  }
  // Every path the image was handed, in order.
  std::vector<std::string> handed() const {
    std::lock_guard lock(namedMutex_);
    return handed_;
  }
  Gate write, read, remove, size, name;
  std::atomic<bool> failsPartWay = false;  // its file writes fail after part of the bytes
  // Its file path is the one last named, written or not, as a kit may answer it.
  std::atomic<bool> answersNamedPath = false;

 private:
  mutable std::mutex namedMutex_;
  std::optional<std::string> named_;
  std::vector<std::string> handed_;
};

// When the kit writes a run's output.
enum class Write { None, AtStart, AtResult };

// What the kit truly did with one run.
struct RunTruth {
  std::optional<std::string> handed;   // the output path that its start read
  std::optional<std::string> wroteAt;  // where it wrote the run's picture, if it did
  std::optional<int> status;           // how the kit ended it, once it has
};

// A processor whose starts the test plans one by one: each may be kept inside its call, may run a
// step of the test's own there, answers the code planned, and has its output written as a PNG of
// its own picture at its start or at its result, at the path the start read or, for a run that
// reads its settings late, at the path named as the result comes. A success result carries an
// output image that names the file written, as the kit's file outputs do; a failure carries none.
class TellingProcessor : public TakenStarts {
 public:
  struct Plan {
    std::string name;
    Write write = Write::None;
    bool readsLate = false;
    bool partial = false;  // only the first part of its picture's bytes is written
    int answer = standin::kSuccess;
    std::function<void(std::size_t run)> inside;  // runs inside the start, after the gate
  };

  explicit TellingProcessor(standin::Environment& kit) : TakenStarts(kit), kit_(kit) {}

  // Plans the next start; answers its run's number.
  std::size_t plan(Plan next) {
    std::lock_guard lock(mutex_);
    runs_.push_back(std::make_unique<Run>());
    runs_.back()->plan = std::move(next);
    planned_.push_back(runs_.size() - 1);
    return runs_.size() - 1;
  }
  Gate& gate(std::size_t run) { return runAt(run).gate; }
  RunTruth truth(std::size_t run) {
    std::lock_guard lock(mutex_);
    return runs_.at(run)->truth;
  }
  std::size_t runs() {
    std::lock_guard lock(mutex_);
    return runs_.size();
  }
  static platform::PlatformImage pictureOf(std::size_t run) {
    return testPicture(20 + static_cast<int>(run), 2);
  }

  // Ends the run with `status` on a kit thread of its own; returns once the result is delivered.
  void end(std::size_t run, int status) {
    std::thread kitThread([&] {
      const standin::ThreadRoleScope role(standin::ThreadRole::Kit);
      result(run, status);
    });
    kitThread.join();
  }
  // Delivers the run's result on the calling thread, writing its output first where planned.
  void result(std::size_t run, int status) {
    Run& ended = runAt(run);
    const std::optional<std::string> path =
        ended.plan.readsLate ? getProcesedImageFilePath() : handedOf(ended);
    if (ended.plan.write == Write::AtResult && path) writeOutput(run, *path);
    std::shared_ptr<kit::tvxQAFImage> output;
    if (status == standin::kSuccess) {
      auto image = kit_.makeImage(pictureOf(run));
      image->setImageMimeType(kit::MIMETYPE_PNG);
      if (const std::optional<std::string> written = truth(run).wroteAt) {
        image->specifyFilePath(*written);
        image->imageReadFromFile();
      }
      output = image;
    }
    {
      std::lock_guard lock(mutex_);
      ended.truth.status = status;
    }
    if (const auto delegate = listener().lock()) delegate->imageOut(status, "", output);
  }
  // Delivers a success for the run whose output image names `path`, where its picture is written
  // first unless `writes` is false: a kit that names a file of its own choosing.
  void endNaming(std::size_t run, const std::string& path, bool writes = true) {
    if (writes) writeOutput(run, path);
    auto image = kit_.makeImage(pictureOf(run));
    image->setImageMimeType(kit::MIMETYPE_PNG);
    image->specifyFilePath(path);
    image->imageReadFromFile();
    {
      std::lock_guard lock(mutex_);
      runs_.at(run)->truth.status = standin::kSuccess;
    }
    std::thread kitThread([&] {
      const standin::ThreadRoleScope role(standin::ThreadRole::Kit);
      if (const auto delegate = listener().lock()) delegate->imageOut(standin::kSuccess, "", image);
    });
    kitThread.join();
  }
  // Runs `hook` inside the next call that hands the kit an output name: before the kit takes the
  // name, or after, with the name.
  void atNextName(bool afterTaking, std::function<void(const std::string& name)> hook) {
    std::lock_guard lock(mutex_);
    nameHook_ = {afterTaking, std::move(hook)};
  }
  int specifyProcessedImageFilePath(const std::string& path) override {
    std::pair<bool, std::function<void(const std::string&)>> hook;
    {
      std::lock_guard lock(mutex_);
      hook = std::exchange(nameHook_, {});
    }
    if (hook.second && !hook.first) hook.second(path);
    {
      std::lock_guard lock(mutex_);
      handedNames_.push_back(path);
    }
    const int code = TakenStarts::specifyProcessedImageFilePath(path);
    if (hook.second && hook.first) hook.second(path);
    return code;
  }
  // Every output path that the kit has been handed, in the order it was handed them.
  std::vector<std::string> handedNames() {
    std::lock_guard lock(mutex_);
    return handedNames_;
  }
  // Writes the run's picture at `path` now, as a kit that writes between its calls.
  void writeOutput(std::size_t run, const std::string& path) {
    platform::EncodedBytes bytes = kit_.platform().codec().encodePng(pictureOf(run));
    if (runAt(run).plan.partial) bytes.resize(bytes.size() / 2);
    const bool written = platform::writeWholeFile(path, bytes);
    std::lock_guard lock(mutex_);
    if (written) runs_.at(run)->truth.wroteAt = path;
  }

 private:
  struct Run {
    Plan plan;
    RunTruth truth;
    Gate gate;
  };
  Run& runAt(std::size_t run) {
    std::lock_guard lock(mutex_);
    return *runs_.at(run);
  }
  std::optional<std::string> handedOf(Run& run) {
    std::lock_guard lock(mutex_);
    return run.truth.handed;
  }
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override {
    std::size_t run = 0;
    {
      std::lock_guard lock(mutex_);
      if (planned_.empty()) {
        ADD_FAILURE() << "a start that the test did not plan";
        return standin::kProcessorBusy;
      }
      run = planned_.front();
      planned_.pop_front();
      runs_.at(run)->truth.handed = getProcesedImageFilePath();
    }
    Run& started = runAt(run);
    started.gate.pass();
    if (started.plan.inside) started.plan.inside(run);
    const std::optional<std::string> path = handedOf(started);
    if (started.plan.write == Write::AtStart && path) writeOutput(run, *path);
    return started.plan.answer;
  }

  standin::Environment& kit_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Run>> runs_;
  std::deque<std::size_t> planned_;
  std::pair<bool, std::function<void(const std::string&)>> nameHook_;
  std::vector<std::string> handedNames_;
};

// The stand-in kit with a `Processor` as its shared one, which records each working image it
// makes, an `Image` that `makeImage` makes, so that a test can reach it by its ID.
template <typename Image, typename Processor>
class RecordingImagesKit : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  std::shared_ptr<kit::tvxQAFImage> newImageWithImage(platform::PlatformImage picture) override {
    std::shared_ptr<Image> image = makeImage(std::move(picture));
    std::lock_guard lock(mutex_);
    images_[image->getImageID()] = image;
    return image;
  }
  Image& image(const std::string& imageID) {
    std::lock_guard lock(mutex_);
    return *images_.at(imageID);
  }

  Processor processor{*this};

 protected:
  virtual std::shared_ptr<Image> makeImage(platform::PlatformImage picture) = 0;

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Image>> images_;
};

// The stand-in kit with the telling processor as its shared one, and gated working images.
class OutputKit : public RecordingImagesKit<GatedImage, TellingProcessor> {
 protected:
  std::shared_ptr<GatedImage> makeImage(platform::PlatformImage picture) override {
    return std::make_shared<GatedImage>(platform().uuids().make(), platform().codec(),
                                        std::move(picture));
  }
};

// A host over the output kit, in an app container of the bench's own so that the folders can be
// looked at after the services have gone. Each picture that a test lays or stores has a size of
// its own and a name, by which `whose` tells what a file holds.
class OutputBench {
 public:
  OutputBench() {
    std::filesystem::create_directory(documents());
    std::filesystem::create_directory(temporary());
    open();
  }
  OutputBench(const OutputBench&) = delete;
  OutputBench& operator=(const OutputBench&) = delete;
  ~OutputBench() {
    if (host_) finish();
  }

  // Ends the services as a crash would, without their work running out, lets `left` leave what
  // a crash leaves, and starts them again over the same folders.
  void restartAfterCrash(const std::function<void()>& left) {
    host_.reset();
    left();
    open();
  }

 private:
  void open() {
    auto owned = std::make_unique<OutputKit>();
    kit_ = owned.get();
    host_ = fileOutputHost(std::move(owned), place_.path());
    input_ = "[\"" + host_->storePicture(testPicture(6, 4)) + "\"]";
  }

 public:
  TestHost& host() { return *host_; }
  TellingProcessor& processor() { return kit_->processor; }
  GatedImage& image(const std::string& imageID) { return kit_->image(imageID); }
  std::string documents() const { return place_.path() + "/Documents"; }
  std::string temporary() const { return place_.path() + "/tmp"; }
  std::string path(const std::string& relative) const { return documents() + "/" + relative; }

  // Lays a PNG of the picture at the relative path, as a file of the page's own.
  void lay(const std::string& relative, const std::string& name,
           const platform::PlatformImage& picture) {
    remember(name, picture);
    named_.insert(relative);
    const std::filesystem::path file = path(relative);
    std::filesystem::create_directories(file.parent_path());
    EXPECT_TRUE(platform::writeWholeFile(file.string(),
                                         host_->kit().platform().codec().encodePng(picture)));
  }
  // Counts a file that the page makes through other actions as the page's own.
  void name(const std::string& relative) { named_.insert(relative); }
  // Makes a folder as the page's own.
  void makeFolder(const std::string& relative) {
    named_.insert(relative + "/");
    std::filesystem::create_directories(path(relative));
  }
  // Stores the picture as an image of its own; answers its ID.
  std::string store(const std::string& name, const platform::PlatformImage& picture) {
    remember(name, picture);
    return host_->storePicture(picture);
  }
  void remember(const std::string& name, const platform::PlatformImage& picture) {
    names_[sizeOf(picture.width(), picture.height())] = name;
  }
  // The name of the picture that the file holds, "(none)" without a file, "(unreadable)" where
  // it holds no picture and the picture's size for one that no writer of the test has.
  std::string whose(const std::string& relative) {
    if (!std::filesystem::exists(std::filesystem::symlink_status(path(relative)))) return "(none)";
    const auto picture = host_->kit().platform().codec().loadFile(path(relative));
    if (!picture) return "(unreadable)";
    const auto known = names_.find(sizeOf(picture->width(), picture->height()));
    return known != names_.end() ? known->second : sizeOf(picture->width(), picture->height());
  }
  // The run's name, for `whose`, and the run planned under it.
  std::size_t plan(TellingProcessor::Plan next) {
    const std::size_t run = processor().runs();
    remember(next.name, TellingProcessor::pictureOf(run));
    return processor().plan(std::move(next));
  }

  // The page's actions.
  void nameOutput(const std::string& relative) {
    named_.insert(relative);
    const std::string callback = "name " + std::to_string(++calls_);
    host_->call("qagSpecifyProcessedImageFilePath", "[\"" + relative + "\"]", callback);
    ASSERT_EQ(host_->answersFor(callback).size(), 1u);
    EXPECT_TRUE(host_->answersFor(callback).at(0).ok());
  }
  void start(const std::string& callback) { host_->call("qagProcessImage", input_, callback); }
  void writeImage(const std::string& imageID, const std::string& relative,
                  const std::string& callback) {
    named_.insert(relative);
    host_->call("qafImageWriteToFile",
                R"([{"imageID": ")" + imageID + R"(", "filePath": ")" + relative + R"("}])",
                callback);
  }
  void onImage(const std::string& action, const std::string& imageID, const std::string& callback) {
    host_->call(action, "[\"" + imageID + "\"]", callback);
  }
  void giveImagePath(const std::string& imageID, const std::string& relative) {
    named_.insert(relative);
    const std::string callback = "path " + std::to_string(++calls_);
    host_->call("qafSetImageProperties",
                R"([{"imageID": ")" + imageID + R"(", "filePath": ")" + relative + R"("}])",
                callback);
    ASSERT_EQ(host_->answersFor(callback).size(), 1u);
    EXPECT_TRUE(host_->answersFor(callback).at(0).ok());
  }
  // The image's "filePath" as the page reads it now, or "(none)".
  std::string filePathOf(const std::string& imageID) {
    const std::string callback = "properties " + std::to_string(++calls_);
    host_->call("qafGetImageProperties", "[\"" + imageID + "\"]", callback);
    const std::vector<Answer> answers = host_->answersFor(callback);
    if (answers.size() != 1 || !answers[0].ok()) {
      ADD_FAILURE() << "no properties for " << imageID;
      return "(no answer)";
    }
    const host::Value* path = answers[0].message.find("filePath");
    return path && path->asString() ? *path->asString() : "(none)";
  }
  // Whether a processing is under way as the page can tell: a cancel is answered only when none is.
  bool processingUnderWay() {
    const std::string callback = "cancel " + std::to_string(++calls_);
    host_->call("qagCancelImageProcess", "[]", callback);
    return host_->answersFor(callback).empty();
  }
  // Whether the callback's answers came and each was a success.
  bool answeredOk(const std::string& callback, std::size_t count = 1) {
    if (!host_->delegate().waitFor(callback, count)) return false;
    for (const Answer& answer : host_->answersFor(callback))
      if (!answer.ok()) return false;
    return true;
  }
  // The callbacks of every answer so far, in the order the page heard them; `only` keeps those
  // it names.
  std::vector<std::string> heard(const std::set<std::string>& only) {
    std::vector<std::string> order;
    for (const Answer& answer : host_->delegate().answers())
      if (only.contains(answer.callbackId)) order.push_back(answer.callbackId);
    return order;
  }

  // Nothing in Documents but the files that the page named and the folders that hold them, and
  // no file at all under the temporary folder.
  void expectTidy(const std::string& when) {
    SCOPED_TRACE(when);
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(documents(), error);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
      const std::string relative =
          std::filesystem::relative(entry->path(), documents()).generic_string();
      const bool holdsNamed = std::ranges::any_of(named_, [&](const std::string& named) {
        return named == relative || named.starts_with(relative + "/");
      });
      EXPECT_TRUE(holdsNamed) << "left in Documents: " << relative;
    }
    for (auto entry = std::filesystem::recursive_directory_iterator(temporary(), error);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
      EXPECT_TRUE(entry->is_directory())
          << "left in the temporary folder: "
          << std::filesystem::relative(entry->path(), temporary()).generic_string();
    }
  }
  // Lets the queued work run out and the services go, with no check.
  void closeServices() {
    host_->settle();
    host_.reset();
  }
  // Lets the queued work run out, checks the folders, lets the services go and checks again.
  // The bench does so as it goes, where the case has not.
  void finish() {
    host_->settle();
    expectTidy("after the case");
    host_.reset();
    expectTidy("after the services went");
  }

 private:
  static std::string sizeOf(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
  }

  test_support::TempFolder place_;
  OutputKit* kit_ = nullptr;
  std::unique_ptr<TestHost> host_;
  std::string input_;
  std::set<std::string> named_;
  std::map<std::string, std::string> names_;
  int calls_ = 0;
};

}  // namespace webshell::testing
