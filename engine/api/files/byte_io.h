// Where encoded bytes come from and go to: a file or the host's memory, behind one interface each,
// so that every codec has a single body.
#pragma once

#include <sys/types.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "engine/core/memory.h"
#include "engine/core/status.h"

namespace eqpx {

using Bytes = Vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

inline ByteSpan bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string_view text_of(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

enum class ByteOrder { kLittle, kBig };

// Unsigned integers of one to four bytes.
uint32_t load_uint(ByteSpan bytes, ByteOrder order);
void append_uint(Bytes& bytes, uint32_t value, int size, ByteOrder order);

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Bytes that belong at an offset of a file.
struct PlacedBytes {
  uint64_t offset;
  Bytes bytes;
};

// The errno value of the first system call of a write that failed, noted as it fails, so that the
// clean-up after it cannot change what the caller is told.
class FailureReason {
 public:
  // Answers false, for the failing path to return.
  bool note(int reason = errno) noexcept {
    if (value_ == 0) value_ = reason != 0 ? reason : EIO;
    return false;
  }
  int value() const { return value_; }
  bool failed() const { return value_ != 0; }

 private:
  int value_ = 0;
};

// Random access to bytes from outside. No read reaches past their end.
class ByteSource {
 public:
  // Borrows the bytes.
  explicit ByteSource(ByteSpan bytes) : memory_(bytes), size_(bytes.size()) {}

  // None unless the path names a regular file that can be read.
  static std::optional<ByteSource> open(const char* path);
  // Reads an open regular file as it stands, through a descriptor of its own, with `laid_over`
  // read in place of the file's own bytes where they fall. They are borrowed.
  // A read that fails notes its reason in `failure`, when one is given.
  static std::optional<ByteSource> open(int descriptor, std::span<const PlacedBytes> laid_over = {},
                                        FailureReason* failure = nullptr);

  uint64_t size() const { return size_; }
  bool holds(uint64_t offset, uint64_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }

  // Returns how many bytes there were.
  size_t read_some(uint64_t offset, std::span<uint8_t> out);
  [[nodiscard]] bool read(uint64_t offset, std::span<uint8_t> out) {
    return read_some(offset, out) == out.size();
  }
  std::optional<uint32_t> read_uint(uint64_t offset, int size, ByteOrder order);

  // All bytes at once, for as long as the source lives. A file is loaded for this.
  ByteSpan contents();

 private:
  ByteSource(File file, uint64_t size) : file_(std::move(file)), size_(size) {}

  File file_;
  uint64_t file_position_ = 0;
  std::span<const PlacedBytes> laid_over_;
  FailureReason* failure_ = nullptr;
  Bytes loaded_;
  ByteSpan memory_;
  uint64_t size_;
};

// A file made beside its target and put in the target's place once it is whole, so that a write
// that fails leaves the target as it was, or absent. Where the file system can, the new file has no
// name until then, and a process killed while writing leaves nothing; elsewhere it has a passing
// name and no more access than the target from the start. Before any byte is written it takes the
// target's owner, extended attributes (access lists among them) and mode; a new target gets the
// mode of any new file. Its bytes reach the disk before it takes the target's name, and the folder
// is flushed after, so that a crash leaves the old file or the new one, whole; a folder that cannot
// be flushed does not fail the write. A link leads the new file to the file that the link names,
// but for the kernel's links to what a process holds open, which stand for an open file whatever
// their text names ("pipe:[N]", a deleted file, a file whose name another has taken since): one
// into the calling thread's own table (/proc/self/fd/N, /dev/fd/N, /dev/stdout, a thread's own
// /proc/thread-self/fd/N, a task folder of a thread that shares the table), as the kernel shows
// that table whatever the PID namespace and the mount of /proc, is written through that
// descriptor, whatever it is open on, and leaves its file's name alone; one into another
// process's table (/proc/<pid>/fd/N) is opened anew, as the system opens it. One that may be this
// process's but that the calling thread cannot write through (the first thread's, for a thread
// with a table of its own, unless the kernel tells that it is the same open file) is opened so
// only where the host opened it empty to be replaced and wrote nothing yet; otherwise it is
// refused (see descriptor_tables.h).
// No call links a file over a name that stands, so an unnamed new file is linked under a passing
// name (".<16 hex digits>.part") and renamed over the target: a process killed between the two,
// or while a named one is written, leaves it beside the target.
// Targets that cannot be replaced as they are are written in place (see ByteSink): what is no
// regular file (a device, a pipe), a file with further hard links, one whose owner or attributes
// the process cannot give a new file, one reached through a link to an open file, and one in a
// folder where no file can be made. A file that the process may not write is left to the writer,
// which is refused.
class FileReplacement {
 public:
  explicit FileReplacement(const char* target);
  // Drops the new file unless it was committed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Where every byte of the new file goes; -1 when the target is written in place.
  int descriptor() const { return descriptor_; }

  // What a writer that must open a name opens: the new file, or the target when it is written in
  // place.
  const char* path() const { return in_place() ? target_.c_str() : temporary_.c_str(); }
  // False for a target that stands and is no regular file (a device, a pipe).
  bool regular() const { return regular_; }
  // The process's own descriptor that the target, a link to it, stands for; -1 for any other
  // target. It is written through, and stays the host's.
  int held() const { return held_; }
  // Non-zero (an errno value) for a link to a descriptor of this process that cannot be written
  // through and whose file could lose the host's bytes if it were opened anew; nothing is written.
  int refusal() const { return refusal_; }

  // Puts the new file in the target's place; kImageWrite, with the target as it was and the reason
  // noted in `failure`, if that fails.
  Status commit(FailureReason& failure);

 private:
  bool in_place() const { return temporary_.empty(); }
  // Sets the descriptor, or leaves it -1 if no file can be made.
  void make_temporary(mode_t mode);
  bool make_unnamed(mode_t mode);
  bool link_over_target(FailureReason& failure) const;
  void discard();

  String target_;     // Its links followed.
  String temporary_;  // A name that reaches the new file; empty for a write in place.
  int descriptor_ = -1;
  int held_ = -1;
  int refusal_ = 0;
  bool named_ = false;  // Whether the new file has a name of its own in the folder.
  bool target_exists_ = false;
  bool regular_ = true;
};

// Takes bytes in order and counts them, also those that did not fit, so that a buffer that is too
// small learns the size it needs. Writing never throws: C libraries call it back.
class ByteSink {
 public:
  explicit ByteSink(std::span<uint8_t> buffer) : buffer_(buffer) {}

  // Writes through a FileReplacement. The file is not touched before open(), and only close()
  // puts what was written in its place. A regular file that is written in place is not touched
  // before close() either: its new content is gathered, a content longer than the size limit
  // allows is refused (by SIGXFSZ, then EFBIG, as the first byte past the limit would be), the old
  // bytes are read, room for its length is reserved, and only then are the old bytes overwritten,
  // a longer file cut to the new length and the new bytes flushed. SIGXFSZ is held back on the
  // writing thread meanwhile, so that a limit lowered by another thread stops the write with
  // EFBIG, and comes once the old bytes are back. A write that stops after the first
  // old byte changed (a full disk, an error of the device, a lowered limit, a failed flush) puts
  // the old bytes back and cuts the file to its old length; one that the encoder gives up, or that
  // finds no memory for the old bytes, touches nothing. What can still leave the file part written
  // is a put-back that fails in its turn (an error of the device, a file system whose overwrites
  // need room of their own, as one that copies on write), a process killed during the write, and a
  // file that the process may write but not read, whose old bytes cannot be read: an error of the
  // device, or a full disk where no room can be reserved, stops its write part way. A regular file
  // reached through the host's own descriptor is so written at that descriptor's offset, or at its
  // end where it appends, and nothing past the new bytes is cut; its old bytes are read and put
  // back through the calling thread's own descriptors, and where one open only for writing cannot
  // be opened for reading under the thread's own name for it, nothing is written. Pipes and
  // devices take the bytes as they come.
  //
  // Each call that writes, reads back, cuts or flushes a regular file is made again when a signal
  // interrupts it before it moved a byte, until it has been interrupted 16 times in a row; then
  // the write fails with EINTR, its old bytes put back. So too for the new file of a replacement.
  // The open and the writes of a pipe or a device, which wait for its other end, are made again
  // through any number of signals; their bytes are gathered here in blocks rather than by the C
  // library, whose buffered writes give up at the first EINTR. A descriptor is closed once,
  // whatever close() answers.
  explicit ByteSink(const char* path) : path_(path) {}
  ~ByteSink();
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;

  const char* path() const { return path_; }  // Null for a buffer.
  [[nodiscard]] bool open();
  void write(ByteSpan bytes) noexcept;
  uint64_t size() const { return size_; }

  // kImageWrite if any byte was lost.
  Status close();

  // Fails the write for a reason of the encoder's (an errno value, such as ENOMEM for memory that
  // it did not get); answers kImageWrite. Nothing is put in the file's place.
  Status refuse(int reason) noexcept;

  // The errno value of the first system call that failed; 0 if none did.
  int failure_reason() const { return failure_.value(); }

 private:
  bool fail() noexcept;  // Notes errno and the lost bytes; answers false.
  bool send_to_stream(ByteSpan bytes) noexcept;
  bool flush_block() noexcept;
  bool keep_old_bytes(uint64_t offset, uint64_t count, Vector<PlacedBytes>& kept);
  bool write_to_stream(ByteSpan bytes) noexcept;
  bool write_in_place();

  const char* path_ = nullptr;
  std::optional<FileReplacement> replacement_;  // Owns the new file and its descriptor.
  // Where the bytes go as they come: the new file's descriptor, or a pipe's or a device's, which
  // is `in_place_`.
  int stream_ = -1;
  // The target itself, opened here; a regular file is written once `whole_` is.
  int in_place_ = -1;
  std::array<uint8_t, 8 << 10> block_{};  // What the stream has not been handed yet.
  size_t blocked_ = 0;
  Bytes whole_;
  std::span<uint8_t> buffer_;
  uint64_t size_ = 0;
  bool lost_bytes_ = false;
  FailureReason failure_;
};

// A file that bytes are added to where it stands, without a copy. While it lives it holds the file
// against other appends, in this process and in others, by a lock on its open file description,
// which the closing of other descriptors of the file does not release. What is written below the
// old end (the old bytes that it was told to keep) is held back until commit(), which first
// flushes the new bytes to the disk, then writes the held bytes and flushes them too: a crash
// leaves the old bytes linked to nothing that was not written. Unless committed, it puts back the
// old bytes it kept, then cuts the file back to its old size, or removes the file that it made.
// Its reads, writes, flushes and cut are made again through signals as ByteSink's are; the wait
// for the lock, in the kernel's queue, goes on through any number of them. A lock that this
// process holds on the file, which the wait would never see go, refuses the append with EDEADLK,
// whether it was taken before the append or by another thread while the append waits (see
// lock_whole_file).
class FileAppend {
 public:
  // Follows links, and makes the file if there is none.
  explicit FileAppend(const char* path);
  ~FileAppend();
  FileAppend(const FileAppend&) = delete;
  FileAppend& operator=(const FileAppend&) = delete;

  // False if the path names no regular file that the process may read and write, nor anything
  // where one could be made.
  bool is_open() const { return file_ >= 0; }
  uint64_t old_size() const { return old_size_; }
  uint64_t size() const;

  // The file as it is now, with the bytes held back in their places, while no more are held. A
  // read of it that fails, or of read_some(), fails the append with the system's reason.
  std::optional<ByteSource> contents() const { return ByteSource::open(file_, held_, &failure_); }
  size_t read_some(uint64_t offset, std::span<uint8_t> out) const;

  // Notes the old bytes at `offset` before they are overwritten. Those past the old end need none.
  [[nodiscard]] bool keep(uint64_t offset, size_t count);
  // Refused for old bytes that were not kept. Once a write failed, the append cannot be committed.
  [[nodiscard]] bool write(uint64_t offset, ByteSpan bytes);

  // Refuses the file for a reason of the engine's (an errno value); answers kImageWrite.
  Status refuse(int reason);
  Status commit();

  // The errno value of the first failure; 0 if none came.
  int failure_reason() const { return failure_.value(); }

 private:
  // False to try again: the path named another file by the time the lock was held.
  bool open_locked(const char* path);
  void undo() const;

  String path_;
  int file_ = -1;
  bool made_ = false;
  bool committed_ = false;
  uint64_t old_size_ = 0;
  Vector<PlacedBytes> kept_;
  Vector<PlacedBytes> held_;
  mutable FailureReason failure_;  // Also of reads, which change nothing else.
};

}  // namespace eqpx
