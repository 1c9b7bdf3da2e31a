#include "webshellplugin/platform/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// One pass of resolving: the folder of the last part is made canonical, and the last part is
// appended to it, its link followed by one hop when it is one. The last part itself is only looked
// at, never resolved, so that a file that a writer renames into place meanwhile reads as the file
// or as nothing, which a path may name either way. Nothing when the last part is a link to
// nothing; a chain of links is followed hop by hop, so that its last link is judged as a single
// link would be.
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
  struct stat hop {};
  if (::lstat(next.c_str(), &hop) != 0) return std::nullopt;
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

// The permission bits that a file takes over from the one it replaces.
constexpr mode_t kPermissionBits = 07777;
// The mode of a file made new: read and write for all, less the process's mask.
constexpr mode_t kNewFileMode = 0666;
// An attribute that grows between its size and its read is read again, a few times.
constexpr int kAttributeReadTries = 4;

// The process's file-mode mask, read without changing it.
mode_t creationMask() {
  const std::optional<std::vector<std::uint8_t>> status = readWholeFile("/proc/self/status");
  if (status) {
    const std::string_view text(reinterpret_cast<const char*>(status->data()), status->size());
    const std::size_t at = text.find("Umask:");
    if (at != std::string_view::npos)
      return static_cast<mode_t>(std::strtoul(text.data() + at + 6, nullptr, 8));
  }
  return 022;
}

// The value of an extended attribute, read through `get`; none when it cannot be read.
template <typename Get>
std::optional<std::string> attributeValue(Get get) {
  for (int attempt = 0; attempt < kAttributeReadTries; ++attempt) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t read = get(value.data(), value.size());
    if (read >= 0) return value.substr(0, static_cast<std::size_t>(read));
    if (errno != ERANGE) return std::nullopt;  // else it grew meanwhile
  }
  return std::nullopt;
}

// Gives `file` every extended attribute of the old file that `old` names (a descriptor's name).
bool carryAttributes(const std::string& old, int file) {
  const std::optional<std::string> names = attributeValue(
      [&](char* out, std::size_t size) { return ::listxattr(old.c_str(), out, size); });
  if (!names) return errno == ENOTSUP;
  for (std::size_t at = 0; at < names->size(); at += std::strlen(names->c_str() + at) + 1) {
    const char* name = names->c_str() + at;
    const std::optional<std::string> value = attributeValue(
        [&](void* out, std::size_t size) { return ::getxattr(old.c_str(), name, out, size); });
    if (!value) return false;
    if (::fsetxattr(file, name, value->data(), value->size(), 0) != 0) return false;
  }
  return true;
}

// Gives the new `file` the owner, attributes and mode of the file that `name` names in `folder`,
// or the mode of a file made new when none lies there. The owner first: a change of owner clears
// the set-user and set-group bits.
bool takeFactsOf(int folder, const std::string& name, int file) {
  const Descriptor old(::openat(folder, name.c_str(), O_PATH | O_CLOEXEC));
  struct stat facts {};
  if (!old.valid() || ::fstat(old.get(), &facts) != 0 || !S_ISREG(facts.st_mode))
    return ::fchmod(file, kNewFileMode & ~creationMask()) == 0;
  struct stat made {};
  const std::string reached = "/proc/self/fd/" + std::to_string(old.get());
  return ::fstat(file, &made) == 0 &&
         ((made.st_uid == facts.st_uid && made.st_gid == facts.st_gid) ||
          ::fchown(file, facts.st_uid, facts.st_gid) == 0) &&
         carryAttributes(reached, file) && ::fchmod(file, facts.st_mode & kPermissionBits) == 0;
}

