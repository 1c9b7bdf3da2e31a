// Whole-file reads and writes, and the folder steps that the plugin takes before writing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace webshell::platform {

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path);
// Writes through a temporary file beside `path`, so that a failed write leaves no torn file.
bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);
bool fileExists(const std::string& path);
// A path beside `path` that names nothing yet, for a file on its way in or out.
std::string unusedPathBeside(const std::string& path, const std::string& purpose);
bool removeFile(const std::string& path);
// Removes a file at `path`, or else creates its parent folder with all folders above it. Errors
// are left to the write that follows.
void prepareOutputPath(const std::string& path);

}  // namespace webshell::platform
