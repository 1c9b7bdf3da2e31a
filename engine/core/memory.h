// The engine's allocator, which serves from the heap or from the host's pool, and containers on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace eqpx {

// From now on blocks come from this memory; those of an earlier pool are forgotten.
void pool_install(void* address, size_t size);

// Return to the heap. The API has no way back from a pool; this is for tests.
void pool_uninstall();

// Null when memory runs out. Blocks are aligned for any type. Safe on any thread.
void* engine_malloc(size_t size);
void* engine_calloc(size_t count, size_t size);
void engine_free(void* block);

// Throws std::bad_alloc, which unwinds to the exported call.
template <class T>
struct Allocator {
  using value_type = T;

  constexpr Allocator() = default;
  template <class U>
  constexpr Allocator(const Allocator<U>&) {}

  T* allocate(size_t count) {
    void* block = count <= PTRDIFF_MAX / sizeof(T) ? engine_malloc(count * sizeof(T)) : nullptr;
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t) { engine_free(block); }

  template <class U>
  constexpr bool operator==(const Allocator<U>&) const {
    return true;
  }
};

template <class T>
using Vector = std::vector<T, Allocator<T>>;

using String = std::basic_string<char, std::char_traits<char>, Allocator<char>>;

template <class Key, class Value>
using Map = std::map<Key, Value, std::less<>, Allocator<std::pair<const Key, Value>>>;

// The size of a container as an int, for index arithmetic that may go below zero.
template <class Container>
constexpr int count_of(const Container& container) {
  return static_cast<int>(std::size(container));
}

}  // namespace eqpx
