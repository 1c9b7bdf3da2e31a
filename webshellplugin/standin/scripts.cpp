#include "webshellplugin/standin/scripts.h"

#include "webshellplugin/standin/error_codes.h"

namespace webshell::standin {

void CallLog::record(std::string operation, host::Array values) {
  std::lock_guard lock(mutex_);
  calls_.push_back({std::move(operation), std::move(values)});
}

std::vector<Call> CallLog::calls(std::string_view operation) const {
  std::lock_guard lock(mutex_);
  std::vector<Call> found;
  for (const Call& call : calls_) {
    if (call.operation == operation) found.push_back(call);
  }
  return found;
}

Call CallLog::last(std::string_view operation) const {
  std::vector<Call> found = calls(operation);
  return found.empty() ? Call{std::string(operation), {}} : std::move(found.back());
}

void ScriptedThread::post(platform::Block block) {
  {
    std::lock_guard lock(mutex_);
    if (held_) {
      waiting_.push_back(std::move(block));
      return;
    }
  }
  thread_.post(std::move(block));
}

void ScriptedThread::hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void ScriptedThread::release() {
  std::deque<platform::Block> waiting;
  {
    std::lock_guard lock(mutex_);
    held_ = false;
    waiting.swap(waiting_);
  }
  for (platform::Block& block : waiting) thread_.post(std::move(block));
}

kit::ErrorObject notAvailable() {
  ErrorTable errors;
  return {kNotAvailable, errors.findErrDesc(kNotAvailable)};
}

}  // namespace webshell::standin
