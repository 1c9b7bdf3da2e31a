// The store that carries settings, results and images through one processing call.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "engine/core/image.h"

namespace eqpx {

// A read that finds nothing falls back from a side's results to its settings, then to the defaults.
enum class Bag { kDefaults, kFrontSettings, kBackSettings, kFrontResults, kBackResults };
inline constexpr int kBagCount = 5;

// For bag numbers that come from outside.
constexpr std::optional<Bag> bag_from_number(int number) {
  if (number < 0 || number >= kBagCount) return std::nullopt;
  return static_cast<Bag>(number);
}

enum class PageSide { kFront, kBack };

constexpr PageSide other(PageSide side) {
  return side == PageSide::kFront ? PageSide::kBack : PageSide::kFront;
}
constexpr Bag settings_bag(PageSide side) {
  return side == PageSide::kFront ? Bag::kFrontSettings : Bag::kBackSettings;
}
constexpr Bag results_bag(PageSide side) {
  return side == PageSide::kFront ? Bag::kFrontResults : Bag::kBackResults;
}

// How a call reports progress to its host and learns that it should stop.
struct HostCallbacks {
  eqpx_progress_callback progress = nullptr;
  void* progress_data = nullptr;
  const int* abort_flag = nullptr;  // Another thread may set it.

  void report(int percent) const {
    if (progress) progress(percent, progress_data);
  }
  Status check_abort() const {
    const bool raised = abort_flag && __atomic_load_n(abort_flag, __ATOMIC_RELAXED) != 0;
    return raised ? Status::kUserAbort : Status::kOk;
  }
};

// Names are compared without regard to case. A setter keeps the name as given. A getter drops one
// type suffix from it (".Int", ".Double", ...) and tries the suffixes of its own type, then none;
// last it tries the name as given. Entries stay where they are until the store goes.
class SettingsStore {
 public:
  std::optional<int> get_int(Bag bag, std::string_view name) const;
  std::optional<double> get_double(Bag bag, std::string_view name) const;
  std::optional<std::string_view> get_string(Bag bag, std::string_view name) const;
  std::optional<std::span<const uint8_t>> get_buffer(Bag bag, std::string_view name) const;

  void set_int(Bag bag, std::string_view name, int value);
  void set_double(Bag bag, std::string_view name, double value);
  void set_string(Bag bag, std::string_view name, std::string_view text);
  void set_buffer(Bag bag, std::string_view name, std::span<const uint8_t> bytes);

  void clear_ints() { ints_ = {}; }

  // Null if there is none. An image that has been moved out counts as none.
  Image* find_image(Bag bag, std::string_view name);
  const Image* find_image(Bag bag, std::string_view name) const;
  Image* find_image_in_bag(Bag bag, std::string_view name);  // Without fallback.
  Image& set_image(Bag bag, std::string_view name, Image image);

  // Result records, kept as they are instead of as bytes. Null if there is none of that type.
  template <class T>
  T* find_record(Bag bag, std::string_view name) {
    return static_cast<T*>(find_typed(bag, name, &kTypeTag<T>));
  }
  template <class T>
  const T* find_record(Bag bag, std::string_view name) const {
    return static_cast<const T*>(find_typed(bag, name, &kTypeTag<T>));
  }
  template <class T>
  T& set_record(Bag bag, std::string_view name, T record) {
    const auto held = std::allocate_shared<T>(Allocator<T>(), std::move(record));
    set_typed(bag, name, {held, &kTypeTag<T>});
    return *held;
  }

  // The side that the pipeline is working on: "front_current_bag.Bool". The back until it is set.
  PageSide current_side() const;
  void set_current_side(PageSide side);
  Bag current_settings_bag() const { return settings_bag(current_side()); }
  Bag current_results_bag() const { return results_bag(current_side()); }

  HostCallbacks host;

 private:
  struct TypedRecord {
    std::shared_ptr<void> record;
    const void* type = nullptr;
  };
  template <class T>
  static inline char kTypeTag = 0;  // Only its address matters.

  template <class T>
  using Table = std::array<Map<String, T>, kBagCount>;  // By upper-case name.

  void* find_typed(Bag bag, std::string_view name, const void* type) const;
  void set_typed(Bag bag, std::string_view name, TypedRecord record);

  Table<int> ints_;
  Table<double> doubles_;
  Table<String> strings_;
  Table<Vector<uint8_t>> buffers_;
  Table<Image> images_;
  Table<TypedRecord> records_;
};

}  // namespace eqpx

// The store as the C API names it.
struct lmw_store_type : eqpx::SettingsStore {};
