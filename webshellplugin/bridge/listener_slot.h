// A listener registration: the callback id or the whole command that a later event answers.
// Actions write it on the main thread while kit threads read it, so every access is locked and
// a reader gets a copy that stays valid after a remove.
#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace webshell::bridge {

template <typename T>
class ListenerSlot {
 public:
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  void clear() {
    std::lock_guard lock(mutex_);
    value_.reset();
  }
  std::optional<T> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  bool isSet() const {
    std::lock_guard lock(mutex_);
    return value_.has_value();
  }

 private:
  mutable std::mutex mutex_;
  std::optional<T> value_;
};

}  // namespace webshell::bridge
