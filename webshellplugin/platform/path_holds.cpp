#include "webshellplugin/platform/path_holds.h"

#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace webshell::platform {

namespace fs = std::filesystem;

namespace {

struct WaitingWriter {
  std::string path;
  PathWork work;
  PathDispatch dispatch;
};

// A path is held while its key is listed; its queue holds the writers that wait for it.
struct PathQueues {
  std::mutex mutex;
  std::map<std::string, std::deque<WaitingWriter>, std::less<>> held;
};

PathQueues& pathQueues() {
  static PathQueues queues;
  return queues;
}

// The next writer waiting for the path, or nothing when none waits and the path is let go.
std::optional<WaitingWriter> nextWriter(const std::string& key) {
  PathQueues& queues = pathQueues();
  std::lock_guard lock(queues.mutex);
  const auto entry = queues.held.find(key);
  if (entry == queues.held.end()) return std::nullopt;
  if (entry->second.empty()) {
    queues.held.erase(entry);
    return std::nullopt;
  }
  WaitingWriter next = std::move(entry->second.front());
  entry->second.pop_front();
  return next;
}

}  // namespace

std::string canonicalPath(const std::string& path) {
  if (const std::optional<std::string> resolved = resolvedPath(path)) return *resolved;
  return fs::path(path).lexically_normal().string();
}

bool samePlace(const std::string& path, const std::string& other) {
  return canonicalPath(path) == canonicalPath(other) || sameFile(path, other);
}

PathHold::PathHold(std::shared_ptr<const std::string> key, std::string path)
    : key_(std::move(key)), path_(std::move(path)) {}

PathHold::~PathHold() { release(); }

PathHold& PathHold::operator=(PathHold&& other) noexcept {
  if (this != &other) {
    release();
    key_ = std::move(other.key_);
    path_ = std::move(other.path_);
    previous_ = std::move(other.previous_);
  }
  return *this;
}

void PathHold::setAside() {
  previous_ = SetAsideFile(path_);
  createParentFolders(path_);
}

void PathHold::keepNewFile() { previous_.drop(); }

void PathHold::restoreOldFile() { previous_.restore(); }

void PathHold::release() {
  if (!key_) return;
  previous_.restore();
  const std::shared_ptr<const std::string> key = std::move(key_);
  std::optional<WaitingWriter> next = nextWriter(*key);
  if (!next) return;
  // Held by the block, so that a block dropped unrun lets the path go to the writer after it.
  std::shared_ptr<PathHold> hold(new PathHold(key, std::move(next->path)));
  try {
    next->dispatch(
        [hold = std::move(hold), work = std::move(next->work)] { work(std::move(*hold)); });
  } catch (...) {
    // The block went with the throw, and its hold with it: the path has gone on to the next.
  }
}

void whenPathFree(const std::string& path, PathWork work, PathDispatch dispatch) {
  auto key = std::make_shared<const std::string>(canonicalPath(path));
  {
    PathQueues& queues = pathQueues();
    std::lock_guard lock(queues.mutex);
    const auto [entry, free] = queues.held.try_emplace(*key);
    if (!free) {
      entry->second.push_back({path, std::move(work), std::move(dispatch)});
      return;
    }
  }
  work(PathHold(std::move(key), path));
}

std::size_t writersWaitingFor(const std::string& path) {
  const std::string key = canonicalPath(path);
  PathQueues& queues = pathQueues();
  std::lock_guard lock(queues.mutex);
  const auto entry = queues.held.find(key);
  return entry == queues.held.end() ? 0 : entry->second.size();
}

}  // namespace webshell::platform
