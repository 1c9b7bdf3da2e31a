#include "webshellplugin/platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
constexpr const char* kPrivateWritersFolder = "plugin-writers";
// The longest extension that a private name keeps of its target's.
constexpr std::size_t kMaxKeptExtension = 16;
// How deep below a writers' folder its removal goes: the kit writes files, never folders, so
// anything deeper was made by another hand, and stays.
constexpr int kRemovedDepth = 8;
// A lookup confined below its folder fails with EAGAIN while a rename elsewhere may have moved
// its way; it is tried again a few times.
constexpr int kConfinedLookupTries = 8;

// Whether the kernel confines a lookup below its folder; when it does not, the folder is walked
// part by part, no link followed.
std::atomic<bool> kernelConfines{true};

// The folder that `relative` names below the folder `root`, walked part by part with no link
// followed: without the kernel's help a link cannot be judged as the lookup goes, so none is
// taken.
Descriptor walkBeneath(int root, const std::string& relative) {
  Descriptor folder(::openat(root, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (const fs::path& part : fs::path(relative)) {
    if (!folder.valid()) return folder;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      errno = EXDEV;
      return {};
    }
    folder = Descriptor(
        ::openat(folder.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return folder;
}

// The folder that `relative` names below the folder `root`, reached with no link leading out of
// `root`: links inside it are followed, and ".." may not climb above it.
Descriptor openConfined(int root, const std::string& relative) {
  if (relative.empty()) return Descriptor(::openat(root, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (kernelConfines.load()) {
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < kConfinedLookupTries; ++attempt) {
      const long opened = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
      if (opened >= 0) return Descriptor(static_cast<int>(opened));
      if (errno != EAGAIN) break;
    }
    // A way out of `root`, or one that kept moving, is the lookup's own answer, and stands. Any
    // other refusal may be the call's (a kernel before confined lookups, a sandbox that forbids
    // it, with whatever error), so the walk below is taken, which answers for itself; once the
    // walk reaches a folder that the call was refused, or the call is missing, it is taken from
    // then on.
    const int refused = errno;
    if (refused == EXDEV || refused == EAGAIN) return {};
    Descriptor walked = walkBeneath(root, relative);
    if (refused == ENOSYS || refused == EPERM || walked.valid()) kernelConfines.store(false);
    return walked;
  }
  return walkBeneath(root, relative);
}

// As `openConfined`, for the folder `root` spelled `spelling`. A link that the confined lookup
// cannot judge (an absolute one, which it never follows) is read for where it leads, and the
// folder is then looked up by that way, confined again: a link swapped in meanwhile is judged as
// any other.
Descriptor openBeneath(int root, const std::string& spelling, const std::string& relative) {
  Descriptor found = openConfined(root, relative);
  if (found.valid() || errno != EXDEV) return found;
  const std::optional<std::string> inside = resolvedInside(spelling + "/" + relative, spelling);
  if (!inside) return {};
  const std::string way = inside->substr(spelling.size() + 1);
  if (way == relative) return {};
  return openConfined(root, way);
}

// As `openBeneath`, making the folders that are missing on the way, each found again from `root`
// as it is made.
Descriptor folderBeneath(int root, const std::string& spelling, const std::string& relative) {
  Descriptor found = openBeneath(root, spelling, relative);
  if (found.valid() || errno != ENOENT) return found;
  std::string reached;
  for (const fs::path& part : fs::path(relative)) {
    if (part.empty()) continue;
    const std::string above = reached;
    reached += (reached.empty() ? "" : "/") + part.string();
    if (openBeneath(root, spelling, reached).valid()) continue;
    if (errno != ENOENT) return {};
    const Descriptor parent = openBeneath(root, spelling, above);
    if (!parent.valid() || (::mkdirat(parent.get(), part.c_str(), 0777) != 0 && errno != EEXIST)) {
      return {};
    }
  }
  return openBeneath(root, spelling, relative);
}

// The names in the opened folder `folder`, read before any is acted on.
std::vector<std::string> namesIn(int folder) {
  std::vector<std::string> names;
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (!listing) {
    if (listed >= 0) ::close(listed);
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);
  return names;
}

// Removes what lies in the opened folder `folder`: files and links by name, folders down to
// `depth` levels, nothing followed.
void removeContents(int folder, int depth) {
  for (const std::string& name : namesIn(folder)) {
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno != EISDIR || depth <= 0) continue;
    const Descriptor inner(
        ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!inner.valid()) continue;
    removeContents(inner.get(), depth - 1);
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  }
}

// Whether the opened `folder` is `other` or lies below it, found by climbing from it to the root.
bool liesWithin(int folder, int other) {
  struct stat target {};
  if (::fstat(other, &target) != 0) return false;
  Descriptor at(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (int level = 0; at.valid() && level < PATH_MAX; ++level) {
    struct stat here {};
    if (::fstat(at.get(), &here) != 0) return false;
    if (here.st_dev == target.st_dev && here.st_ino == target.st_ino) return true;
    Descriptor up(::openat(at.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat above {};
    if (!up.valid() || ::fstat(up.get(), &above) != 0 ||
        (above.st_dev == here.st_dev && above.st_ino == here.st_ino)) {
      return false;  // the root
    }
    at = std::move(up);
  }
  return false;
}

// Whether a file can be renamed from one opened folder into the other: one mount of one file
// system.
bool oneVolume(int folder, int other) {
  struct statx first {};
  struct statx second {};
  if (::statx(folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &first) != 0 ||
      ::statx(other, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &second) != 0) {
    return false;
  }
  const bool mounts = (first.stx_mask & second.stx_mask & STATX_MNT_ID) != 0;
  return first.stx_dev_major == second.stx_dev_major &&
         first.stx_dev_minor == second.stx_dev_minor &&
         (!mounts || first.stx_mnt_id == second.stx_mnt_id);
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

bool confineLookupsByKernel(bool confine) { return kernelConfines.exchange(confine); }

struct PrivateFile::Folders {
  Descriptor plugin, own, documents;
  std::string name, path, documentsSpelling;
};

namespace {

// Removes the writers' folders in the plugin's folder whose services have gone without removing
// them, a crash say: a folder that no services lock. Whatever else lies there is no one's.
void removeLeftFolders(int plugin) {
  for (const std::string& name : namesIn(plugin)) {
    const Descriptor folder(::openat(plugin, name.c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!folder.valid()) {
      if (errno == ENOTDIR || errno == ELOOP) ::unlinkat(plugin, name.c_str(), 0);
      continue;
    }
    if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its services still run
    removeContents(folder.get(), kRemovedDepth);
    ::unlinkat(plugin, name.c_str(), AT_REMOVEDIR);
  }
}

// Makes and locks a writers' folder of its own in the plugin's folder. The lock is waited for,
// since a start that clears what a crash left may hold it for a moment, and may have removed the
// folder meanwhile; a folder so removed is passed for another.
std::optional<std::string> makeOwnFolder(int plugin, Descriptor& own) {
  for (unsigned attempt = 0; attempt < kNamingTries; ++attempt) {
    std::string name = "s" + randomName().substr(1);
    if (::mkdirat(plugin, name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    own =
        Descriptor(::openat(plugin, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!own.valid() || ::flock(own.get(), LOCK_EX) != 0 || ::fstat(own.get(), &status) != 0)
      return std::nullopt;
    if (status.st_nlink == 0) continue;
    if (::fchmod(own.get(), 0700) != 0) return std::nullopt;
    return name;
  }
  return std::nullopt;
}

std::optional<PrivateFile::Folders> openWritersFolder(const std::string& temporary,
                                                      const std::string& documents,
                                                      std::string& problem) {
  PrivateFile::Folders folders;
  const auto refused = [&](std::string why) {
    problem = std::move(why);
    return std::nullopt;
  };
  if (temporary.empty()) return refused("the application has no temporary folder");
  folders.documents = openFolder(documents);
  if (documents.empty() || !folders.documents.valid())
    return refused("Documents (" + documents + ") cannot be opened");
  const Descriptor parent = openFolder(temporary);
  if (!parent.valid()) return refused("the temporary folder " + temporary + " cannot be opened");
  if (liesWithin(parent.get(), folders.documents.get()))
    return refused("the temporary folder " + temporary + " lies inside Documents");
  if (!oneVolume(parent.get(), folders.documents.get()))
    return refused("the temporary folder " + temporary + " is not on Documents' volume");

  const std::string pluginPath = withoutTrailingSlash(temporary) + "/" + kPrivateWritersFolder;
  const bool made = ::mkdirat(parent.get(), kPrivateWritersFolder, 0700) == 0;
  folders.plugin = Descriptor(::openat(parent.get(), kPrivateWritersFolder,
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folders.plugin.valid()) {
    return refused(pluginPath + (errno == ELOOP || errno == ENOTDIR
                                     ? " is a link or no folder"
                                     : " cannot be opened: " + std::string(std::strerror(errno))));
  }
  if (made) ::fchmod(folders.plugin.get(), 0700);
  struct stat status {};
  if (::fstat(folders.plugin.get(), &status) != 0) return refused(pluginPath + " cannot be read");
  if (status.st_uid != ::geteuid()) return refused(pluginPath + " belongs to another user");
  if ((status.st_mode & 07777) != 0700) return refused(pluginPath + " is open to others");
  if (!oneVolume(folders.plugin.get(), folders.documents.get()))
    return refused(pluginPath + " is not on Documents' volume");

  removeLeftFolders(folders.plugin.get());
  const std::optional<std::string> name = makeOwnFolder(folders.plugin.get(), folders.own);
  if (!name) return refused("no writers' folder can be made in " + pluginPath);
  folders.name = *name;
  folders.path = pluginPath + "/" + *name;
  folders.documentsSpelling = withoutTrailingSlash(fs::path(documents).lexically_normal().string());
  return folders;
}

}  // namespace

PrivateFile::PrivateFile(const WritersFolder& folder, std::string target)
    : folders_(folder.folders_), target_(std::move(target)) {
  if (!folders_) {
    // An app whose writers' folder cannot be had: no writer has a place.
    if (folder.tell_) folder.tell_(folder.problem_);
    return;
  }
  name_ = drawName();
  path_ = folders_->path + "/" + name_;
}

PrivateFile::PrivateFile(const WritersFolder& folder, std::string target, char kind)
    : folders_(folder.folders_), target_(std::move(target)), kind_(kind) {
  if (!folders_) {
    if (folder.tell_) folder.tell_(folder.problem_);
    return;
  }
  name_ = drawName();
  path_ = folders_->path + "/" + name_;
}

std::string PrivateFile::drawName() const {
  const std::string extension = fs::path(target_).extension().string();
  const std::string kept = extension.size() <= kMaxKeptExtension ? extension : std::string();
  for (unsigned attempt = 0; attempt < kNamingTries; ++attempt) {
    // Drawn names begin with a dot; a private name needs no hiding.
    std::string candidate = kind_ + drawnName().substr(1) + kept;
    struct stat status {};
    if (::fstatat(folders_->own.get(), candidate.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT) {
      return candidate;
    }
  }
  // A name source of a test's that offers only taken names: the random names are never taken.
  return kind_ + randomName().substr(1) + kept;
}

bool PrivateFile::setAside() {
  if (!written()) return false;
  std::string fresh = drawName();
  if (::renameat(folders_->own.get(), name_.c_str(), folders_->own.get(), fresh.c_str()) != 0)
    return false;
  name_ = std::move(fresh);
  path_ = folders_->path + "/" + name_;
  return true;
}

PrivateFile PrivateFile::takeWritten() const {
  PrivateFile taken;
  if (!written()) return taken;
  std::string fresh = drawName();
  if (::renameat(folders_->own.get(), name_.c_str(), folders_->own.get(), fresh.c_str()) != 0)
    return taken;
  taken.folders_ = folders_;
  taken.target_ = target_;
  taken.kind_ = kind_;
  taken.path_ = folders_->path + "/" + fresh;
  taken.name_ = std::move(fresh);
  return taken;
}

PrivateFile::PrivateFile(PrivateFile&& other) noexcept
    : folders_(std::move(other.folders_)),
      name_(std::exchange(other.name_, {})),
      path_(std::exchange(other.path_, {})),
      target_(std::move(other.target_)),
      kind_(other.kind_) {}

PrivateFile& PrivateFile::operator=(PrivateFile&& other) noexcept {
  if (this != &other) {
    discard();
    folders_ = std::move(other.folders_);
    name_ = std::exchange(other.name_, {});
    path_ = std::exchange(other.path_, {});
    target_ = std::move(other.target_);
    kind_ = other.kind_;
  }
  return *this;
}

bool PrivateFile::written() const {
  struct stat status {};
  return !name_.empty() &&
         ::fstatat(folders_->own.get(), name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(status.st_mode);
}

bool PrivateFile::moveIn() {
  const std::string& root = name_.empty() ? std::string() : folders_->documentsSpelling;
  const bool inside = !root.empty() && target_.size() > root.size() + 1 &&
                      target_.compare(0, root.size(), root) == 0 && target_[root.size()] == '/';
  const std::optional<Placement> to =
      inside ? placementOf(target_.substr(root.size() + 1)) : std::nullopt;
  if (!to || !written()) {
    discard();
    return false;
  }
  const Descriptor toFolder = folderBeneath(folders_->documents.get(), root, to->folder);
  Descriptor file(::openat(folders_->own.get(), name_.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  const bool moved =
      file.valid() && toFolder.valid() && ::fstat(file.get(), &status) == 0 &&
      S_ISREG(status.st_mode) &&
      putInPlace(std::move(file), folders_->own.get(), name_, toFolder.get(), to->name);
  if (moved) name_.clear();
  discard();
  return moved;
}

void PrivateFile::discard() {
  if (!name_.empty()) ::unlinkat(folders_->own.get(), name_.c_str(), 0);
  name_.clear();
  path_.clear();
}

WritersFolder WritersFolder::open(const std::string& temporary, const std::string& documents,
                                  std::string& problem) {
  WritersFolder folder;
  folder.documents_ = documents;
  std::optional<PrivateFile::Folders> opened = openWritersFolder(temporary, documents, problem);
  if (opened) {
    folder.folders_ = std::make_shared<const PrivateFile::Folders>(std::move(*opened));
  } else {
    folder.problem_ = problem;
  }
  return folder;
}

const std::string& WritersFolder::path() const {
  static const std::string none;
  return folders_ ? folders_->path : none;
}

WritersFolder::~WritersFolder() { remove(); }

WritersFolder& WritersFolder::operator=(WritersFolder&& other) noexcept {
  if (this != &other) {
    remove();
    folders_ = std::move(other.folders_);
    documents_ = std::move(other.documents_);
    problem_ = std::move(other.problem_);
    tell_ = std::move(other.tell_);
  }
  return *this;
}

// The folder goes with what lies in it; a private file that outlives it finds nothing at its
// name, and its writer nowhere to write.
void WritersFolder::remove() {
  if (!folders_) return;
  removeContents(folders_->own.get(), kRemovedDepth);
  ::unlinkat(folders_->plugin.get(), folders_->name.c_str(), AT_REMOVEDIR);
  folders_.reset();
}

namespace {

// Whether `path`, resolved, is `folder` or lies below it.
bool leadsInto(const std::string& path, const std::string& folder) {
  const std::optional<fs::path> target = resolved(path);
  const std::optional<fs::path> root = resolved(folder);
  if (!target || !root) return false;
  const std::string rootText = withoutTrailingSlash(root->string());
  const std::string targetText = target->string();
  return targetText == rootText || (targetText.size() > rootText.size() &&
                                    targetText.compare(0, rootText.size(), rootText) == 0 &&
                                    targetText[rootText.size()] == '/');
}

}  // namespace

bool WritersFolder::holds(const std::string& path) const {
  return folders_ && leadsInto(path, folders_->path);
}

bool WritersFolder::drewAs(const std::string& path, char kind) const {
  if (!folders_) return false;
  const std::string& folder = folders_->path;
  return path.size() > folder.size() + 2 && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/' && path[folder.size() + 1] == kind &&
         path.find('/', folder.size() + 1) == std::string::npos;
}

bool leadsIntoPrivateFolder(const std::string& path, const std::string& temporary) {
  if (temporary.empty()) return false;
  return leadsInto(path, withoutTrailingSlash(temporary) + "/" + kPrivateWritersFolder);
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
