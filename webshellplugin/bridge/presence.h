// Whether an object that work on other threads refers to is still there. While a visit lives the
// object stays: its going, `end`, grants no visit from then on and returns once the visits under
// way are only the calling thread's own. Those it does not wait for, since they could never end
// while it waits: the work that holds such a visit finds the object gone beneath it and must touch
// nothing of it after the going. Work that waits for something else leaves its visit for the
// wait, so that the object may go meanwhile, and touches nothing of it on its return unless it is
// granted the visit again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace webshell::bridge {

class Presence {
 public:
  // A visit begins and ends on one thread.
  class Visit {
   public:
    explicit Visit(std::shared_ptr<Presence> presence) : presence_(std::move(presence)) { enter(); }
    ~Visit() { leave(); }
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;

    explicit operator bool() const { return inside_; }
    // Runs `call` outside the visit; whether the visit is granted again as it returns or throws.
    template <typename Call>
    bool outside(Call&& call) {
      leave();
      try {
        std::forward<Call>(call)();
      } catch (...) {
        enter();
        throw;
      }
      return enter();
    }

   private:
    bool enter();
    void leave();

    std::shared_ptr<Presence> presence_;
    bool inside_ = false;
  };

  Presence() = default;
  Presence(const Presence&) = delete;
  Presence& operator=(const Presence&) = delete;

  bool ended() const { return ended_.load(std::memory_order_acquire); }
  // Grants no visit from now on, and returns once the visits under way are the calling thread's.
  void end();

 private:
  std::mutex mutex_;
  std::condition_variable left_;
  std::size_t visits_ = 0;
  std::atomic<bool> ended_ = false;
};

// `call` made to run in a visit of `presence`, and to do nothing once it has begun to go: for a
// handler that the kit may call after the object has gone.
template <typename Call>
auto visiting(std::shared_ptr<Presence> presence, Call call) {
  return [presence = std::move(presence), call = std::move(call)](auto&&... arguments) mutable {
    const Presence::Visit visit(presence);
    if (visit) call(std::forward<decltype(arguments)>(arguments)...);
  };
}

}  // namespace webshell::bridge
