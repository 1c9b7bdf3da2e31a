#include "webshellplugin/platform/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace webshell::platform {

namespace fs = std::filesystem;

namespace {

// Drawn names are taken only by chance, or by a name source of a test's; a few tries always do.
constexpr unsigned kNamingTries = 32;
// Ten characters of 62: some 60 bits, and short enough to fit beside any name.
constexpr std::size_t kDrawnNameLength = 10;
// Each pass follows the links of a longer leading part; no path has this many parts to give.
constexpr int kResolvingPasses = 64;
// The longest path that the file system takes: PATH_MAX counts the terminating NUL.
constexpr std::size_t kMaxPathBytes = PATH_MAX - 1;

// Canonical forms follow every live link, so a link still in one leads nowhere.
bool holdsDeadLink(const fs::path& path) {
  for (fs::path part = path; part.has_relative_path(); part = part.parent_path()) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(part, error);
    if (error && status.type() != fs::file_type::not_found) return true;
    if (fs::is_symlink(status)) return true;
    if (fs::exists(status)) return false;
  }
  return false;
}

// The places whose files are set aside, each known by its folder's device and inode and its
// name, so that a link to one still leads there while the file's writer works. A place is listed
// before its file is moved aside and unlisted once the file is back or dropped, so while the list
// stays as it is, no listed place changes but by its writer's new file, and no other place changes
// through a writer's setting aside. `changes` counts each listing and unlisting.
// The set-aside files themselves are listed by their device and inode, so that a name that leads
// to one, the one it lies aside under included, is known for what it is.
struct SetAsidePlaces {
  std::mutex mutex;
  std::multiset<std::string> places;
  std::multiset<std::string> files;
  std::uint64_t changes = 0;
};

// Never destroyed, as a set-aside file may outlive the statics of the process's exit.
SetAsidePlaces& setAsidePlaces() {
  static SetAsidePlaces& places = *new SetAsidePlaces;
  return places;
}

std::string placeKey(const struct stat& folder, const std::string& name) {
  return std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino) + "/" + name;
}

std::string fileKey(const struct stat& file) {
  return std::to_string(file.st_dev) + ":" + std::to_string(file.st_ino);
}

// The key of the place that `path` names, when its folder exists.
std::optional<std::string> placeOf(const fs::path& path) {
  const std::string name = path.filename().string();
  struct stat folder {};
  if (name.empty() || name == "." || name == ".." ||
      ::stat(path.parent_path().c_str(), &folder) != 0) {
    return std::nullopt;
  }
  return placeKey(folder, name);
}

bool isListed(SetAsidePlaces& places, const std::optional<std::string>& place) {
  return place && places.places.contains(*place);
}

bool isSetAside(const fs::path& path) {
  const std::optional<std::string> place = placeOf(path);
  SetAsidePlaces& places = setAsidePlaces();
  std::lock_guard lock(places.mutex);
  return isListed(places, place);
}

std::uint64_t setAsideChanges() {
  SetAsidePlaces& places = setAsidePlaces();
  std::lock_guard lock(places.mutex);
  return places.changes;
}

// What `look` finds of the file system where writers set files aside, answered once no writer's
// turn began or ended while it looked: a file that one writer put back, or dropped once its new
// file was in place, between two of the look's steps would otherwise read as no file at all.
template <typename Look>
auto lookWithSetAsideSteady(const Look& look) {
  for (;;) {
    const std::uint64_t before = setAsideChanges();
    auto found = look();
    if (setAsideChanges() == before) return found;
  }
}

// Whether a link's next hop leads anywhere: something lies there, a link of a chain too, which the
// next pass follows, or a file that its writer has set aside.
bool leadsSomewhere(const fs::path& next) {
  return lookWithSetAsideSteady([&] {
    struct stat status {};
    return isSetAside(next) || ::lstat(next.c_str(), &status) == 0;
  });
}

// Whether `folder`, or a folder above it, is missing where a file lies set aside by its writer.
bool missingAtSetAsideFile(const fs::path& folder) {
  for (fs::path above = folder; above.has_relative_path(); above = above.parent_path()) {
    struct stat status {};
    if (::lstat(above.c_str(), &status) == 0) return false;
    if (isSetAside(above)) return true;
  }
  return false;
}

// What a maker of folders meets at a name in a folder that exists: a folder, or a link to one, to
// go on in; nothing, where it makes a folder; a file set aside by its writer; or what ends its
// making, a file or a link to nothing.
enum class MakerMeets { Folder, Nothing, SetAsideFile, Obstacle };

