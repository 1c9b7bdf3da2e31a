#include "engine/core/memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

namespace eqpx {
namespace {

constexpr size_t kAlignment = alignof(std::max_align_t);

struct AddressRange {
  uintptr_t begin = 0;
  uintptr_t end = 0;

  bool holds(const void* block) const {
    const auto address = reinterpret_cast<uintptr_t>(block);
    return begin <= address && address < end;
  }
};

// First fit over one list of all blocks in address order; neighbours merge when freed.
class Pool {
 public:
  Pool(void* address, size_t size) {
    if (!std::align(kAlignment, sizeof(Block) + kAlignment, address, size)) return;
    const auto begin = reinterpret_cast<uintptr_t>(address);
    range_ = {begin, begin + size};
    search_start_ = new (address) Block{.size = size / kAlignment * kAlignment - sizeof(Block)};
  }

  AddressRange range() const { return range_; }

  void* allocate(size_t size) {
    if (size > range_.end - range_.begin) return nullptr;
    size = (std::max<size_t>(size, 1) + kAlignment - 1) / kAlignment * kAlignment;
    while (search_start_ && search_start_->used) search_start_ = search_start_->next;
    for (Block* block = search_start_; block; block = block->next) {
      if (block->used || (block->size != size && block->size <= size + sizeof(Block))) continue;
      if (block->size != size) split(*block, size);
      block->used = true;
      return block + 1;
    }
    return nullptr;
  }

  void free(void* memory) {
    Block* block = static_cast<Block*>(memory) - 1;
    block->used = false;
    if (block->next && !block->next->used) absorb_next(*block);
    if (block->previous && !block->previous->used) absorb_next(*(block = block->previous));
    if (!search_start_ || block < search_start_) search_start_ = block;
  }

 private:
  struct alignas(kAlignment) Block {
    Block* previous = nullptr;
    Block* next = nullptr;
    size_t size = 0;  // Bytes after this header.
    bool used = false;
  };

  static void split(Block& block, size_t size) {
    void* address = reinterpret_cast<std::byte*>(&block + 1) + size;
    Block* rest = new (address) Block{&block, block.next, block.size - size - sizeof(Block)};
    if (rest->next) rest->next->previous = rest;
    block.next = rest;
    block.size = size;
  }

  static void absorb_next(Block& block) {
    block.size += sizeof(Block) + block.next->size;
    block.next = block.next->next;
    if (block.next) block.next->previous = &block;
  }

  AddressRange range_;
  Block* search_start_ = nullptr;  // No block before it is free.
};

// A processing call and a file call may allocate at the same time.
std::mutex pool_mutex;
std::atomic<bool> pool_in_use = false;
std::optional<Pool> pool;
std::vector<AddressRange> forgotten_pools;

// False for a block that came from the heap before the pool was installed.
bool pool_free(void* block) {
  const std::scoped_lock lock(pool_mutex);
  if (!pool->range().holds(block)) {
    return std::ranges::any_of(forgotten_pools, [=](AddressRange r) { return r.holds(block); });
  }
  pool->free(block);
  return true;
}

// Faulting in a photograph's pixels page by page costs more than processing them. This is only a
// hint, which a system without huge pages refuses.
void* prefer_huge_pages(void* block, [[maybe_unused]] size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr size_t kHugePage = 2 << 20;
  void* start = block;
  if (block && size >= 2 * kHugePage && std::align(kHugePage, kHugePage, start, size)) {
    madvise(start, size / kHugePage * kHugePage, MADV_HUGEPAGE);
  }
#endif
  return block;
}

}  // namespace

void pool_install(void* address, size_t size) {
  const std::scoped_lock lock(pool_mutex);
  if (pool) forgotten_pools.push_back(pool->range());
  pool.emplace(address, size);
  pool_in_use = true;
}

void pool_uninstall() {
  const std::scoped_lock lock(pool_mutex);
  pool_in_use = false;
  pool.reset();
  forgotten_pools.clear();
}

void* engine_malloc(size_t size) {
  if (!pool_in_use) return prefer_huge_pages(std::malloc(std::max<size_t>(size, 1)), size);
  const std::scoped_lock lock(pool_mutex);
  return pool->allocate(size);
}

void* engine_calloc(size_t count, size_t size) {
  count = std::max<size_t>(count, 1);
  if (size == 0 || count > SIZE_MAX / size) return nullptr;
  if (!pool_in_use) return prefer_huge_pages(std::calloc(count, size), count * size);
  void* block = engine_malloc(count * size);
  return block ? std::memset(block, 0, count * size) : nullptr;
}

void engine_free(void* block) {
  if (block && !(pool_in_use && pool_free(block))) std::free(block);
}

}  // namespace eqpx
