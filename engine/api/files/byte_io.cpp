#include "engine/api/files/byte_io.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include "engine/api/files/descriptor_tables.h"
#include "engine/api/files/lock_wait.h"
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

std::optional<ByteSource> ByteSource::open(int descriptor, std::span<const PlacedBytes> laid_over,
                                           FailureReason* failure) {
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
  ByteSource source(std::move(file), facts.st_size);
  source.laid_over_ = laid_over;
  source.failure_ = failure;
  return source;
}

namespace {

// Puts the parts of `laid_over` that fall among the bytes read at `offset` in their places.
void lay_over(std::span<const PlacedBytes> laid_over, uint64_t offset, std::span<uint8_t> read) {
  for (const PlacedBytes& placed : laid_over) {
    const uint64_t start = std::max(offset, placed.offset);
    const uint64_t end = std::min(offset + read.size(), placed.offset + placed.bytes.size());
    if (start >= end) continue;
    std::copy_n(placed.bytes.begin() + (start - placed.offset), end - start,
                read.begin() + (start - offset));
  }
}

}  // namespace

size_t ByteSource::read_some(uint64_t offset, std::span<uint8_t> out) {
  if (offset >= size_ || out.empty()) return 0;
  size_t count = std::min<uint64_t>(out.size(), size_ - offset);
  if (!file_) {
    std::copy_n(memory_.data() + offset, count, out.data());
    return count;
  }
  if (offset != file_position_ && fseeko(file_.get(), offset, SEEK_SET) != 0) return 0;
  const size_t wanted = count;
  count = std::fread(out.data(), 1, count, file_.get());
  if (count < wanted && failure_ && std::ferror(file_.get())) failure_->note();
  file_position_ = offset + count;
  lay_over(laid_over_, offset, out.first(count));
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
constexpr int kAttributeReadTries = 4;
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kOwnerReadWrite = 0600;
constexpr mode_t kNewFileMode = 0666;
constexpr const char* kAccessListAttribute = "system.posix_acl_access";

// Up to and including the last slash; empty for a name in the working folder.
String folder_of(const String& path) {
  const size_t slash = path.rfind('/');
  return slash == String::npos ? String() : path.substr(0, slash + 1);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool on_process_file_system(const String& folder) {
  struct statfs system {};
  return statfs(folder.empty() ? "." : folder.c_str(), &system) == 0 &&
         system.f_type == PROC_SUPER_MAGIC;
}

// The kernel's links to what a process holds open (/proc/<pid>/fd/N, to which /proc/self/fd/N,
// /dev/fd/N and /dev/stdout lead) stand for an open file, whatever their text says: it may be
// "pipe:[N]", "socket:[N]", the old name of a deleted file with " (deleted)" after it, or the name
// of a file that another has taken the place of since. Opening the link itself reaches what it
// stands for. So do the kernel's other links to open files whose text does not lead to the file
// that the link reaches.
bool stands_for_open_file(const String& link, const String& text) {
  const String folder = folder_of(link);
  if (!on_process_file_system(folder)) return false;
  if (is_descriptor_folder(folder)) return true;
  struct stat reached {};
  struct stat named {};
  return text.front() != '/' || stat(link.c_str(), &reached) != 0 ||
         stat(text.c_str(), &named) != 0 || !same_file(reached, named);
}

// The name that the links from `path` end at. It need not exist: a write through a link to nothing
// makes the file that the link names. A link that stands for an open file is where they end.
String resolve_links(const char* path) {
  String resolved = path;
  std::array<char, PATH_MAX> named{};
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat facts {};
    if (lstat(resolved.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) break;
    const ssize_t length = readlink(resolved.c_str(), named.data(), named.size());
    if (length <= 0 || static_cast<size_t>(length) >= named.size()) break;
    const String link(named.data(), length);
    if (stands_for_open_file(resolved, link)) break;
    resolved = link.front() == '/' ? link : folder_of(resolved) + link;
  }
  return resolved;
}

// Opens a target written in place as "wb" would, but keeps its bytes. A regular file is opened for
// reading too, so that its old bytes can be kept; a pipe or a device is opened as "wb" opens it,
// and a pipe thus waits for its reader.
constexpr int kInPlaceOpenFlags = O_CREAT | O_NOCTTY | O_CLOEXEC;

// A call that a signal interrupts before it has moved a byte answers EINTR, and is made again. On
// a regular file, a signal that comes back this many times in a row ends the write instead of
// holding it for ever, as a filter that answers EINTR to every call would. A pipe or a device
// whose call waits for its other end is interrupted by every signal that comes while it waits, and
// so is waited for through any number of them.
constexpr int kInterruptionsInARow = 16;

enum class Waits { kBounded, kForEver };

// Makes `call`, a system call that answers -1 and sets errno when it fails, again while a signal
// interrupts it. Every call that writes a file, reads it back, cuts or flushes it goes through
// here; close() does not, since the descriptor is gone whatever it answers. The count is of one
// call's interruptions in a row, and starts again with each call.
template <typename Call>
auto again_while_interrupted(const Call& call, Waits waits = Waits::kBounded) {
  auto result = call();
  for (int interrupted = 1; result < 0 && errno == EINTR &&
                            (waits == Waits::kForEver || interrupted < kInterruptionsInARow);
       ++interrupted) {
    result = call();
  }
  return result;
}

// A pipe or a socket written through the host's own descriptor may not block: its writes then
// wait here for room, through any number of signals.
bool await_room(int file) {
  pollfd waiting = {file, POLLOUT, 0};
  return again_while_interrupted([&] { return ::poll(&waiting, 1, -1); }, Waits::kForEver) > 0;
}

// At `offset`, or where the file's own offset stands (for a pipe or a device, none).
bool write_all(int file, ByteSpan bytes, std::optional<uint64_t> offset = std::nullopt,
               Waits waits = Waits::kBounded) {
  while (!bytes.empty()) {
    const ssize_t count = again_while_interrupted(
        [&] {
          return offset ? pwrite(file, bytes.data(), bytes.size(), static_cast<off_t>(*offset))
                        : ::write(file, bytes.data(), bytes.size());
        },
        waits);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waits == Waits::kForEver &&
        await_room(file)) {
      continue;
    }
    if (count <= 0) return false;
    bytes = bytes.subspan(count);
    if (offset) *offset += count;
  }
  return true;
}

bool write_at(int file, uint64_t offset, ByteSpan bytes) { return write_all(file, bytes, offset); }

bool read_at(int file, uint64_t offset, std::span<uint8_t> out) {
  while (!out.empty()) {
    const ssize_t count = again_while_interrupted(
        [&] { return pread(file, out.data(), out.size(), static_cast<off_t>(offset)); });
    if (count <= 0) {
      if (count == 0) errno = EIO;  // The file was cut meanwhile.
      return false;
    }
    out = out.subspan(count);
    offset += count;
  }
  return true;
}

bool cut_to(int file, uint64_t size) {
  return again_while_interrupted([&] { return ftruncate(file, static_cast<off_t>(size)); }) == 0;
}

bool flush(int file) {
  return again_while_interrupted([&] { return fdatasync(file); }) == 0;
}

// Undoes a failed write: the old bytes first, so that a process killed in between leaves only
// bytes past the old end, then the cut to the old length.
void put_back(int file, std::span<const PlacedBytes> kept, uint64_t old_size) {
  for (const PlacedBytes& old : kept) write_at(file, old.offset, old.bytes);
  cut_to(file, old_size);
}

// A file that the process may write but not read is written all the same. The open of a pipe
// waits for its reader, through any number of signals.
int open_in_place(const char* path, bool regular) {
  const auto open_for = [&](int access) {
    return again_while_interrupted(
        [&] { return ::open(path, kInPlaceOpenFlags | access, kNewFileMode); },
        regular ? Waits::kBounded : Waits::kForEver);
  };
  const int file = open_for(regular ? O_RDWR : O_WRONLY);
  if (file >= 0 || !regular || errno != EACCES) return file;
  return open_for(O_WRONLY);
}

// A failure here leaves the new file in place, whole on the disk, and fails no write; a crash may
// bring the old one back, also whole. It leaves errno as it was.
void flush_folder(const String& target) {
  const int before = errno;
  const String folder = folder_of(target);
  const int file =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (file < 0) {
    errno = before;
    return;
  }
  again_while_interrupted([&] { return fsync(file); });
  ::close(file);
  errno = before;
}

String temporary_name(const String& target) {
  std::random_device chance;
  return folder_of(target) + format_text(".%08x%08x.part", chance(), chance());
}

// The name by which the calling thread reaches a file that it holds open, also one without a name:
// in its own table, which for a thread with a table of its own is not the first thread's
// (/proc/self/fd), where the number may stand for another file or none.
String name_of_descriptor(int file) { return format_text("/proc/thread-self/fd/%d", file); }

// The value of an extended attribute, read through `get` (a name or a descriptor); none when it
// cannot be read.
template <typename Get>
std::optional<String> attribute_value(Get get) {
  for (int attempt = 0; attempt < kAttributeReadTries; ++attempt) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return std::nullopt;
    String value(size, '\0');
    const ssize_t read = get(value.data(), value.size());
    if (read >= 0) return value.substr(0, read);
    if (errno != ERANGE) return std::nullopt;  // Else it grew meanwhile.
  }
  return std::nullopt;
}

