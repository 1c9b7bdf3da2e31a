// Writes a file whole, by the rule that the image engine's own writer follows: a reader never
// meets part of it, and a failure leaves the old file as it was.
#pragma once

#include <span>
#include <string>

namespace capture {

// Writes `bytes` as the file `path`, through any links to the file that they end at. A regular
// file of one name is replaced by a private file, given the old file's owner and mode and renamed
// over it once whole; a new file gets the mode of any new file. Anything else, a second hard link,
// a pipe or a device, or a file whose owner or folder does not allow a replacement, is written in
// place. Returns 0, or the system's reason for the failure.
int write_whole(const std::string& path, std::span<const unsigned char> bytes);

}  // namespace capture
