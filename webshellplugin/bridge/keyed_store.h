// A map from IDs to shared objects that any thread may use. The lock is held for the map access
// alone, never while an object is called.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace webshell::bridge {

struct IdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};

template <typename T>
class KeyedStore {
 public:
  // Replaces an entry of the same ID.
  void put(const std::string& id, std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    entries_[id] = std::move(object);
  }
  std::shared_ptr<T> get(std::string_view id) const {
    std::lock_guard lock(mutex_);
    const auto entry = entries_.find(id);
    return entry == entries_.end() ? nullptr : entry->second;
  }
  // The removed object, or nothing when none was stored.
  std::shared_ptr<T> remove(std::string_view id) {
    std::lock_guard lock(mutex_);
    const auto entry = entries_.find(id);
    if (entry == entries_.end()) return nullptr;
    std::shared_ptr<T> object = std::move(entry->second);
    entries_.erase(entry);
    return object;
  }
  std::vector<std::string> ids() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    ids.reserve(entries_.size());
    for (const auto& entry : entries_) ids.push_back(entry.first);
    return ids;
  }
  std::vector<std::pair<std::string, std::shared_ptr<T>>> snapshot() const {
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<T>, IdHash, std::equal_to<>> entries_;
};

}  // namespace webshell::bridge