// Gives the new file every extended attribute of the target, or answers false. An access list
// that the new file took from its folder and the target lacks is dropped.
bool carry_attributes(const String& target, int file) {
  const std::optional<String> names =
      attribute_value([&](char* out, size_t size) { return listxattr(target.c_str(), out, size); });
  if (!names) return errno == ENOTSUP;
  bool access_list = false;
  for (size_t at = 0; at < names->size(); at += std::strlen(names->c_str() + at) + 1) {
    const char* name = names->c_str() + at;
    access_list |= std::strcmp(name, kAccessListAttribute) == 0;
    const std::optional<String> value = attribute_value(
        [&](void* out, size_t size) { return getxattr(target.c_str(), name, out, size); });
    if (!value) return false;
    // Such as a security label that the system gave the new file already.
    const std::optional<String> present =
        attribute_value([&](void* out, size_t size) { return fgetxattr(file, name, out, size); });
    if (present == value) continue;
    if (fsetxattr(file, name, value->data(), value->size(), 0) != 0) return false;
  }
  return access_list || fremovexattr(file, kAccessListAttribute) == 0 || errno == ENODATA ||
         errno == ENOTSUP;
}

// The owner first: a change of owner clears the set-user and set-group bits. The access list
// before the mode: without the list, the group bits that show its mask would grant the owning
// group what the list withholds.
bool take_facts_of(const String& target, const struct stat& facts, int file) {
  struct stat made {};
  return fstat(file, &made) == 0 &&
         ((made.st_uid == facts.st_uid && made.st_gid == facts.st_gid) ||
          fchown(file, facts.st_uid, facts.st_gid) == 0) &&
         carry_attributes(target, file) && fchmod(file, facts.st_mode & kPermissionBits) == 0;
}

}  // namespace

