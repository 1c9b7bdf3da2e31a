// The two dispatch queues that the plugin uses: the main queue, where views change and the
// framework delivers actions, and the global queue of default priority for long work.
#pragma once

#include <functional>

namespace webshell::platform {

using Block = std::function<void()>;

class DispatchQueue {
 public:
  virtual ~DispatchQueue() = default;
  // Queues the block and returns at once; the block never runs inside this call.
  virtual void async(Block block) = 0;
};

}  // namespace webshell::platform
