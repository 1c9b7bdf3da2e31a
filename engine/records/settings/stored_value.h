// Reading and writing what a table of settings cannot describe: a value whose default is worked out
// first, a small record with one key for each of its numbers, and keys that carry an index.

#pragma once

#include <array>
#include <type_traits>

#include "engine/core/settings_table.h"

namespace eqpx {

// False, with `value` left alone, when the key is absent.
template <class T>
bool read_stored(const SettingsStore& store, Bag bag, std::string_view key, T& value) {
  const auto stored = [&] {
    if constexpr (std::is_floating_point_v<T>) {
      return store.get_double(bag, key);
    } else if constexpr (std::is_same_v<T, String>) {
      return store.get_string(bag, key);
    } else {
      return store.get_int(bag, key);
    }
  }();
  if (stored) value = static_cast<T>(*stored);
  return stored.has_value();
}

template <class T>
void write_stored(SettingsStore& store, Bag bag, std::string_view key, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    store.set_double(bag, key, value);
  } else {
    store.set_int(bag, key, static_cast<int>(value));
  }
}

// One key for each number of a record, in the order of numbers_of.
template <size_t N>
using Keys = std::array<std::string_view, N>;

inline auto numbers_of(Rgb& c) { return std::array{&c.red, &c.green, &c.blue}; }
inline auto numbers_of(Rect& r) { return std::array{&r.left, &r.top, &r.right, &r.bottom}; }

template <class T>
auto numbers_of(PerSide<T>& s) {
  return std::array{&s.left, &s.right, &s.top, &s.bottom};
}

template <class T, size_t N>
auto numbers_of(std::array<T, N>& values) {
  std::array<T*, N> numbers;
  for (size_t i = 0; i < N; ++i) numbers[i] = &values[i];
  return numbers;
}

inline auto numbers_of(tetragon_type& t) {
  return std::array{&t.top_left.x,    &t.top_left.y,    &t.top_right.x,    &t.top_right.y,
                    &t.bottom_left.x, &t.bottom_left.y, &t.bottom_right.x, &t.bottom_right.y};
}

inline auto numbers_of(tetragon_sides_type& sides) {
  std::array<double*, 16> numbers;
  auto next = numbers.begin();
  for (Side side : kAllSides) {
    tetragon_side_type& curve = at(sides, side);
    for (double* number : {&curve.a, &curve.b, &curve.c, &curve.c_crop}) *next++ = number;
  }
  return numbers;
}

// `suffix` goes after each key.
template <size_t N, class Record>
void read_stored(const SettingsStore& store, Bag bag, const Keys<N>& keys, Record& record,
                 std::string_view suffix = {}) {
  const auto numbers = numbers_of(record);
  static_assert(numbers.size() == N);
  for (size_t i = 0; i < N; ++i) {
    read_stored(store, bag, String(keys[i]).append(suffix), *numbers[i]);
  }
}

template <size_t N, class Record>
void write_stored(SettingsStore& store, Bag bag, const Keys<N>& keys, Record record) {
  const auto numbers = numbers_of(record);
  static_assert(numbers.size() == N);
  for (size_t i = 0; i < N; ++i) write_stored(store, bag, keys[i], *numbers[i]);
}

// As load_settings, with `suffix` after each key and alias.
template <class Record>
Status load_indexed_settings(const SettingsStore* store, Bag bag, SettingTable<Record> table,
                             std::string_view suffix, Record& record) {
  for (Setting<Record> row : table) {
    const String key = String(row.key).append(suffix);
    const String alias = String(row.rules.alias).append(suffix);
    row.key = key;
    if (!row.rules.alias.empty()) row.rules.alias = alias;
    EQPX_TRY(load_settings(store, bag, {&row, 1}, record));
  }
  return Status::kOk;
}

// For a setting that something is divided by, or that a loop steps by.
inline constexpr SettingRules kPositive = {.min = 1};

}  // namespace eqpx