FileReplacement::FileReplacement(const char* target) : target_(resolve_links(target)) {
  const DescriptorLink link = descriptor_link(target_);
  held_ = link.held;
  refusal_ = link.refusal;
  if (refusal_ != 0) return;
  if (held_ >= 0) {
    struct stat facts {};
    regular_ = fstat(held_, &facts) == 0 && S_ISREG(facts.st_mode);
    return;
  }
  struct stat facts {};
  if (stat(target_.c_str(), &facts) == 0) {
    target_exists_ = true;
    regular_ = S_ISREG(facts.st_mode);
    // A file that the process may not write stays refused, as a write in place would be. A link
    // that stands for an open file is written through: what it reaches may have no name.
    struct stat named {};
    if (!regular_ || facts.st_nlink > 1 || access(target_.c_str(), W_OK) != 0 ||
        (lstat(target_.c_str(), &named) == 0 && S_ISLNK(named.st_mode))) {
      return;
    }
  } else if (errno != ENOENT) {
    return;  // A loop of links, or a folder that cannot be searched: the writer meets it.
  }
  // Over a file, no more access than it gives until the new file has its facts; a new target, as
  // any new file, follows the file creation mask and the folder's default access list.
  make_temporary(target_exists_ ? facts.st_mode & kOwnerReadWrite : kNewFileMode);
  if (descriptor_ >= 0 && target_exists_ && !take_facts_of(target_, facts, descriptor_)) discard();
}

