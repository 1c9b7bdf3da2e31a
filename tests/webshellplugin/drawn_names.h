// Name sources of the tests' own for temporary and private files, so that the names which a
// test has taken beside its files are the ones that the writers draw.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "webshellplugin/platform/files.h"

namespace webshell::testing {

namespace drawn_names {

enum class Order {
  ListedOnce,  // the listed names once, then fresh ones
  Cycling,     // the listed names, a fresh one, and again: each naming meets them all first
  ListedOnly,  // the listed names over and over: no naming succeeds beside them
};

// Written before the source is put in place, read by the writers' threads only after.
inline std::vector<std::string> listed;
inline Order order = Order::ListedOnce;
inline std::atomic<std::size_t> drawn{0};

inline std::string fresh(std::size_t draw) { return ".fresh-" + std::to_string(draw); }

inline std::string next() {
  const std::size_t draw = drawn++;
  switch (order) {
    case Order::ListedOnce:
      return draw < listed.size() ? listed[draw] : fresh(draw);
    case Order::Cycling: {
      const std::size_t at = draw % (listed.size() + 1);
      return at < listed.size() ? listed[at] : fresh(draw);
    }
    case Order::ListedOnly:
      return listed[draw % listed.size()];
  }
  return fresh(draw);
}

// The first name drawn throws, as a failed allocation would; those after it are fresh.
inline std::atomic<bool> thrown{false};

inline std::string throwingOnce() {
  if (!thrown.exchange(true)) throw std::bad_alloc();
  return fresh(drawn++);
}

}  // namespace drawn_names

// While it lives, the names of temporary and private files come from `names` in `order`.
class OfferedNames {
 public:
  explicit OfferedNames(std::vector<std::string> names,
                        drawn_names::Order order = drawn_names::Order::ListedOnce) {
    drawn_names::listed = std::move(names);
    drawn_names::order = order;
    drawn_names::drawn = 0;
    previous_ = platform::replaceNameSource(&drawn_names::next);
  }
  ~OfferedNames() { platform::replaceNameSource(previous_); }
  OfferedNames(const OfferedNames&) = delete;
  OfferedNames& operator=(const OfferedNames&) = delete;

 private:
  platform::NameSource previous_;
};

// While it lives, the first name that a writer draws throws.
class NameThatThrowsOnce {
 public:
  NameThatThrowsOnce() {
    drawn_names::thrown = false;
    drawn_names::drawn = 0;
    previous_ = platform::replaceNameSource(&drawn_names::throwingOnce);
  }
  ~NameThatThrowsOnce() { platform::replaceNameSource(previous_); }
  NameThatThrowsOnce(const NameThatThrowsOnce&) = delete;
  NameThatThrowsOnce& operator=(const NameThatThrowsOnce&) = delete;
  bool thrown() const { return drawn_names::thrown; }

 private:
  platform::NameSource previous_;
};

}  // namespace webshell::testing
