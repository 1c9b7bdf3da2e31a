// Reading and writing one field under the mutex that guards it, for the stand-ins whose state the
// main queue, the kit thread and the tests share.
#pragma once

#include <mutex>
#include <utility>

namespace webshell::standin {

// A copy of the field, taken under the lock.
template <typename Field>
Field lockedRead(std::mutex& mutex, const Field& field) {
  std::lock_guard lock(mutex);
  return field;
}

template <typename Field, typename Value = Field>
void lockedWrite(std::mutex& mutex, Field& field, Value&& value) {
  std::lock_guard lock(mutex);
  field = std::forward<Value>(value);
}

}  // namespace webshell::standin
