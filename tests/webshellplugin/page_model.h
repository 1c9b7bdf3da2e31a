// A model of what the page sees: its files, its images and the answers of its actions, as those
// actions leave them when they are run one at a time in the order the page sent them, each
// processing run's output taking its place at its start. It knows nothing of the plugin: only the
// rules of the page's actions and what the stand-in kit does with an image, so that a test can
// hold the plugin's ends against it.
//
// Files are named by their path relative to Documents and hold a picture by name and a format;
// images are named by their place in the model. The kit's codes are the stand-in's.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace webshell::testing::model {

inline constexpr int kSuccess = 0;
inline constexpr int kFileWriteFailed = 20482;
inline constexpr int kNoFilePath = 20485;
inline constexpr int kFileReadFailed = 20486;
inline constexpr int kFileDeleteFailed = 20490;

inline constexpr const char* kImageIdNotValid = "The image id you have sent is not valid.";
inline constexpr const char* kAlreadyInFile =
    "Failed to write Image to File - Given Image already in File format.";
inline constexpr const char* kNoObjectFound = "No object found";

enum class Format { Png, Jpeg };

struct Picture {
  std::string name;
  int width = 0, height = 0;
};

struct Content {
  Picture picture;
  Format format = Format::Png;
};

struct Image {
  Picture picture;
  std::string mimeType = "MIMETYPE_UNKNOWN";
  std::optional<std::string> tag;
  // The path the kit was last told, and the file it holds the image in: a fileless image that is
  // given a path has it only once the kit has read the file there.
  std::optional<std::string> specified, file;
  bool stored = true;
  bool output = false;  // a processing run's output, which the page knows only by its event
  // A write failed while the image named no path: the kit may still name the private file it was
  // to write, which it cannot be made to forget, and a read then finds nothing there.
  bool failedUnnamed = false;
};

// How the kit ends a run that it accepted.
enum class RunEnd {
  Written,    // success, its output written at the name its start was handed
  Unwritten,  // success, with no file written
  Failed,     // failure, with no output image
};

struct Run {
  std::string file;  // the page's file named as it started
  RunEnd end = RunEnd::Written;
  Picture picture;
  bool underWay = true;  // as the kit sees it: accepted, its result not yet told
};

// What the page is to hear for one action.
struct Expected {
  enum class Kind { Code, Text, Busy, Properties, Nothing } kind = Kind::Nothing;
  int code = kSuccess;
  std::optional<int> orCode;  // a second code that is as right
  std::string text;
  // Each key and its value as JSON, or nothing where the key must be absent.
  std::map<std::string, std::optional<std::string>> properties;

  static Expected ofCode(int code) { return {Kind::Code, code, {}, {}, {}}; }
  static Expected ofText(std::string text) { return {Kind::Text, 0, {}, std::move(text), {}}; }
};

inline std::string quoted(const std::string& text) { return "\"" + text + "\""; }

class Page {
 public:
  explicit Page(std::size_t startsAtOnce) : startsAtOnce_(startsAtOnce) {}

  void lay(const std::string& file, Picture picture) { files_[file] = {std::move(picture)}; }
  std::size_t addImage(Picture picture) {
    images_.push_back({.picture = std::move(picture)});
    return images_.size() - 1;
  }

  const std::map<std::string, Content>& files() const { return files_; }
  const std::vector<Image>& images() const { return images_; }
  const std::vector<Run>& runs() const { return runs_; }
  const std::string& named() const { return named_; }
  bool kitFull() const { return underWay() >= startsAtOnce_; }
  std::size_t underWay() const {
    std::size_t count = 0;
    for (const Run& run : runs_) count += run.underWay;
    return count;
  }
  // The runs accepted since the page's file took any place, which hold places there: the starts
  // into it and the runs under way as it was named for the output.
  bool heldByRun(const std::string& file) const { return held_.contains(file); }

  Expected write(std::size_t at, const std::string& file, bool kitFails) {
    Image& image = images_[at];
    if (!image.stored) return Expected::ofText(kImageIdNotValid);
    if (image.file) return Expected::ofText(kAlreadyInFile);
    // The page's paths all end in ".png": an image of no type is written as JPEG under it.
    if (image.mimeType == "MIMETYPE_UNKNOWN") image.mimeType = "MIMETYPE_JPEG";
    if (kitFails) {
      image.failedUnnamed = image.failedUnnamed || !image.specified;
      return Expected::ofCode(kFileWriteFailed);
    }
    files_[file] = {image.picture, formatOf(image.mimeType)};
    image.specified = image.file = file;
    image.failedUnnamed = false;
    return Expected::ofCode(kSuccess);
  }

  Expected deleteFile(std::size_t at) {
    Image& image = images_[at];
    if (!image.stored) return Expected::ofText(kImageIdNotValid);
    if (!image.file) return Expected::ofCode(kNoFilePath);
    const bool removed = files_.erase(*image.file) > 0;
    image.file.reset();
    image.specified.reset();
    image.failedUnnamed = false;
    return Expected::ofCode(removed ? kSuccess : kFileDeleteFailed);
  }

