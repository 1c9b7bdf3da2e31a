// Whole-file reads, writes that replace a file only once they are whole, files set aside while
// a write runs, and the path rules that keep the plugin's files in its folders.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "webshellplugin/platform/image_codec.h"

namespace webshell::platform {

// The largest file that is read whole. Every file that the plugin reads whole is a picture, and
// none that the decoders accept is larger than their largest picture stored without compression:
// 8 bytes a pixel for the deepest samples they take (four channels of 16 bits), one more for the
// framing byte that begins each row (a PNG's filter byte; a row holds at least one pixel), and a
// mebibyte for headers and metadata.
inline constexpr std::uint64_t kMaxWholeFileBytes =
    kMaxPicturePixels * (8 + 1) + (std::uint64_t{1} << 20);

// The bytes of the regular file at `path`. Nothing when it cannot be opened or read, is no
// regular file (a folder, a FIFO, a device) or is larger than `kMaxWholeFileBytes`; what it is
// is told from the opened file, which is opened without waiting for a writer.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path);

// An open file's descriptor, closed when it goes or takes another's: whatever throws after the
// descriptor was opened, it is not left open.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : descriptor_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;

  bool valid() const { return descriptor_ >= 0; }
  int get() const { return descriptor_; }
  // The descriptor, left for the caller to close.
  int release() { return std::exchange(descriptor_, -1); }
  void reset();

 private:
  int descriptor_ = -1;
};

// A file written under a temporary name in its target's folder and renamed over the target
// once it is whole and on the disk, so that a write that fails, or a crash, leaves the target as
// it was and nothing new beside it. The temporary name is short and drawn at random, so that it
// fits beside a name of any length and no file or link made beforehand can stand in its way; the
// file is made new, never through a link. Every step is taken relative to the opened folder, so a
// target of any length the file system takes can be written.
class FileReplacement {
 public:
  explicit FileReplacement(const std::string& path);
  // Removes the temporary file unless it was committed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Appends to the temporary file. Once a step has failed, every later one fails too.
  bool write(std::span<const std::uint8_t> bytes);
  bool write(std::string_view text);
  // Flushes the whole file to the disk, puts it in the target's place, then flushes the folder.
  // False, with the temporary file gone and the target untouched, when any step before the rename
  // failed, the flush of the file's bytes included.
  bool commit();

 private:
  void discard();

  Descriptor folder_, file_;
  std::string name_, temporary_;
  bool failed_ = false;
};

// Writes `bytes` through a `FileReplacement`.
bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

// A file or link at a path, moved out of the way under a short name drawn at random in the same
// folder, while something new is written there. The move covers nothing that is already at that
// name. Nothing is set aside when the path holds no file or link, or on a file system that cannot
// move a file without covering one: the path then keeps what it holds. Movable, so that set-aside
// files can wait in a queue for the outcome of their writes. While a file is set aside, a link to
// it still resolves to its place (`resolvedPath`). Whatever throws while a file is set aside
// leaves it where it was, and its place as it was.
class SetAsideFile {
 public:
  SetAsideFile() = default;
  explicit SetAsideFile(const std::string& path);
  // Restores what it holds.
  ~SetAsideFile();
  SetAsideFile(SetAsideFile&& other) noexcept;
  // Restores what this one held before it takes the other's.
  SetAsideFile& operator=(SetAsideFile&& other) noexcept;

  bool held() const { return held_; }
  // Where the file lies while it is set aside; empty when none is.
  std::string asidePath() const;
  // Removes the old file: the new one is known to be good.
  void drop();
  // The file has gone from where it lay aside, removed there by another: nothing is put back, and
  // nothing removed.
  void forget();
  // Puts the old file back in place of whatever file or link lies at the path now, which is what
  // the failed write left there: the path's writers hold it from setting aside to restoring
  // (path_holds.h), so no other writer's file lies there, and none makes a folder there
  // (`createParentFolders`). A folder that another program made there stays, and so does the old
  // file, under the name it was set aside under, which the kept-file listeners are told. Whether
  // the old file is back.
  bool restore();

