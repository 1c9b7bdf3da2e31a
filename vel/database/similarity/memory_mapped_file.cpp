/*
 * Opens a file and maps it in two steps: open notes the length, and resize maps as much as the
 * caller asks for. Both first drop the old mapping, so pointers from data() end with either call.
 */
#include "vel/database/similarity/memory_mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavex::vel::database::similarity {

memory_mapped_file_posix::~memory_mapped_file_posix() { close(); }

bool memory_mapped_file_posix::open(const std::string& path) {
  close();
  constexpr mode_t kCreationMode = 0644;  // Unused by a read-only open.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC, kCreationMode);
  if (fd_ < 0) {
    fd_ = -1;
    return false;
  }
  struct stat status {};
  if (::fstat(fd_, &status) != 0 || status.st_size < 0) {
    close();
    return false;
  }
  file_size_ = static_cast<size_t>(status.st_size);
  return true;
}

bool memory_mapped_file_posix::resize(size_t length) {
  unmap();
  // mmap rejects a length of 0, so this case succeeds without a mapping.
  if (length == 0) return true;
  if (fd_ < 0) return false;
  void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, 0);
  if (mapping == MAP_FAILED) return false;
  data_ = mapping;
  size_ = length;
  return true;
}

void memory_mapped_file_posix::close() {
  unmap();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  file_size_ = 0;
}

void memory_mapped_file_posix::unmap() {
  if (data_) ::munmap(data_, size_);
  // Resetting both fields lets unmap run again, as when the destructor follows close.
  data_ = nullptr;
  size_ = 0;
}

}  // namespace tavex::vel::database::similarity