  // A property change that gives the image a path.
  Expected givePath(std::size_t at, const std::string& file) {
    Image& image = images_[at];
    if (!image.stored) return Expected::ofText(kImageIdNotValid);
    image.specified = file;
    image.failedUnnamed = false;
    if (image.file) image.file = file;
    return Expected::ofCode(kSuccess);
  }

  Expected readFromFile(std::size_t at) {
    Image& image = images_[at];
    if (!image.stored) return Expected::ofText(kImageIdNotValid);
    const std::optional<std::string> path = image.file ? image.file : image.specified;
    if (!path) {
      Expected expected = Expected::ofCode(kNoFilePath);
      if (image.failedUnnamed) expected.orCode = kFileReadFailed;
      return expected;
    }
    const auto content = files_.find(*path);
    if (content == files_.end()) return Expected::ofCode(kFileReadFailed);
    image.picture = content->second.picture;
    image.file = path;
    return Expected::ofCode(kSuccess);
  }

  Expected setTag(std::size_t at, const std::string& tag) {
    Image& image = images_[at];
    if (!image.stored) return Expected::ofText(kImageIdNotValid);
    image.tag = tag;
    return Expected::ofCode(kSuccess);
  }

  Expected setMimeType(std::size_t at, const std::string& mimeType) {
    Image& image = images_[at];
    if (!image.stored) return Expected::ofText(kImageIdNotValid);
    image.mimeType = mimeType;
    return Expected::ofCode(kSuccess);
  }

  // What a property read shows: with `whole`, also the picture's size and type, which a read sent
  // while the kit is still at work on the image may show as the kit last finished with it.
  Expected properties(std::size_t at, const std::string& imageID, bool whole) const {
    const Image& image = images_[at];
    if (!image.stored) return Expected::ofText(kImageIdNotValid);
    Expected expected{Expected::Kind::Properties};
    expected.properties["ID"] = quoted(imageID);
    expected.properties["filePath"] =
        image.file ? std::optional<std::string>(quoted(*image.file)) : std::nullopt;
    expected.properties["tag"] =
        image.tag ? std::optional<std::string>(quoted(*image.tag)) : std::nullopt;
    expected.properties["representation"] =
        quoted(image.file ? "IMAGE_REP_BOTH" : "IMAGE_REP_BITMAP");
    expected.properties["fileRep"] = quoted(image.file ? "FILE_STORED" : "FILE_REP_UNKNOWN");
    if (whole) {
      // "width" holds the picture's height, "height" its width.
      expected.properties["width"] = std::to_string(image.picture.height);
      expected.properties["height"] = std::to_string(image.picture.width);
      expected.properties["mimeType"] = quoted(image.mimeType);
    }
    return expected;
  }

  Expected remove(std::size_t at) {
    free(images_[at]);
    return Expected::ofCode(kSuccess);
  }

  Expected removeAll() {
    bool any = false;
    for (Image& image : images_) {
      any = any || image.stored;
      free(image);
    }
    return any ? Expected::ofCode(kSuccess) : Expected::ofText(kNoObjectFound);
  }

  Expected nameOutput(const std::string& file) {
    named_ = file;
    if (underWay() > 0) held_.insert(file);
    return Expected::ofCode(kSuccess);
  }

  // A start of processing: refused as busy while the kit runs as many as it may, else the run's
  // output takes its place in the file named now.
  Expected start(RunEnd end, Picture picture, std::optional<std::size_t>& run) {
    if (kitFull()) return {Expected::Kind::Busy};
    runs_.push_back({.file = named_, .end = end, .picture = picture});
    run = runs_.size() - 1;
    held_.insert(named_);
    if (end == RunEnd::Written) {
      files_[named_] = {picture, Format::Png};
      images_.push_back({.picture = picture,
                         .mimeType = "MIMETYPE_PNG",
                         .specified = named_,
                         .file = named_,
                         .output = true});
    }
    return Expected::ofCode(kSuccess);
  }

  // The kit tells the run's result.
  void release(std::size_t run) { runs_[run].underWay = false; }

  // The image-out event of an accepted run.
  Expected event(std::size_t run) const {
    const Run& ended = runs_[run];
    if (ended.end != RunEnd::Written) return Expected::ofCode(kFileWriteFailed);
    Expected expected{Expected::Kind::Properties};
    expected.properties["eventType"] = quoted("eventRaised");
    expected.properties["filePath"] = quoted(ended.file);
    expected.properties["width"] = std::to_string(ended.picture.height);
    expected.properties["height"] = std::to_string(ended.picture.width);
    expected.properties["mimeType"] = quoted("MIMETYPE_PNG");
    return expected;
  }

 private:
  static Format formatOf(const std::string& mimeType) {
    return mimeType == "MIMETYPE_PNG" ? Format::Png : Format::Jpeg;
  }
  // A removal frees the image and deletes its file, whatever the codes.
  void free(Image& image) {
    if (image.stored && image.file) files_.erase(*image.file);
    image.stored = false;
  }

  const std::size_t startsAtOnce_;
  std::map<std::string, Content> files_;
  std::vector<Image> images_;
  std::vector<Run> runs_;
  std::string named_;
  std::set<std::string> held_;
};

}  // namespace webshell::testing::model
