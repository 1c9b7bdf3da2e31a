#include "webshellplugin/standin/queues.h"

namespace webshell::standin {

void MainQueue::async(platform::Block block) {
  std::lock_guard lock(mutex_);
  blocks_.push_back(std::move(block));
}

int MainQueue::pump() {
  ThreadRoleScope scope(ThreadRole::MainQueue);
  int ran = 0;
  for (;;) {
    platform::Block block;
    {
      std::lock_guard lock(mutex_);
      if (blocks_.empty()) return ran;
      block = std::move(blocks_.front());
      blocks_.pop_front();
    }
    block();
    ++ran;
  }
}

bool MainQueue::empty() const {
  std::lock_guard lock(mutex_);
  return blocks_.empty();
}

}  // namespace webshell::standin
