#include "engine/api/files/byte_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/core/text.h"

namespace eqpx {

uint32_t load_uint(ByteSpan bytes, ByteOrder order) {
  uint32_t value = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    value = value << 8 | bytes[order == ByteOrder::kBig ? i : bytes.size() - 1 - i];
  }
  return value;
}

void append_uint(Bytes& bytes, uint32_t value, int size, ByteOrder order) {
  for (int i = 0; i < size; ++i) {
    const int place = order == ByteOrder::kBig ? size - 1 - i : i;
    bytes.push_back(static_cast<uint8_t>(value >> (8 * place)));
  }
}

std::optional<ByteSource> ByteSource::open(const char* path) {
  struct stat facts {};
  if (stat(path, &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  File file(std::fopen(path, "rb"));
  if (!file) return std::nullopt;
  return ByteSource(std::move(file), facts.st_size);
}

std::optional<ByteSource> ByteSource::open(int descriptor) {
  struct stat facts {};
  if (fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  File file(copy >= 0 ? fdopen(copy, "rb") : nullptr);
  if (!file) {
    if (copy >= 0) ::close(copy);
    return std::nullopt;
  }
  // The copy shares its offset with the descriptor, which others move: this puts it where the
  // source expects it.
  if (fseeko(file.get(), 0, SEEK_SET) != 0) return std::nullopt;
  return ByteSource(std::move(file), facts.st_size);
}

size_t ByteSource::read_some(uint64_t offset, std::span<uint8_t> out) {
  if (offset >= size_ || out.empty()) return 0;
  size_t count = std::min<uint64_t>(out.size(), size_ - offset);
  if (!file_) {
    std::copy_n(memory_.data() + offset, count, out.data());
    return count;
  }
  if (offset != file_position_ && fseeko(file_.get(), offset, SEEK_SET) != 0) return 0;
  count = std::fread(out.data(), 1, count, file_.get());
  file_position_ = offset + count;
  return count;
}

std::optional<uint32_t> ByteSource::read_uint(uint64_t offset, int size, ByteOrder order) {
  std::array<uint8_t, 4> storage{};
  const auto bytes = std::span(storage).first(size);
  if (!read(offset, bytes)) return std::nullopt;
  return load_uint(bytes, order);
}

ByteSpan ByteSource::contents() {
  if (file_) {
    loaded_.resize(size_);
    size_ = read_some(0, loaded_);
    memory_ = ByteSpan(loaded_).first(size_);
    file_.reset();
  }
  return memory_;
}

namespace {

// As many as the system follows before it gives up on a loop.
constexpr int kMaxLinkHops = 40;
constexpr int kTemporaryNameTries = 8;
constexpr mode_t kPermissionBits = 07777;

// Up to and including the last slash; empty for a name in the working folder.
String folder_of(const String& path) {
  const size_t slash = path.rfind('/');
  return slash == String::npos ? String() : path.substr(0, slash + 1);
}

// The name that the links from `path` end at. It need not exist: a write through a link to nothing
// makes the file that the link names.
String resolve_links(const char* path) {
  String resolved = path;
  std::array<char, PATH_MAX> named{};
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat facts {};
    if (lstat(resolved.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) break;
    const ssize_t length = readlink(resolved.c_str(), named.data(), named.size());
    if (length <= 0 || static_cast<size_t>(length) >= named.size()) break;
    const String link(named.data(), length);
    resolved = link.front() == '/' ? link : folder_of(resolved) + link;
  }
  return resolved;
}

String temporary_name(const String& target) {
  std::random_device chance;
  return folder_of(target) + format_text(".%08x%08x.part", chance(), chance());
}

}  // namespace

FileReplacement::FileReplacement(const char* target) : target_(resolve_links(target)) {
  struct stat facts {};
  if (stat(target_.c_str(), &facts) == 0) {
    target_exists_ = true;
    // A file that the process may not write stays refused, as a write in place would be.
    if (!S_ISREG(facts.st_mode) || facts.st_nlink > 1 || access(target_.c_str(), W_OK) != 0) {
      return;
    }
  } else if (errno != ENOENT) {
    return;  // A loop of links, or a folder that cannot be searched: the writer meets it.
  }
  const int file = make_temporary();
  if (file < 0) return;
  // The owner first: a change of owner clears the set-user and set-group bits.
  struct stat made {};
  const bool kept =
      !target_exists_ || (fstat(file, &made) == 0 &&
                          ((made.st_uid == facts.st_uid && made.st_gid == facts.st_gid) ||
                           fchown(file, facts.st_uid, facts.st_gid) == 0) &&
                          fchmod(file, facts.st_mode & kPermissionBits) == 0);
  ::close(file);
  if (!kept) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

// Made new, so that no file or link that stood there beforehand is written through. The mode
// follows the process's file creation mask, as for any new file.
int FileReplacement::make_temporary() {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    String name = temporary_name(target_);
    const int file =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file >= 0) {
      temporary_ = std::move(name);
      return file;
    }
    if (errno != EEXIST) break;
  }
  return -1;
}

FileReplacement::~FileReplacement() {
  if (!in_place()) ::unlink(temporary_.c_str());
}

Status FileReplacement::commit() {
  if (in_place()) return Status::kOk;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return Status::kImageWrite;
  temporary_.clear();
  return Status::kOk;
}

bool ByteSink::open() {
  if (!path_) return true;
  replacement_.emplace(path_);
  file_.reset(std::fopen(replacement_->path(), "wb"));
  return file_ != nullptr;
}

void ByteSink::write(ByteSpan bytes) noexcept {
  if (bytes.empty()) return;
  size_t taken = 0;
  if (file_) {
    taken = std::fwrite(bytes.data(), 1, bytes.size(), file_.get());
  } else if (size_ < buffer_.size()) {
    taken = std::min<uint64_t>(bytes.size(), buffer_.size() - size_);
    std::copy_n(bytes.data(), taken, buffer_.data() + size_);
  }
  lost_bytes_ |= taken < bytes.size();
  size_ += bytes.size();
}

Status ByteSink::close() {
  if (file_) lost_bytes_ |= std::fclose(file_.release()) != 0;
  if (lost_bytes_) return Status::kImageWrite;
  return replacement_ ? replacement_->commit() : Status::kOk;
}

namespace {

// Not blocking, so that a pipe or a device is refused before anything waits on it.
constexpr int kAppendOpenFlags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// Each further try follows a write that replaced the file while the lock was awaited.
constexpr int kAppendTries = 16;

bool same_file(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The whole file, also as it grows. A signal does not end the wait.
bool lock_file(int file) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int result = 0;
  while ((result = fcntl(file, F_OFD_SETLKW, &lock)) != 0 && errno == EINTR) {
  }
  return result == 0;
}

bool write_at(int file, uint64_t offset, ByteSpan bytes) {
  while (!bytes.empty()) {
    const ssize_t count = pwrite(file, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (count <= 0) return false;
    bytes = bytes.subspan(count);
    offset += count;
  }
  return true;
}

}  // namespace

FileAppend::FileAppend(const char* path) : path_(path) {
  for (int attempt = 0; attempt < kAppendTries && !open_locked(path); ++attempt) {
  }
}

bool FileAppend::open_locked(const char* path) {
  bool created = false;
  int file = ::open(path, kAppendOpenFlags);
  if (file < 0 && errno == ENOENT) {
    file = ::open(path, kAppendOpenFlags | O_CREAT, 0666);
    created = file >= 0;
  }
  if (file < 0) return true;
  struct stat held {};
  const int flags = fcntl(file, F_GETFL);
  if (fstat(file, &held) != 0 || !S_ISREG(held.st_mode) || flags < 0 ||
      fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0 || !lock_file(file)) {
    ::close(file);
    return true;
  }
  struct stat named {};
  if (stat(path, &named) != 0 || !same_file(named, held) || fstat(file, &held) != 0) {
    ::close(file);
    return false;
  }
  file_ = file;
  old_size_ = held.st_size;
  // Made here, or by another append that failed and left it empty: no one's pages are lost.
  made_ = created && old_size_ == 0;
  return true;
}

FileAppend::~FileAppend() {
  if (file_ < 0) return;
  if (!committed_) undo();
  ::close(file_);
}

// The old bytes first, so that a process killed in between leaves only bytes past the old end.
// A file that this append made goes while the lock still keeps other appends from it.
void FileAppend::undo() const {
  for (const Kept& kept : kept_) write_at(file_, kept.offset, kept.bytes);
  [[maybe_unused]] const int cut = ftruncate(file_, static_cast<off_t>(old_size_));
  if (!made_) return;
  std::array<char, PATH_MAX> resolved{};
  struct stat named {};
  struct stat held {};
  if (realpath(path_.c_str(), resolved.data()) && stat(resolved.data(), &named) == 0 &&
      fstat(file_, &held) == 0 && same_file(named, held)) {
    ::unlink(resolved.data());
  }
}

bool FileAppend::keep(uint64_t offset, size_t count) {
  if (offset >= old_size_) return true;
  Bytes bytes(std::min<uint64_t>(count, old_size_ - offset));
  if (pread(file_, bytes.data(), bytes.size(), static_cast<off_t>(offset)) !=
      static_cast<ssize_t>(bytes.size())) {
    return false;
  }
  kept_.push_back({offset, std::move(bytes)});
  return true;
}

bool FileAppend::write(uint64_t offset, ByteSpan bytes) const {
  return write_at(file_, offset, bytes);
}

}  // namespace eqpx
