#include "engine/api/files/byte_io.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

namespace eqpx {

uint32_t load_uint(ByteSpan bytes, ByteOrder order) {
  uint32_t value = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    value = value << 8 | bytes[order == ByteOrder::kBig ? i : bytes.size() - 1 - i];
  }
  return value;
}

void append_uint(Bytes& bytes, uint32_t value, int size, ByteOrder order) {
  for (int i = 0; i < size; ++i) {
    const int place = order == ByteOrder::kBig ? size - 1 - i : i;
    bytes.push_back(static_cast<uint8_t>(value >> (8 * place)));
  }
}

std::optional<ByteSource> ByteSource::open(const char* path) {
  struct stat facts {};
  if (stat(path, &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  File file(std::fopen(path, "rb"));
  if (!file) return std::nullopt;
  return ByteSource(std::move(file), facts.st_size);
}

size_t ByteSource::read_some(uint64_t offset, std::span<uint8_t> out) {
  if (offset >= size_ || out.empty()) return 0;
  size_t count = std::min<uint64_t>(out.size(), size_ - offset);
  if (!file_) {
    std::copy_n(memory_.data() + offset, count, out.data());
    return count;
  }
  if (offset != file_position_ && fseeko(file_.get(), offset, SEEK_SET) != 0) return 0;
  count = std::fread(out.data(), 1, count, file_.get());
  file_position_ = offset + count;
  return count;
}

std::optional<uint32_t> ByteSource::read_uint(uint64_t offset, int size, ByteOrder order) {
  std::array<uint8_t, 4> storage{};
  const auto bytes = std::span(storage).first(size);
  if (!read(offset, bytes)) return std::nullopt;
  return load_uint(bytes, order);
}

ByteSpan ByteSource::contents() {
  if (file_) {
    loaded_.resize(size_);
    size_ = read_some(0, loaded_);
    memory_ = ByteSpan(loaded_).first(size_);
    file_.reset();
  }
  return memory_;
}

bool ByteSink::open() {
  if (path_) file_.reset(std::fopen(path_, "wb"));
  return !path_ || file_;
}

void ByteSink::write(ByteSpan bytes) noexcept {
  if (bytes.empty()) return;
  size_t taken = 0;
  if (file_) {
    taken = std::fwrite(bytes.data(), 1, bytes.size(), file_.get());
  } else if (size_ < buffer_.size()) {
    taken = std::min<uint64_t>(bytes.size(), buffer_.size() - size_);
    std::copy_n(bytes.data(), taken, buffer_.data() + size_);
  }
  lost_bytes_ |= taken < bytes.size();
  size_ += bytes.size();
}

Status ByteSink::close() {
  if (file_) lost_bytes_ |= std::fclose(file_.release()) != 0;
  return lost_bytes_ ? Status::kImageWrite : Status::kOk;
}

}  // namespace eqpx