void FileReplacement::make_temporary(mode_t mode) {
  if (make_unnamed(mode)) return;
  // Made new, so that no file or link that stood there beforehand is written through.
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    String name = temporary_name(target_);
    descriptor_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor_ >= 0) {
      temporary_ = std::move(name);
      named_ = true;
      return;
    }
    if (errno != EEXIST) return;
  }
}

// A file without a name, which only this process can reach until it is linked into the folder.
bool FileReplacement::make_unnamed(mode_t mode) {
  const String folder = folder_of(target_);
  const int file =
      ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (file < 0) return false;
  // Linked later through its name in the process's table of files, which must reach it.
  String name = name_of_descriptor(file);
  struct stat held {};
  struct stat reached {};
  if (fstat(file, &held) != 0 || stat(name.c_str(), &reached) != 0 || !same_file(held, reached)) {
    ::close(file);
    return false;
  }
  descriptor_ = file;
  temporary_ = std::move(name);
  return true;
}

void FileReplacement::discard() {
  if (named_) ::unlink(temporary_.c_str());
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  temporary_.clear();
  named_ = false;
}

FileReplacement::~FileReplacement() { discard(); }

// Linked under a passing name, whole and with its facts, then renamed over the target: a link
// cannot replace a name.
bool FileReplacement::link_over_target(FailureReason& failure) const {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    const String name = temporary_name(target_);
    if (linkat(AT_FDCWD, temporary_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return failure.note();
    }
    if (std::rename(name.c_str(), target_.c_str()) == 0) return true;
    failure.note();
    ::unlink(name.c_str());
    return false;
  }
  return failure.note(EEXIST);
}

// Flushed before it has the target's name, so that no crash leaves the name on bytes that never
// reached the disk; the folder after, so that the name stays.
Status FileReplacement::commit(FailureReason& failure) {
  if (in_place()) return Status::kOk;
  const bool placed =
      flush(descriptor_) &&
      (named_ ? std::rename(temporary_.c_str(), target_.c_str()) == 0 : link_over_target(failure));
  if (!placed) {
    failure.note();  // Kept if the link noted its own.
    return Status::kImageWrite;
  }
  named_ = false;
  discard();
  flush_folder(target_);
  return Status::kOk;
}

// The new file is written through the replacement's own descriptor, never its name, which another
// process could replace. A target written in place is opened here: a regular file takes its
// gathered bytes at close(), a pipe or a device takes them as they come.
bool ByteSink::open() {
  if (!path_) return true;
  replacement_.emplace(path_);
  if (replacement_->descriptor() >= 0) {
    stream_ = replacement_->descriptor();
    return true;
  }
  if (replacement_->refusal() != 0) {
    errno = replacement_->refusal();
    return fail();
  }
  in_place_ = replacement_->held() >= 0
                  ? fcntl(replacement_->held(), F_DUPFD_CLOEXEC, 0)
                  : open_in_place(replacement_->path(), replacement_->regular());
  if (in_place_ < 0) return fail();
  struct stat facts {};
  if (fstat(in_place_, &facts) != 0 || !S_ISREG(facts.st_mode)) stream_ = in_place_;
  return true;
}

