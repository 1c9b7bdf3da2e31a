// Reads the entries of a ZIP archive, in order or by name.
//
// Open the archive, move to an entry, then openCurrentFile, readCurrentFileTo and closeCurrentFile.
// Failures are reported as false; a failed move leaves no current entry. Copies of a reader share
// the archive, which is closed with the last of them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace tavex::jnx::compression::native {

namespace detail {
struct ZLibUncompressorImpl;
}

class ZLibUncompressor {
 public:
  bool open(const std::string& path);
  // False when no archive is open.
  bool close();

  bool moveToFirstFile();
  bool moveToNextFile();
  // Letter case matters.
  bool moveToFile(const std::string& name);

  // Empty, and 0, without a current entry.
  std::string getCurrentFileName();
  uint64_t getCurrentUncompressedSize() const;

  bool openCurrentFile();
  // False also when the stream refuses the bytes.
  bool readCurrentFileTo(std::ostream& out);
  // False also when a wholly read entry does not match its checksum.
  bool closeCurrentFile();

 private:
  bool isOpen() const;
  bool hasCurrentFile() const;

  std::shared_ptr<detail::ZLibUncompressorImpl> m_impl;
};

}  // namespace tavex::jnx::compression::native
