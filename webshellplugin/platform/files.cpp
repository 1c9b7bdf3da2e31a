#include "webshellplugin/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

namespace webshell::platform {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kNamingTries = 32;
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

// A missing tail is read lexically, which can bring a live link into the existing part
// ("new/../link/x"), so passes go on until the path stays as it is.
// A path too long for the file system is refused before it is taken apart, which would cost
// time and memory by the part.
std::optional<fs::path> resolved(const std::string& text) {
  if (text.size() > kMaxPathBytes || text.find('\0') != std::string::npos) return std::nullopt;
  fs::path path(text);
  if (!path.is_absolute()) return std::nullopt;
  for (int pass = 0; pass < kResolvingPasses; ++pass) {
    std::error_code error;
    fs::path next = fs::weakly_canonical(path, error);
    if (error || next.empty()) return std::nullopt;
    if (next == path) {
      if (holdsDeadLink(path)) return std::nullopt;
      return path;
    }
    path = std::move(next);
  }
  return std::nullopt;
}

// An open file's descriptor, closed when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~FileDescriptor() {
    if (valid()) ::close(descriptor_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  bool valid() const { return descriptor_ >= 0; }
  int get() const { return descriptor_; }

 private:
  const int descriptor_;
};

std::string nameBeside(const std::string& path, const std::string& purpose, unsigned attempt) {
  return path + "." + purpose + "-" + std::to_string(attempt);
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

}  // namespace

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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

std::optional<std::string> unusedPathBeside(const std::string& path, const std::string& purpose) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  for (unsigned attempt = 0; attempt < kNamingTries; ++attempt) {
    std::string candidate = nameBeside(path, purpose, attempt);
    // A link counts as taken even when it leads nowhere: a write there would follow it.
    std::error_code error;
    const fs::file_status status = fs::symlink_status(candidate, error);
    if (status.type() == fs::file_type::not_found) return candidate;
    if (error) return std::nullopt;
  }
  return std::nullopt;
}

// The partial file is made under a name that held nothing, not even a link to nothing, so the
// bytes go nowhere but beside `path`; a name that is taken passes to the next.
bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.find('\0') != std::string::npos) return false;
  for (unsigned attempt = 0; attempt < kNamingTries; ++attempt) {
    const std::string temporary = nameBeside(path, "partial", attempt);
    const FileDescriptor file(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
    if (!file.valid() && errno == EEXIST) continue;
    if (!file.valid()) return false;
    if (!writeAll(file.get(), bytes)) {
      removeFile(temporary);
      return false;
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) removeFile(temporary);
    return !error;
  }
  return false;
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

void prepareOutputPath(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (fs::is_regular_file(status) || fs::is_symlink(status)) {
    fs::remove(path, error);
    return;
  }
  // A folder, or a file of another kind, stays: the write that follows fails on it.
  if (status.type() != fs::file_type::not_found) return;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && !fs::exists(parent, error)) fs::create_directories(parent, error);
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

std::optional<std::string> pathBelow(const std::string& folder, const std::string& relative) {
  const std::size_t start = relative.find_first_not_of('/');
  if (start == std::string::npos) return std::nullopt;
  if (relative.size() - start > kMaxPathBytes) return std::nullopt;  // not copied to be refused
  return resolvedInside(withoutTrailingSlash(folder) + "/" + relative.substr(start), folder);
}

}  // namespace webshell::platform