ByteSink::~ByteSink() {
  if (in_place_ >= 0) ::close(in_place_);
}

bool ByteSink::fail() noexcept {
  lost_bytes_ = true;
  return failure_.note();
}

// Small writes are gathered into a block; large ones go out as they come.
bool ByteSink::send_to_stream(ByteSpan bytes) noexcept {
  if (blocked_ + bytes.size() > block_.size() && !flush_block()) return false;
  if (bytes.size() >= block_.size()) return write_to_stream(bytes);
  std::ranges::copy(bytes, block_.begin() + blocked_);
  blocked_ += bytes.size();
  return true;
}

bool ByteSink::flush_block() noexcept {
  const bool written = write_to_stream(ByteSpan(block_).first(blocked_));
  blocked_ = 0;
  return written;
}

// A pipe's or a device's calls wait for its other end, through any number of signals.
bool ByteSink::write_to_stream(ByteSpan bytes) noexcept {
  return write_all(stream_, bytes, std::nullopt,
                   stream_ == in_place_ ? Waits::kForEver : Waits::kBounded);
}

Status ByteSink::refuse(int reason) noexcept {
  failure_.note(reason);
  lost_bytes_ = true;
  return Status::kImageWrite;
}

void ByteSink::write(ByteSpan bytes) noexcept {
  if (bytes.empty()) return;
  size_t taken = 0;
  if (stream_ >= 0) {
    // After a failure, nothing more: the write is lost.
    if (!lost_bytes_ && send_to_stream(bytes)) taken = bytes.size();
    if (taken < bytes.size()) fail();
  } else if (in_place_ >= 0) {
    try {
      whole_.insert(whole_.end(), bytes.begin(), bytes.end());
      taken = bytes.size();
    } catch (const std::bad_alloc&) {
      errno = ENOMEM;
      fail();
    }
  } else if (size_ < buffer_.size()) {
    taken = std::min<uint64_t>(bytes.size(), buffer_.size() - size_);
    std::copy_n(bytes.data(), taken, buffer_.data() + size_);
  }
  lost_bytes_ |= taken < bytes.size();
  size_ += bytes.size();
}

namespace {

// Room for the whole new content, so that a full disk refuses it before any old byte changes;
// true also where the file system reserves none. Asked of the file system itself: the C library's
// stand-in for a file system without reservations reads the file block by block, and so fails on
// a descriptor opened for writing. A file that is appended to keeps its size, so that the bytes
// go where its end stood.
bool reserve(int file, off_t offset, off_t count, bool appends) {
  if (count == 0) return true;
  const int mode = appends ? FALLOC_FL_KEEP_SIZE : 0;
  return again_while_interrupted([&] { return fallocate(file, mode, offset, count); }) == 0 ||
         errno == EOPNOTSUPP || errno == ENOSYS;
}

bool reads(int file) {
  const int flags = fcntl(file, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_RDWR;
}

// The process is told as the first byte past the limit would tell it: by SIGXFSZ, which ends it
// unless it is ignored or caught, then EFBIG.
bool fits_size_limit(uint64_t size) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      size <= limit.rlim_cur) {
    return true;
  }
  raise(SIGXFSZ);
  errno = EFBIG;
  return false;
}

// Holds SIGXFSZ back on this thread while it lives. A size limit that another thread lowers during
// a write in place then stops the write with EFBIG, and the old bytes go back before the signal
// takes its course, as the thread's mask comes back: it ends the process, runs the host's handler,
// or is ignored, as the host has it. The kernel sends it to the thread whose write the limit
// stops.
class SizeLimitSignalHeld {
 public:
  SizeLimitSignalHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~SizeLimitSignalHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SizeLimitSignalHeld(const SizeLimitSignalHeld&) = delete;
  SizeLimitSignalHeld& operator=(const SizeLimitSignalHeld&) = delete;

 private:
  sigset_t before_{};
};

