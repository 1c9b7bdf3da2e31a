#include "webshellplugin/platform/files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace webshell::platform {

namespace fs = std::filesystem;

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  const auto size = fs::file_size(path, error);
  if (error) return std::nullopt;
  std::vector<std::uint8_t> bytes(size);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return std::nullopt;
  return bytes;
}

std::string unusedPathBeside(const std::string& path, const std::string& purpose) {
  for (unsigned attempt = 0;; ++attempt) {
    std::string candidate = path + "." + purpose + "-" + std::to_string(attempt);
    std::error_code error;
    if (!fs::exists(candidate, error) && !error) return candidate;
  }
}

bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::string temporary = unusedPathBeside(path, "partial");
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
      file.close();
      removeFile(temporary);
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) removeFile(temporary);
  return !error;
}

bool fileExists(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error);
}

bool removeFile(const std::string& path) {
  std::error_code error;
  return fs::remove(path, error);
}

void prepareOutputPath(const std::string& path) {
  std::error_code error;
  if (fs::exists(path, error)) {
    fs::remove(path, error);
    return;
  }
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && !fs::exists(parent, error)) fs::create_directories(parent, error);
}

}  // namespace webshell::platform