 private:
  void moveAside();
  void listFile() noexcept;
  void close();
  // Forgets the place as one whose file is set aside.
  void unlist();

  Descriptor folder_;
  std::string name_, path_, aside_;
  std::string place_;  // the folder's device and inode, and the name
  std::string file_;   // the set-aside file's device and inode, while it is listed
  bool held_ = false;
};

// Where the names of temporary and set-aside files come from: short names drawn at random unless
// a test puts a source of its own in place, to make a name come up that it has taken. Answers
// the source that it replaces; nullptr brings back the random one.
using NameSource = std::string (*)();
NameSource replaceNameSource(NameSource source);

// Told the path of an old file that could not be put back, as a folder has taken its name, and
// the path under which it stays beside it, once it is known to stay there.
using KeptFileListener = std::function<void(const std::string& path, const std::string& keptAt)>;
// One listener for each owner, which replaces the owner's earlier one. Listeners are called one at
// a time, on the thread that puts the file back; once `stopListeningForKeptFiles` returns, the
// owner's listener is not being called and never will be again.
void listenForKeptFiles(const void* owner, KeptFileListener listener);
void stopListeningForKeptFiles(const void* owner);

bool fileExists(const std::string& path);
// Whether a write may go to `path`: it names a regular file or nothing. A FIFO or a device would
// hold the writer, and a folder is no file. A path through a file that a writer has set aside is
// answered as it is while the file lies in place: no, as for any path through a file.
bool holdsFileOrNothing(const std::string& path);
// Whether making the folder `folder`, with the missing folders above it, would make one at the
// name of a file that a writer has set aside: the folder then runs through a file, as it does
// while the file lies in place. The one rule of every maker of folders: `createParentFolders`
// keeps it as it makes each folder, and a folder that another maker is asked to make is refused
// by it beforehand. Any name is read as a maker that makes each missing folder before the parts
// below it meets it: ".." of a folder that exists is taken as the kernel takes it, and ".." of a
// folder that the maker is to make leads back to where it is made, so "d/x/../p.png" meets
// "d/p.png" while "d/x" is missing.
bool runsThroughSetAsideFile(const std::string& folder);
// Whether `path` leads to a file that a writer has set aside, by the name it lies aside under or
// by another link to it: no file to write at, since it is to come back, or go, by its writer's
// outcome.
bool isSetAsideFile(const std::string& path);
// A name in the folder of `path` at which nothing lies, drawn as set-aside names are.
std::string vacantNameBeside(const std::string& path);
bool removeFile(const std::string& path);
// Creates the folder that is to hold `path`, with all folders above it, when it does not exist.
// No folder is made at the name of a file that a writer has set aside (`runsThroughSetAsideFile`),
// and no file is set aside at a folder's name while it is made. Every writer of the plugin makes
// its folders here. Errors are left to the write that follows.
void createParentFolders(const std::string& path);
// Whether both paths name one existing file, links followed: however each is spelled, or through
// a hard link.
bool sameFile(const std::string& path, const std::string& other);

// Where the absolute `path` leads, with "." and ".." taken and symbolic links followed as the
// file system reads them, when that lies below `folder` (resolved the same way). A part that does
// not exist yet is read as written, below its deepest existing ancestor. The answer keeps the
// folder's own spelling, so that paths relative to it stay relative to it. Nothing when the path
// leaves the folder, is relative, holds a NUL, is longer than the file system takes (PATH_MAX
// with its NUL; refused before it is taken apart), or cannot be resolved (too long a name, a loop
// of links, a link to nothing other than a file set aside by its writer).
std::optional<std::string> resolvedInside(const std::string& path, const std::string& folder);
// Where the absolute `path` leads, read as `resolvedInside` reads it, wherever that lies.
std::optional<std::string> resolvedPath(const std::string& path);
// `relative` appended to `folder` as a path component (leading separators add nothing), then
// read as `resolvedInside` reads it.
std::optional<std::string> pathBelow(const std::string& folder, const std::string& relative);

}  // namespace webshell::platform