// A description of its own through which to read the file that `file` is open on, opened through
// the calling thread's name for it; -1, with errno set, where none opens: ENOTSUP where that name
// reaches no file (no /proc) or another one.
int open_for_reading(int file) {
  const int reader = ::open(name_of_descriptor(file).c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) {
    if (errno == ENOENT) errno = ENOTSUP;
    return -1;
  }
  struct stat read_from {};
  struct stat written {};
  if (fstat(reader, &read_from) == 0 && fstat(file, &written) == 0 &&
      same_file(read_from, written)) {
    return reader;
  }
  ::close(reader);
  errno = ENOTSUP;
  return -1;
}

}  // namespace

// The old bytes at `offset` that a write that stops part way puts back through the descriptor
// that it writes through. Those of a descriptor of the host's that is open only for writing are
// read through a description of their own; where none can be opened on the file, nothing is
// written. A file that the process may write but not read keeps none.
bool ByteSink::keep_old_bytes(uint64_t offset, uint64_t count, Vector<PlacedBytes>& kept) {
  if (count == 0) return true;
  int reader = in_place_;
  if (!reads(in_place_)) {
    // Opened by its name only for writing, since the process may not read it.
    if (replacement_->held() < 0) return true;
    reader = open_for_reading(in_place_);
    if (reader < 0 && errno == EACCES) return true;
    if (reader < 0) return fail();
  }
  bool read = false;
  try {
    kept.push_back({offset, Bytes(count)});
    read = read_at(reader, offset, kept.front().bytes);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
  }
  if (!read) fail();
  if (reader != in_place_) ::close(reader);
  return read;
}

// No old byte changes until the content is known to fit the size limit, the old bytes that it
// overwrites are kept and room for it is reserved; a write that stops after that puts them back
// and cuts the file to its old length. A content that the limit would stop is refused first, and
// a limit lowered meanwhile stops the write with EFBIG, its old bytes put back, before the signal
// comes. A file opened here is written from its start and, where it was longer than the content,
// cut to its length: the reservation or the write leaves any other exactly as long as the
// content. A descriptor of the host's is written at its offset, or at its end where it appends,
// as its own writes would be: nothing past the new bytes is cut, and its offset then stands after
// them. The new bytes are on the disk before the write succeeds.
bool ByteSink::write_in_place() {
  const SizeLimitSignalHeld signal_held;
  struct stat facts {};
  if (fstat(in_place_, &facts) != 0) return fail();
  const bool at_offset = replacement_->held() >= 0;
  const int flags = fcntl(in_place_, F_GETFL);
  if (flags < 0) return fail();
  const bool appends = (flags & O_APPEND) != 0;
  off_t start = 0;
  if (at_offset) {
    start = appends ? facts.st_size : lseek(in_place_, 0, SEEK_CUR);
    if (start < 0) return fail();
  }
  const off_t size = static_cast<off_t>(whole_.size());
  if (!fits_size_limit(start + size)) return fail();
  // All of a file that is cut, since it is cut before the flush that may fail.
  const off_t old_end = at_offset ? std::min(facts.st_size, start + size) : facts.st_size;
  Vector<PlacedBytes> kept;
  if (start < old_end && !keep_old_bytes(start, old_end - start, kept)) return false;
  if (reserve(in_place_, start, size, appends) && write_at(in_place_, start, whole_) &&
      (at_offset || facts.st_size <= size || cut_to(in_place_, size)) && flush(in_place_) &&
      (!at_offset || lseek(in_place_, start + size, SEEK_SET) >= 0)) {
    return true;
  }
  fail();
  // Also where a reservation cut short grew the file.
  put_back(in_place_, kept, facts.st_size);
  return false;
}

// A descriptor is closed once, whatever close() answers. That of a pipe or a device is closed
// here, since its close() may tell of bytes lost; the new file's is the replacement's to close.
Status ByteSink::close() {
  if (stream_ >= 0) {
    if (!lost_bytes_ && !flush_block()) fail();
    if (std::exchange(stream_, -1) == in_place_ && ::close(std::exchange(in_place_, -1)) != 0) {
      fail();
    }
  } else if (in_place_ >= 0 && !lost_bytes_) {
    write_in_place();
  }
  if (lost_bytes_) return Status::kImageWrite;
  if (!replacement_) return Status::kOk;
  return replacement_->commit(failure_);
}