MakerMeets makerMeets(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0)
    return S_ISDIR(status.st_mode) ? MakerMeets::Folder : MakerMeets::Obstacle;
  if (errno != ENOENT) return MakerMeets::Obstacle;
  if (isSetAside(path)) return MakerMeets::SetAsideFile;
  return ::lstat(path.c_str(), &status) == 0 ? MakerMeets::Obstacle : MakerMeets::Nothing;
}

// Whether a maker that makes `folder` part by part, each missing folder before the parts below
// it, would make one at the name of a file that a writer has set aside. The name is read as the
// kernel reads it for the maker: ".." of a folder that exists is taken physically, by the kernel,
// while ".." of a folder that the maker is to make leads back to the folder it makes it in.
bool makingMeetsSetAsideFile(const fs::path& folder) {
  fs::path reached = folder.has_root_directory() ? folder.root_path() : fs::path(".");
  int madeBelowReached = 0;  // how deep below `reached` the maker has made folders
  for (const fs::path& part : folder.relative_path()) {
    if (part.empty() || part == ".") continue;
    if (madeBelowReached > 0) {
      madeBelowReached += part == ".." ? -1 : 1;
      continue;
    }
    fs::path next = reached / part;
    switch (part == ".." ? MakerMeets::Folder : makerMeets(next)) {
      case MakerMeets::Folder:
        reached = std::move(next);
        break;
      case MakerMeets::Nothing:
        madeBelowReached = 1;
        break;
      case MakerMeets::SetAsideFile:
        return true;
      case MakerMeets::Obstacle:
        return false;
    }
  }
  return false;
}

// Makes the folder unless its place is a file's that a writer has set aside; listing the place
// and making the folder exclude each other, so no folder ever takes a set-aside file's name.
bool makeFolderUnlessSetAside(const fs::path& folder) {
  const std::optional<std::string> place = placeOf(folder);
  SetAsidePlaces& places = setAsidePlaces();
  std::lock_guard lock(places.mutex);
  if (isListed(places, place)) return false;
  return ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

// One pass of resolving: the folder of the last part is made canonical, and the last part is
// appended to it, its link followed by one hop when it is one. The last part itself is only looked
// at, never resolved, so that a file that another write moves aside and back meanwhile reads as
// the file or as nothing, which a path may name either way. Nothing when the last part is a link
// to nothing; a link to a file that a writer has set aside leads to its place, and a chain of
// links is followed hop by hop, so that its last link is judged as a single link would be.
struct Pass {
  fs::path path;
  bool followedLink = false;
};

std::optional<Pass> resolvingPass(const fs::path& path) {
  std::error_code error;
  const fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..") {
    fs::path next = fs::weakly_canonical(path, error);
    if (error || next.empty()) return std::nullopt;
    return Pass{std::move(next)};
  }
  const fs::path folder = fs::weakly_canonical(path.parent_path(), error);
  if (error || folder.empty()) return std::nullopt;
  fs::path joined = folder / name;
  const fs::file_status status = fs::symlink_status(joined, error);
  if (!fs::is_symlink(status)) {
    if (error && status.type() != fs::file_type::not_found) return std::nullopt;
    return Pass{std::move(joined)};
  }
  const fs::path target = fs::read_symlink(joined, error);
  if (error) return Pass{std::move(joined)};  // no link any more
  // Not normalised: a ".." of the target is taken physically by the next pass.
  fs::path next = target.is_absolute() ? target : folder / target;
  if (!leadsSomewhere(next)) return std::nullopt;
  return Pass{std::move(next), true};
}

// A missing tail is read lexically, which can bring a live link into the existing part
// ("new/../link/x"), so passes go on until the path stays as it is with no link followed; a loop
// of links never does.
// A path too long for the file system is refused before it is taken apart, which would cost
// time and memory by the part.
std::optional<fs::path> resolved(const std::string& text) {
  if (text.size() > kMaxPathBytes || text.find('\0') != std::string::npos) return std::nullopt;
  fs::path path(text);
  if (!path.is_absolute()) return std::nullopt;
  for (int pass = 0; pass < kResolvingPasses; ++pass) {
    std::optional<Pass> next = resolvingPass(path);
    if (!next) return std::nullopt;
    if (!next->followedLink && next->path == path) {
      // The pass has judged the last part; the folder's missing tail may still hold a dead link.
      // The pass's own spelling is answered: paths compare equal part by part across doubled
      // separators, which the page's spelling may still hold.
      if (holdsDeadLink(path.parent_path())) return std::nullopt;
      return std::move(next->path);
    }
    path = std::move(next->path);
  }
  return std::nullopt;
}

