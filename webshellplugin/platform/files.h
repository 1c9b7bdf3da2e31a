// Whole-file reads and writes, and the folder steps that the plugin takes before writing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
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
// Writes through a temporary file beside `path`, so that a failed write leaves no torn file. The
// temporary file is new: a name beside `path` that is taken, by a link to nothing too, is passed.
bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);
bool fileExists(const std::string& path);
// Whether a write may go to `path`: it names a regular file or nothing. A FIFO or a device would
// hold the writer, and a folder is no file.
bool holdsFileOrNothing(const std::string& path);
// A path beside `path` that names nothing yet, not even a link to nothing, for a file on its way
// in or out. Nothing when the file system cannot tell (too long a name, say) or a few dozen tries
// are all taken.
std::optional<std::string> unusedPathBeside(const std::string& path, const std::string& purpose);
bool removeFile(const std::string& path);
// Removes a file or a link at `path`, or when nothing is there creates its parent folder with all
// folders above it. A folder, or a file of another kind, stays. Errors are left to the write that
// follows.
void prepareOutputPath(const std::string& path);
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
// `relative` appended to `folder` as a path component (leading separators add nothing), then
// read as `resolvedInside` reads it.
std::optional<std::string> pathBelow(const std::string& folder, const std::string& relative);

}  // namespace webshell::platform