// The one body of every whole-file writer's last step: the new bytes are on the disk before the
// name leads to them, since a file system that orders data and names apart could otherwise leave
// the name on an empty or part-written file after a crash; the file takes the old one's owner,
// mode and attributes through its descriptor; a file that cannot be flushed or closed may not
// hold what was written. Once renamed, the target's folder is flushed, so that the new name
// outlasts a crash too; the file is in place by then, so a folder that cannot be flushed (or
// read) does not undo the write. Closes `file` either way.
bool putInPlace(Descriptor file, int fromFolder, const std::string& from, int toFolder,
                const std::string& to) {
  const bool placed = ::fdatasync(file.get()) == 0 && takeFactsOf(toFolder, to, file.get()) &&
                      ::close(file.release()) == 0 &&
                      ::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0;
  if (placed) {
    const Descriptor listing(::openat(toFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing.valid()) ::fsync(listing.get());
  }
  return placed;
}

// The private folder's name in the application's temporary folder.
constexpr std::string_view kPrivateWritersFolder = "plugin-writers";
// The longest extension that a private name keeps of its target's.
constexpr std::size_t kMaxKeptExtension = 16;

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
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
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

bool FileReplacement::commit() {
  const bool committed =
      !failed_ && putInPlace(std::move(file_), folder_.get(), temporary_, folder_.get(), name_);
  if (committed) temporary_.clear();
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

NameSource replaceNameSource(NameSource source) { return nameSource.exchange(source); }

PrivateFile::PrivateFile(const std::string& folder, std::string target)
    : target_(std::move(target)) {
  if (folder.empty()) return;  // an app without a temporary folder: no writer has a place
  const std::string extension = fs::path(target_).extension().string();
  const std::string kept = extension.size() <= kMaxKeptExtension ? extension : std::string();
  for (unsigned attempt = 0; attempt < kNamingTries; ++attempt) {
    // Drawn names begin with a dot; a private name needs no hiding.
    std::string candidate = folder + "/w" + drawnName().substr(1) + kept;
    struct stat status {};
    if (::lstat(candidate.c_str(), &status) != 0 && errno == ENOENT) {
      path_ = std::move(candidate);
      return;
    }
  }
  // A name source of a test's that offers only taken names: the random names are never taken.
  path_ = folder + "/w" + randomName().substr(1) + kept;
}

PrivateFile::PrivateFile(const WritersFolder& folder, std::string target)
    : PrivateFile(folder.path(), std::move(target)) {}

WritersFolder WritersFolder::open(const std::string& temporary, const std::string& documents,
                                  std::string& problem) {
  WritersFolder folder;
  folder.path_ = privateWritersFolder(temporary);
  folder.documents_ = documents;
  if (folder.path_.empty()) problem = "the application has no temporary folder";
  return folder;
}

WritersFolder::~WritersFolder() = default;

WritersFolder::WritersFolder(WritersFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), documents_(std::move(other.documents_)) {}

WritersFolder& WritersFolder::operator=(WritersFolder&& other) noexcept {
  if (this != &other) {
    path_ = std::exchange(other.path_, {});
    documents_ = std::move(other.documents_);
  }
  return *this;
}

PrivateFile& PrivateFile::operator=(PrivateFile&& other) noexcept {
  if (this != &other) {
    discard();
    path_ = std::exchange(other.path_, {});
    target_ = std::move(other.target_);
  }
  return *this;
}

bool PrivateFile::written() const {
  struct stat status {};
  return !path_.empty() && ::lstat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool PrivateFile::moveIn() {
  const std::optional<Placement> from = path_.empty() ? std::nullopt : placementOf(path_);
  const std::optional<Placement> to = placementOf(target_);
  if (!from || !to || !written()) {
    discard();
    return false;
  }
  createParentFolders(target_);
  const Descriptor fromFolder = openFolder(from->folder);
  const Descriptor toFolder = openFolder(to->folder);
  Descriptor file(fromFolder.valid()
                      ? ::openat(fromFolder.get(), from->name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                      : -1);
  struct stat status {};
  const bool moved =
      file.valid() && toFolder.valid() && ::fstat(file.get(), &status) == 0 &&
      S_ISREG(status.st_mode) &&
      putInPlace(std::move(file), fromFolder.get(), from->name, toFolder.get(), to->name);
  if (moved) path_.clear();
  discard();
  return moved;
}

void PrivateFile::discard() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

std::string privateWritersFolder(const std::string& temporary) {
  if (temporary.empty()) return {};
  std::string folder = withoutTrailingSlash(temporary) + "/" + std::string(kPrivateWritersFolder);
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

void clearPrivateWritersFolder(const std::string& temporary) {
  const std::string folder = privateWritersFolder(temporary);
  if (folder.empty()) return;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code ignored;
    fs::remove_all(entry->path(), ignored);
  }
}

bool leadsIntoPrivateFolder(const std::string& path, const std::string& temporary) {
  if (temporary.empty()) return false;
  const std::string folder =
      withoutTrailingSlash(temporary) + "/" + std::string(kPrivateWritersFolder);
  const std::optional<fs::path> target = resolved(path);
  const std::optional<fs::path> root = resolved(folder);
  if (!target || !root) return false;
  const std::string rootText = withoutTrailingSlash(root->string());
  const std::string targetText = target->string();
  return targetText == rootText || (targetText.size() > rootText.size() &&
                                    targetText.compare(0, rootText.size(), rootText) == 0 &&
                                    targetText[rootText.size()] == '/');
}

bool fileExists(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error);
}

bool holdsFileOrNothing(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode);
  return errno == ENOENT;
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
    if (::mkdir(folder->c_str(), 0777) != 0 && errno != EEXIST) return;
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