bool writeAll(int descriptor, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

std::string withoutTrailingSlash(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

std::string randomName() {
  static constexpr std::string_view kAlphabet =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Bytes at or above the largest multiple of the alphabet's size are passed over, so that each
  // character is as likely as any other.
  constexpr unsigned kUnbiasedBelow = 256 / kAlphabet.size() * kAlphabet.size();
  std::string name = ".";
  while (name.size() <= kDrawnNameLength) {
    std::array<std::uint8_t, 2 * kDrawnNameLength> bytes{};
    if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
      std::random_device device;
      for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(device());
    }
    for (const std::uint8_t byte : bytes) {
      if (byte < kUnbiasedBelow && name.size() <= kDrawnNameLength)
        name += kAlphabet[byte % kAlphabet.size()];
    }
  }
  return name;
}

std::atomic<NameSource> nameSource{nullptr};

// Who is told where an old file stays that could not be put back, by owner.
struct KeptFileListeners {
  std::mutex mutex;
  std::map<const void*, KeptFileListener> listeners;
};

// Never destroyed, as a set-aside file may outlive the statics of the process's exit.
KeptFileListeners& keptFileListeners() {
  static KeptFileListeners& listeners = *new KeptFileListeners;
  return listeners;
}

// A listener that throws is passed over: the file stays where it is told to be either way.
void tellKeptFile(const std::string& path, const std::string& keptAt) {
  KeptFileListeners& kept = keptFileListeners();
  std::lock_guard lock(kept.mutex);
  for (const auto& [owner, listener] : kept.listeners) {
    try {
      listener(path, keptAt);
    } catch (...) {
    }
  }
}

std::string drawnName() {
  const NameSource source = nameSource.load();
  return source ? source() : randomName();
}

// A path's folder and the name in it; nothing when the path names no file a write could make.
struct Placement {
  std::string folder, name;
};

std::optional<Placement> placementOf(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  const std::size_t slash = path.rfind('/');
  Placement placement{slash == std::string::npos ? "."
                      : slash == 0               ? "/"
                                                 : path.substr(0, slash),
                      slash == std::string::npos ? path : path.substr(slash + 1)};
  if (placement.name.empty() || placement.name == "." || placement.name == "..")
    return std::nullopt;
  return placement;
}

// The folder is opened only to be named by the steps taken in it.
Descriptor openFolder(const std::string& folder) {
  return Descriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Moves `from` to `to` in one folder unless `to` names something already, a link to nothing
// included.
bool renameWithoutReplacing(int folder, const std::string& from, const std::string& to) {
  return ::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    reset();
    descriptor_ = other.release();
  }
  return *this;
}

void Descriptor::reset() {
  if (valid()) ::close(release());
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_size) > kMaxWholeFileBytes) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;  // The file shrank since it was measured.
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

