// Whole-file reads, writes that replace a file only once they are whole, private files that other
// parties fill and that are moved in once whole, and the path rules that keep the plugin's files
// in its folders.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
// file is made new, never through a link, and private (mode 0600) from its first byte, and takes
// the old target's owner, mode and attributes through its descriptor before the rename (a new
// target the mode a new file takes). Every step is taken relative to the opened folder, so a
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

// Where the names of temporary and private files come from: short names drawn at random unless
// a test puts a source of its own in place, to make a name come up that it has taken. Answers
// the source that it replaces; nullptr brings back the random one.
using NameSource = std::string (*)();
NameSource replaceNameSource(NameSource source);

// Whether a move's lookups below Documents are confined by the kernel, which a kernel before
// Linux 5.6 cannot do; a test turns that off to take the way such a kernel takes, in which no
// link is followed at all. Answers the setting that it replaces.
bool confineLookupsByKernel(bool confine);

// A file that another party fills (the kit's output, an image the kit writes, an export), made
// at a name of its own in the writers' folder of a set of services, out of the page's reach, and
// moved over the target in one rename once its writer has succeeded. The name is drawn when the
// file is made and keeps the target's extension, by which the kit may choose an encoding; nothing
// lies there until the writer makes it. Whatever lies at the name when the file goes unmoved is
// removed, so a failed writer leaves nothing behind and the target as it was. Every step is taken
// relative to the opened folders, so no link swapped in between a check and an act is followed.
class WritersFolder;
class PrivateFile {
 public:
  PrivateFile() = default;
  // Draws the name in `folder`; with no usable folder there is none, and the writer cannot write.
  PrivateFile(const WritersFolder& folder, std::string target);
  // The same, for a writer of its own `kind`: each name it draws begins with that letter, so that
  // a name tells which kind of writer drew it (`WritersFolder::drewAs`).
  PrivateFile(const WritersFolder& folder, std::string target, char kind);
  ~PrivateFile() { discard(); }
  PrivateFile(PrivateFile&& other) noexcept;
  PrivateFile& operator=(PrivateFile&& other) noexcept;

  // Empty for a file made of nothing, or one moved in or discarded.
  const std::string& path() const { return path_; }
  const std::string& target() const { return target_; }
  // Whether the writer has left a regular file at the private name.
  bool written() const;
  // Puts the written file in the target's place as a whole-file write does (`FileReplacement`):
  // flushed, given the old target's owner, mode and attributes, renamed over the target, the
  // target's folder flushed and made first when missing. The target's folder is found again as
  // the file is moved, from the opened Documents folder, and no link in the way may lead out of
  // it. False, with the private file removed and the target untouched, when nothing was written,
  // the target lies outside Documents or a step before the rename failed.
  bool moveIn();
  // Removes what lies at the private name.
  void discard();
  // Takes the file written at the private name to a fresh private name, so that nothing the
  // writer puts at the old name after this is moved in. False, with nothing changed, when
  // nothing was written or it cannot be moved.
  bool setAside();
  // Takes the file written at the private name now to a private file of its own at a fresh name,
  // for the same target, and leaves the name free for the writer to write again: so that two
  // writes at one name are two files. An empty one (no path) when nothing was written or it cannot
  // be moved.
  PrivateFile takeWritten() const;

  struct Folders;

 private:
  std::string drawName() const;
  std::shared_ptr<const Folders> folders_;
  std::string name_, path_, target_;
  char kind_ = 'w';
};

// The folder of one set of services for the private files of their writers: a folder of its own
// in the plugin's folder "plugin-writers" of the application's temporary folder, which must lie
// on Documents' volume and outside Documents. The plugin's folder is made and opened with no link
// followed, and is used only while the process owns it and no one else may enter it (mode 0700).
// A set of services locks its own folder for as long as it keeps it, so that the folders of
// services that still run are left alone, and those that a crash left are removed as the next
// services start. It is removed, with what lies in it, when it goes.
class WritersFolder {
 public:
  // No folder: no writer has a place.
  WritersFolder() = default;
  // Opens a folder for these services below the temporary folder `temporary`, for targets in
  // `documents`; unusable, with `problem` saying why, when it cannot be had.
  static WritersFolder open(const std::string& temporary, const std::string& documents,
                            std::string& problem);
  ~WritersFolder();
  WritersFolder(WritersFolder&& other) noexcept = default;
  WritersFolder& operator=(WritersFolder&& other) noexcept;

  bool usable() const { return static_cast<bool>(folders_); }
  // The folder's absolute path; empty when unusable.
  const std::string& path() const;
  // The Documents folder that its files are moved into.
  const std::string& documents() const { return documents_; }
  // Why the folder is unusable; empty when it is usable.
  const std::string& problem() const { return problem_; }
  // Whether `path` leads into this folder: a name that these services' writers may have been given.
  bool holds(const std::string& path) const;
  // Whether `path` names a file right in this folder at a name that a writer of `kind` drew.
  bool drewAs(const std::string& path, char kind) const;
  // Told the problem whenever a writer is refused a name for want of a usable folder.
  void onRefusedWriter(std::function<void(const std::string&)> tell) { tell_ = std::move(tell); }

 private:
  friend class PrivateFile;
  void remove();

  std::shared_ptr<const PrivateFile::Folders> folders_;
  std::string documents_, problem_;
  std::function<void(const std::string&)> tell_;
};

// Whether `path` is a private name: it leads into the plugin's folder of `temporary`, which holds
// the writers' folders of every set of services, these and others, live or gone. No private name
// is the page's, whatever the kit or the page says of it.
bool leadsIntoPrivateFolder(const std::string& path, const std::string& temporary);

bool fileExists(const std::string& path);
// Whether a write may go to `path`: it names a regular file or nothing. A FIFO or a device would
// hold the writer, and a folder is no file.
bool holdsFileOrNothing(const std::string& path);
bool removeFile(const std::string& path);
// Creates the folder that is to hold `path`, with all folders above it, when it does not exist.
// Every writer of the plugin makes its folders here. Errors are left to the write that follows.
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
// of links, a link to nothing).
std::optional<std::string> resolvedInside(const std::string& path, const std::string& folder);
// Where the absolute `path` leads, read as `resolvedInside` reads it, wherever that lies.
std::optional<std::string> resolvedPath(const std::string& path);
// `relative` appended to `folder` as a path component (leading separators add nothing), then
// read as `resolvedInside` reads it.
std::optional<std::string> pathBelow(const std::string& folder, const std::string& relative);

}  // namespace webshell::platform