namespace {

// Not blocking, so that a pipe or a device is refused before anything waits on it.
constexpr int kAppendOpenFlags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// Each further try follows a write that replaced the file while the lock was awaited.
constexpr int kAppendTries = 16;

}  // namespace

FileAppend::FileAppend(const char* path) : path_(path) {
  bool opened = false;
  for (int attempt = 0; attempt < kAppendTries && !opened; ++attempt) opened = open_locked(path);
  if (!opened) failure_.note(EAGAIN);
}

Status FileAppend::refuse(int reason) {
  failure_.note(reason);
  return Status::kImageWrite;
}

bool FileAppend::open_locked(const char* path) {
  bool created = false;
  int file = ::open(path, kAppendOpenFlags);
  if (file < 0 && errno == ENOENT) {
    file = ::open(path, kAppendOpenFlags | O_CREAT, 0666);
    created = file >= 0;
  }
  if (file < 0) {
    // What no open reaches, as a socket, is no regular file either.
    const int reason = errno;
    struct stat facts {};
    failure_.note(reason == ENXIO && stat(path, &facts) == 0 && !S_ISREG(facts.st_mode) ? EINVAL
                                                                                        : reason);
    return true;
  }
  struct stat held {};
  const int flags = fcntl(file, F_GETFL);
  if (fstat(file, &held) != 0 || !S_ISREG(held.st_mode) || flags < 0 ||
      fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0 || !lock_whole_file(file)) {
    // No system reason for what is no regular file.
    failure_.note(S_ISREG(held.st_mode) ? errno : EINVAL);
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

// The old bytes themselves, so also where the held bytes never went to the file. A file that this
// append made goes while the lock still keeps other appends from it.
void FileAppend::undo() const {
  put_back(file_, kept_, old_size_);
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
  if (!read_at(file_, offset, bytes)) return failure_.note();
  kept_.push_back({offset, std::move(bytes)});
  return true;
}

uint64_t FileAppend::size() const {
  struct stat facts {};
  return fstat(file_, &facts) == 0 ? facts.st_size : 0;
}

size_t FileAppend::read_some(uint64_t offset, std::span<uint8_t> out) const {
  const ssize_t count = again_while_interrupted(
      [&] { return pread(file_, out.data(), out.size(), static_cast<off_t>(offset)); });
  if (count < 0) failure_.note();
  if (count <= 0) return 0;
  lay_over(held_, offset, out.first(count));
  return count;
}

bool FileAppend::write(uint64_t offset, ByteSpan bytes) {
  if (failure_.failed()) return false;
  if (offset < old_size_) {
    const size_t below = std::min<uint64_t>(bytes.size(), old_size_ - offset);
    const bool kept = std::ranges::any_of(kept_, [&](const PlacedBytes& kept) {
      return kept.offset <= offset && offset + below <= kept.offset + kept.bytes.size();
    });
    // Of the old bytes, only those that a failure can put back may change.
    if (!kept) return failure_.note(EINVAL);
    held_.push_back({offset, Bytes(bytes.begin(), bytes.begin() + below)});
    bytes = bytes.subspan(below);
    offset += below;
  }
  return write_at(file_, offset, bytes) || failure_.note();
}

// The new page on the disk before the old bytes link to it, and the link after.
Status FileAppend::commit() {
  if (failure_.failed() || !flush(file_)) return refuse(errno);
  for (const PlacedBytes& held : held_) {
    if (!write_at(file_, held.offset, held.bytes)) return refuse(errno);
  }
  if (!held_.empty() && !flush(file_)) return refuse(errno);
  if (made_) flush_folder(resolve_links(path_.c_str()));
  committed_ = true;
  return Status::kOk;
}

}  // namespace eqpx
