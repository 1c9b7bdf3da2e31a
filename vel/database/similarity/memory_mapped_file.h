// A read-only view of a whole file through the virtual memory, for reading index files at once.
#pragma once

#include <cstddef>
#include <string>

namespace tavex::vel::database::similarity {

// Owns its descriptor and its mapping; both go with the object.
class memory_mapped_file_posix {
 public:
  memory_mapped_file_posix() = default;
  memory_mapped_file_posix(const memory_mapped_file_posix&) = delete;
  memory_mapped_file_posix& operator=(const memory_mapped_file_posix&) = delete;
  virtual ~memory_mapped_file_posix();

  // Opens the file read-only. False, with nothing open, when it is missing or its status cannot
  // be read.
  bool open(const std::string& path);

  // The length of the open file, as its status gave it.
  size_t file_size() const { return file_size_; }

  // Maps the first `length` bytes of the open file; 0 removes the mapping. False when no file is
  // open or the mapping fails, and then nothing is mapped.
  bool resize(size_t length);

  const void* data() const { return data_; }
  size_t size() const { return size_; }

  // Removes the mapping and closes the file.
  void close();

 private:
  void unmap();

  int fd_ = -1;
  size_t file_size_ = 0;
  void* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace tavex::vel::database::similarity
