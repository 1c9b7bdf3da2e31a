// Writes ZIP archives, for tests that link minizip.
#pragma once

#include <minizip/zip.h>

#include <string>
#include <utility>
#include <vector>

namespace test_support {

// The name and the content of each entry.
using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// At compression level 0 the contents stand in the file as they are.
inline void write_zip(const std::string& path, const ZipEntries& entries, int level) {
  const zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  for (const auto& [name, bytes] : entries) {
    zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                        level);
    zipWriteInFileInZip(zip, bytes.data(), bytes.size());
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

}  // namespace test_support
