#include "examples/capture/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

namespace capture {
namespace {

// As many as the system follows before it gives up on a loop.
constexpr int kMaxLinkHops = 40;
constexpr int kTemporaryNameTries = 8;
constexpr mode_t kPermissionBits = 07777;
// Where the system names the process's open files, through which a file without a name gets one.
constexpr char kDescriptors[] = "/proc/self/fd";

// Up to and including the last slash; empty for a name in the working folder.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name that the links from `path` end at. It need not exist: a write through a link to
// nothing makes the file that the link names.
std::string resolve_links(const std::string& path) {
  std::string resolved = path;
  std::array<char, PATH_MAX> named{};
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat facts {};
    if (lstat(resolved.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) break;
    const ssize_t length = readlink(resolved.c_str(), named.data(), named.size());
    if (length <= 0 || static_cast<size_t>(length) >= named.size()) break;
    const std::string link(named.data(), static_cast<size_t>(length));
    resolved = link.front() == '/' ? link : folder_of(resolved) + link;
  }
  return resolved;
}

std::string temporary_name(const std::string& folder) {
  std::random_device chance;
  std::array<char, 32> name{};
  std::snprintf(name.data(), name.size(), ".%08x%08x.part", chance(), chance());
  return folder + name.data();
}

// 0666 less the file creation mask, which the system shows without its being changed.
mode_t new_file_mode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:")) {
      return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
  }
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

// 0, or the system's reason why not all the bytes were written.
int write_all(int file, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return 0;
}

int write_in_place(const std::string& target, std::span<const unsigned char> bytes) {
  const int file = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return errno;
  int error = write_all(file, bytes);
  if (close(file) != 0 && error == 0) error = errno;
  return error;
}

// A new file in `folder` that nobody else can open: one without a name where the file system makes
// them and the process's descriptors can be named (see give_name), else one of mode 0600 under an
// unused name, which `name` receives.
int make_private(const std::string& folder, std::string& name) {
  if (access(kDescriptors, X_OK) == 0) {
    const int unnamed =
        open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) return unnamed;
  }
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::string candidate = temporary_name(folder);
    const int file =
        open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file >= 0) {
      name = std::move(candidate);
      return file;
    }
    if (errno != EEXIST) break;
  }
  return -1;
}

// Gives the file without a name an unused one in `folder`: 0, or the system's reason.
int give_name(int file, const std::string& folder, std::string& name) {
  const std::string descriptor = std::string(kDescriptors) + "/" + std::to_string(file);
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::string candidate = temporary_name(folder);
    if (linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      name = std::move(candidate);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Gives the new file the old one's owner.
bool give_owner(int file, const struct stat& old) {
  struct stat made {};
  return fstat(file, &made) == 0 && ((made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
                                     fchown(file, old.st_uid, old.st_gid) == 0);
}

// Gives the new file the old one's extended attributes, an access list among them; false when one
// cannot be carried.
bool give_attributes(int file, const std::string& old) {
  const ssize_t size = listxattr(old.c_str(), nullptr, 0);
  if (size <= 0) return size == 0 || errno == ENOTSUP;
  std::vector<char> names(static_cast<size_t>(size));
  const ssize_t listed = listxattr(old.c_str(), names.data(), names.size());
  if (listed < 0) return false;
  std::vector<char> value;
  for (size_t at = 0; at < static_cast<size_t>(listed); at += std::strlen(&names[at]) + 1) {
    const char* const name = &names[at];
    const ssize_t length = getxattr(old.c_str(), name, nullptr, 0);
    if (length < 0) return false;
    value.resize(static_cast<size_t>(length));
    if (getxattr(old.c_str(), name, value.data(), value.size()) != length ||
        fsetxattr(file, name, value.data(), value.size(), 0) != 0) {
      return false;
    }
  }
  return true;
}

void discard(int file, const std::string& name) {
  close(file);
  if (!name.empty()) unlink(name.c_str());
}

}  // namespace

int write_whole(const std::string& path, std::span<const unsigned char> bytes) {
  const std::string target = resolve_links(path);
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return errno;
  // A pipe, a device and a file of several names are written in place, so that what they name
  // stays what is written; so is a file that the process may not write, which the system refuses.
  if (exists && (!S_ISREG(old.st_mode) || old.st_nlink > 1 || access(target.c_str(), W_OK) != 0)) {
    return write_in_place(target, bytes);
  }
  const std::string folder = folder_of(target);
  std::string name;
  const int file = make_private(folder, name);
  if (file < 0) return write_in_place(target, bytes);
  // Over a file, its owner, attributes and mode before the first byte, in that order: a change of
  // owner clears the set-user and set-group bits, and a mode given before the access list would
  // grant the owning group the list's mask. None of them grants more than the old file does.
  if (exists && (!give_owner(file, old) || !give_attributes(file, target) ||
                 fchmod(file, old.st_mode & kPermissionBits) != 0)) {
    discard(file, name);
    return write_in_place(target, bytes);
  }
  int error = write_all(file, bytes);
  // A new output gets the mode of any new file once its bytes are in, not while they are written.
  if (error == 0 && !exists && fchmod(file, new_file_mode()) != 0) error = errno;
  if (error == 0 && name.empty()) error = give_name(file, folder, name);
  if (close(file) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(name.c_str(), target.c_str()) == 0) return 0;
  if (error == 0) error = errno;
  if (!name.empty()) unlink(name.c_str());
  return error;
}

}  // namespace capture