FileReplacement::FileReplacement(const std::string& path) {
  const std::optional<Placement> placement = placementOf(path);
  if (placement) folder_ = openFolder(placement->folder);
  failed_ = !folder_.valid();
  if (failed_) return;
  name_ = placement->name;
  // O_EXCL makes the file new: a name that is taken, by a link to nothing too, is passed.
  for (unsigned attempt = 0; attempt < kNamingTries && !file_.valid(); ++attempt) {
    std::string candidate = drawnName();
    file_ =
        Descriptor(::openat(folder_.get(), candidate.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
    if (file_.valid()) temporary_ = std::move(candidate);
    if (!file_.valid() && errno != EEXIST) break;
  }
  failed_ = !file_.valid();
}

FileReplacement::~FileReplacement() { discard(); }

bool FileReplacement::write(std::span<const std::uint8_t> bytes) {
  if (!failed_ && !writeAll(file_.get(), bytes)) failed_ = true;
  return !failed_;
}

bool FileReplacement::write(std::string_view text) {
  return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The new bytes are on the disk before the name leads to them: a file system that orders data and
// names apart could otherwise leave the name on an empty or part-written file after a crash. A
// file that cannot be flushed or closed may not hold what was written. Once renamed, the folder is
// flushed, so that the new name outlasts a crash too; the file is in place by then, so a folder
// that cannot be flushed (or read) does not undo the write.
bool FileReplacement::commit() {
  const bool committed =
      !failed_ && ::fdatasync(file_.get()) == 0 && ::close(file_.release()) == 0 &&
      ::renameat(folder_.get(), temporary_.c_str(), folder_.get(), name_.c_str()) == 0;
  if (committed) {
    temporary_.clear();
    const Descriptor listing(::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing.valid()) ::fsync(listing.get());
  }
  discard();
  return committed;
}

void FileReplacement::discard() {
  file_.reset();
  if (!temporary_.empty()) ::unlinkat(folder_.get(), temporary_.c_str(), 0);
  temporary_.clear();
  failed_ = true;
}

bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  FileReplacement replacement(path);
  return replacement.write(bytes) && replacement.commit();
}

SetAsideFile::SetAsideFile(const std::string& path) {
  const std::optional<Placement> placement = placementOf(path);
  if (placement) folder_ = openFolder(placement->folder);
  struct stat status {};
  if (!folder_.valid() ||
      ::fstatat(folder_.get(), placement->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !(S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))) {
    close();
    return;
  }
  name_ = placement->name;
  path_ = path;
  struct stat folder {};
  if (::fstat(folder_.get(), &folder) == 0) place_ = placeKey(folder, name_);
  // Listed before the move, so that a link to the file never finds its place empty and unlisted.
  SetAsidePlaces& places = setAsidePlaces();
  {
    std::lock_guard lock(places.mutex);
    places.places.insert(place_);
    ++places.changes;
  }
  try {
    moveAside();
  } catch (...) {
    // No name could be drawn: the file has not moved, and its place is listed no longer.
    unlist();
    close();
    throw;
  }
  if (held_) return;
  unlist();
  close();
}

void SetAsideFile::moveAside() {
  for (unsigned attempt = 0; attempt < kNamingTries && !held_; ++attempt) {
    std::string candidate = drawnName();
    held_ = renameWithoutReplacing(folder_.get(), name_, candidate);
    if (held_) aside_ = std::move(candidate);
    if (held_) listFile();
    // Gone since it was seen, or a file system that cannot move without replacing: the path
    // keeps what it holds, for the write to replace.
    if (!held_ && errno != EEXIST) break;
  }
}

SetAsideFile::~SetAsideFile() {
  restore();
  close();
}

SetAsideFile::SetAsideFile(SetAsideFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      aside_(std::move(other.aside_)),
      place_(std::move(other.place_)),
      file_(std::move(other.file_)),
      held_(std::exchange(other.held_, false)) {}

SetAsideFile& SetAsideFile::operator=(SetAsideFile&& other) noexcept {
  if (this != &other) {
    restore();
    close();
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
    path_ = std::move(other.path_);
    aside_ = std::move(other.aside_);
    place_ = std::move(other.place_);
    file_ = std::move(other.file_);
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

std::string SetAsideFile::asidePath() const {
  return held_ ? (fs::path(path_).parent_path() / aside_).string() : std::string();
}

void SetAsideFile::drop() {
  if (!held_) return;
  held_ = false;
  ::unlinkat(folder_.get(), aside_.c_str(), 0);
  unlist();
}

void SetAsideFile::forget() {
  if (!held_) return;
  held_ = false;
  unlist();
}

// A rename covers a file or a link that lies at the path, and fails on a folder. The place is
// unlisted once the old file is back, or once it is known to stay where it was set aside.
bool SetAsideFile::restore() {
  if (!held_) return false;
  held_ = false;
  const bool back = ::renameat(folder_.get(), aside_.c_str(), folder_.get(), name_.c_str()) == 0;
  const bool stays = !back && errno != ENOENT;
  unlist();
  if (stays) tellKeptFile(path_, (fs::path(path_).parent_path() / aside_).string());
  return back;
}

void SetAsideFile::close() {
  if (held_) unlist();
  folder_.reset();
  held_ = false;
}

// Listed once it lies aside. A file that cannot be looked at there, or listed, is known by its
// place alone: it has moved, and nothing may throw before its writer holds it.
void SetAsideFile::listFile() noexcept {
  struct stat status {};
  if (::fstatat(folder_.get(), aside_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return;
  try {
    std::string file = fileKey(status);
    SetAsidePlaces& places = setAsidePlaces();
    std::lock_guard lock(places.mutex);
    places.files.insert(file);
    file_ = std::move(file);
    ++places.changes;
  } catch (...) {
    file_.clear();
  }
}

void SetAsideFile::unlist() {
  SetAsidePlaces& places = setAsidePlaces();
  std::lock_guard lock(places.mutex);
  const auto entry = places.places.find(place_);
  if (entry != places.places.end()) places.places.erase(entry);
  if (!file_.empty()) {
    const auto file = places.files.find(file_);
    if (file != places.files.end()) places.files.erase(file);
    file_.clear();
  }
  ++places.changes;
}

NameSource replaceNameSource(NameSource source) { return nameSource.exchange(source); }

void listenForKeptFiles(const void* owner, KeptFileListener listener) {
  KeptFileListeners& kept = keptFileListeners();
  std::lock_guard lock(kept.mutex);
  kept.listeners.insert_or_assign(owner, std::move(listener));
}

void stopListeningForKeptFiles(const void* owner) {
  KeptFileListener gone;
  {
    KeptFileListeners& kept = keptFileListeners();
    std::lock_guard lock(kept.mutex);
    const auto entry = kept.listeners.find(owner);
    if (entry == kept.listeners.end()) return;
    gone = std::move(entry->second);
    kept.listeners.erase(entry);
  }
}

bool fileExists(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error);
}

bool holdsFileOrNothing(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  return lookWithSetAsideSteady([&] {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode);
    return errno == ENOENT && !missingAtSetAsideFile(fs::path(path).parent_path());
  });
}

bool runsThroughSetAsideFile(const std::string& folder) {
  if (folder.find('\0') != std::string::npos) return false;
  return lookWithSetAsideSteady([&] { return makingMeetsSetAsideFile(fs::path(folder)); });
}

bool isSetAsideFile(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  // A set-aside link is known by itself, a file also through the links that lead to it.
  return lookWithSetAsideSteady([&] {
    struct stat link {};
    struct stat file {};
    const bool named = ::lstat(path.c_str(), &link) == 0;
    const bool reached = ::stat(path.c_str(), &file) == 0;
    SetAsidePlaces& places = setAsidePlaces();
    std::lock_guard lock(places.mutex);
    return (named && places.files.contains(fileKey(link))) ||
           (reached && places.files.contains(fileKey(file)));
  });
}

std::string vacantNameBeside(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  std::string candidate;
  for (unsigned attempt = 0; attempt < kNamingTries; ++attempt) {
    candidate = (folder / drawnName()).string();
    struct stat status {};
    if (::lstat(candidate.c_str(), &status) != 0 && errno == ENOENT) return candidate;
  }
  // A name source of a test's that offers only taken names: the random names are never taken.
  return (folder / randomName()).string();
}

bool removeFile(const std::string& path) {
  std::error_code error;
  return fs::remove(path, error);
}

void createParentFolders(const std::string& path) {
  std::vector<fs::path> missing;
  for (fs::path folder = fs::path(path).parent_path(); folder.has_relative_path();
       folder = folder.parent_path()) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) break;
    if (errno != ENOENT) return;  // a file lies in the way
    missing.push_back(folder);
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (!makeFolderUnlessSetAside(*folder)) return;
  }
}

bool sameFile(const std::string& path, const std::string& other) {
  if (path.find('\0') != std::string::npos || other.find('\0') != std::string::npos) return false;
  struct stat first {};
  struct stat second {};
  return ::stat(path.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<std::string> resolvedInside(const std::string& path, const std::string& folder) {
  const std::optional<fs::path> target = resolved(path);
  const std::optional<fs::path> root = resolved(folder);
  if (!target || !root) return std::nullopt;
  const std::string rootText = withoutTrailingSlash(root->string());
  const std::string targetText = target->string();
  if (targetText.size() <= rootText.size() + 1 ||
      targetText.compare(0, rootText.size(), rootText) || targetText[rootText.size()] != '/') {
    return std::nullopt;
  }
  return withoutTrailingSlash(fs::path(folder).lexically_normal().string()) +
         targetText.substr(rootText.size());
}

std::optional<std::string> resolvedPath(const std::string& path) {
  const std::optional<fs::path> target = resolved(path);
  return target ? std::optional<std::string>(target->string()) : std::nullopt;
}

std::optional<std::string> pathBelow(const std::string& folder, const std::string& relative) {
  const std::size_t start = relative.find_first_not_of('/');
  if (start == std::string::npos) return std::nullopt;
  if (relative.size() - start > kMaxPathBytes) return std::nullopt;  // not copied to be refused
  return resolvedInside(withoutTrailingSlash(folder) + "/" + relative.substr(start), folder);
}

}  // namespace webshell::platform
