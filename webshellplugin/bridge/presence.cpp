#include "webshellplugin/bridge/presence.h"

#include <algorithm>
#include <vector>

namespace webshell::bridge {

namespace {

// The presences that this thread's visits under way are in, one entry a visit.
thread_local std::vector<const Presence*> visitedHere;

}  // namespace

bool Presence::Visit::enter() {
  // Listed first, so that a failure to list leaves the visit ungranted.
  visitedHere.push_back(presence_.get());
  {
    std::lock_guard lock(presence_->mutex_);
    inside_ = !presence_->ended();
    if (inside_) ++presence_->visits_;
  }
  if (!inside_) visitedHere.pop_back();
  return inside_;
}

void Presence::Visit::leave() {
  if (!inside_) return;
  inside_ = false;
  visitedHere.erase(
      std::ranges::find(visitedHere.rbegin(), visitedHere.rend(), presence_.get()).base() - 1);
  {
    std::lock_guard lock(presence_->mutex_);
    --presence_->visits_;
  }
  presence_->left_.notify_all();
}

void Presence::end() {
  const auto own = static_cast<std::size_t>(std::ranges::count(visitedHere, this));
  std::unique_lock lock(mutex_);
  ended_.store(true, std::memory_order_release);
  left_.wait(lock, [&] { return visits_ == own; });
}

}  // namespace webshell::bridge
