/*
 * Walks a ZIP archive through minizip and copies entries to a stream. Each move passes through
 * arrive, which notes whether minizip stands at an entry and keeps that entry's record; the name,
 * size and read calls depend on that note. The position belongs to the shared implementation, so
 * moving one copy of a reader moves the others too.
 */
#include "jnx/compression/zlib_uncompressor.h"

#include <minizip/unzip.h>

#include <ostream>
#include <vector>

namespace tavex::jnx::compression::native {

struct detail::ZLibUncompressorImpl {
  struct Close {
    void operator()(unzFile archive) const { unzClose(archive); }
  };

  unzFile archive() const { return m_archive.get(); }

  // Reads the record of the entry at which minizip stands, and its name if there is room for one.
  bool describeEntry(char* name = nullptr, uLong room = 0) {
    m_hasCurrentFile = unzGetCurrentFileInfo64(archive(), &m_fileInfo, name, room, nullptr, 0,
                                               nullptr, 0) == UNZ_OK;
    return m_hasCurrentFile;
  }

  // The move has already run when its result arrives here. Clearing the flag first means that a
  // failed move cannot leave the previous entry looking current.
  bool arrive(int moveResult) {
    m_hasCurrentFile = false;
    return moveResult == UNZ_OK && describeEntry();
  }

  std::unique_ptr<void, Close> m_archive;
  unz_file_info64 m_fileInfo{};
  bool m_hasCurrentFile = false;
};

bool ZLibUncompressor::isOpen() const { return m_impl && m_impl->m_archive; }

bool ZLibUncompressor::hasCurrentFile() const { return isOpen() && m_impl->m_hasCurrentFile; }

bool ZLibUncompressor::open(const std::string& path) {
  // A fresh implementation detaches this reader from its copies, which keep the old archive. No
  // entry is current until a move succeeds.
  m_impl = std::make_shared<detail::ZLibUncompressorImpl>();
  m_impl->m_archive.reset(unzOpen64(path.c_str()));
  return isOpen();
}

bool ZLibUncompressor::close() {
  // The handle is released before it is closed, or the destructor would close it a second time.
  // Copies see the archive as closed too.
  return isOpen() && unzClose(m_impl->m_archive.release()) == UNZ_OK;
}

bool ZLibUncompressor::moveToFirstFile() {
  return isOpen() && m_impl->arrive(unzGoToFirstFile(m_impl->archive()));
}

bool ZLibUncompressor::moveToNextFile() {
  return isOpen() && m_impl->arrive(unzGoToNextFile(m_impl->archive()));
}

bool ZLibUncompressor::moveToFile(const std::string& name) {
  constexpr int kCaseSensitive = 1;
  if (!isOpen()) return false;
  // minizip searches only from a valid position, which a walk past the end has lost.
  unzGoToFirstFile(m_impl->archive());
  return m_impl->arrive(unzLocateFile(m_impl->archive(), name.c_str(), kCaseSensitive));
}

std::string ZLibUncompressor::getCurrentFileName() {
  if (!hasCurrentFile()) return {};
  // The kept record supplies the name's length, and a second read fills exactly that many bytes;
  // std::string adds the terminator itself.
  std::string name(m_impl->m_fileInfo.size_filename, '\0');
  return m_impl->describeEntry(name.data(), name.size()) ? name : "";
}

uint64_t ZLibUncompressor::getCurrentUncompressedSize() const {
  return hasCurrentFile() ? m_impl->m_fileInfo.uncompressed_size : 0;
}

bool ZLibUncompressor::openCurrentFile() {
  return hasCurrentFile() && unzOpenCurrentFile(m_impl->archive()) == UNZ_OK;
}

bool ZLibUncompressor::readCurrentFileTo(std::ostream& out) {
  if (!hasCurrentFile()) return false;
  constexpr unsigned kBlockBytes = 65536;
  std::vector<char> block(kBlockBytes);
  while (true) {
    const int count = unzReadCurrentFile(m_impl->archive(), block.data(), kBlockBytes);
    // Zero marks the end of the entry and a negative count an error. Flushing here brings out
    // write failures that the stream's buffer had held back; after a failure, blocks already
    // written stay in the stream.
    if (count == 0) return static_cast<bool>(out.flush());
    if (count < 0 || !out.write(block.data(), count)) return false;
  }
}

bool ZLibUncompressor::closeCurrentFile() {
  return hasCurrentFile() && unzCloseCurrentFile(m_impl->archive()) == UNZ_OK;
}

}  // namespace tavex::jnx::compression::native
