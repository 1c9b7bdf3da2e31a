#include "webshellplugin/platform/path_holds.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace webshell::platform {

namespace fs = std::filesystem;

namespace {

struct WaitingWriter {
  std::string path;
  PathWork work;
  PathDispatch dispatch;
  WriterOwner owner = nullptr;
};

// A path is held while its key is listed; its queue holds the writers that wait for it. An
// owner is listed while a writer of its own is being handed to its dispatch.
struct PathQueues {
  std::mutex mutex;
  std::condition_variable dispatched;
  std::map<std::string, std::deque<WaitingWriter>, std::less<>> held;
  std::map<WriterOwner, int> dispatching;
};

// Never destroyed: a hold or a writer that outlives every owner leaves the process's exit
// nothing to run.
PathQueues& pathQueues() {
  static PathQueues& queues = *new PathQueues;
  return queues;
}

// The next writer waiting for the path, or nothing when none waits and the path is let go. The
// writer's owner counts as dispatching until `dispatchEnded`.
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
  ++queues.dispatching[next.owner];
  return next;
}

void dispatchEnded(WriterOwner owner) {
  PathQueues& queues = pathQueues();
  {
    std::lock_guard lock(queues.mutex);
    const auto entry = queues.dispatching.find(owner);
    if (entry != queues.dispatching.end() && --entry->second == 0) queues.dispatching.erase(entry);
  }
  queues.dispatched.notify_all();
}

// The paths let go on this thread while it serves one, when it does: served in turn by the
// outermost release, so that a block dropped inside a dispatch, whose hold goes with it, serves no
// writer inside it. A plain pointer, which nothing destroys, so that a hold let go as its thread
// or the process ends still finds it.
thread_local std::deque<std::shared_ptr<const std::string>>* releasedHere = nullptr;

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
  }
  return *this;
}

void PathHold::release() {
  if (!key_) return;
  std::shared_ptr<const std::string> key = std::move(key_);
  if (releasedHere) return releasedHere->push_back(std::move(key));
  std::deque<std::shared_ptr<const std::string>> released{std::move(key)};
  releasedHere = &released;
  while (!released.empty()) {
    key = std::move(released.front());
    released.pop_front();
    serveNext(std::move(key));
  }
  releasedHere = nullptr;
}

void PathHold::serveNext(std::shared_ptr<const std::string> key) {
  std::optional<WaitingWriter> next = nextWriter(*key);
  if (!next) return;
  try {
    // Held by the block, so that a block dropped unrun lets the path go to the writer after it.
    auto hold = std::make_shared<PathHold>(PathHold(std::move(key), std::move(next->path)));
    next->dispatch(
        [hold = std::move(hold), work = std::move(next->work)] { work(std::move(*hold)); });
  } catch (...) {
    // The block went with the throw, and its hold with it: the path has gone on to the next.
  }
  dispatchEnded(next->owner);
}

void whenPathFree(const std::string& path, PathWork work, PathDispatch dispatch,
                  WriterOwner owner) {
  auto key = std::make_shared<const std::string>(canonicalPath(path));
  {
    PathQueues& queues = pathQueues();
    std::lock_guard lock(queues.mutex);
    const auto [entry, free] = queues.held.try_emplace(*key);
    if (!free) {
      entry->second.push_back({path, std::move(work), std::move(dispatch), owner});
      return;
    }
  }
  work(PathHold(std::move(key), path));
}

// A place's turn and what its writer asks to do in it, whichever comes first.
struct PathPlace::State {
  std::mutex mutex;
  std::optional<PathHold> hold;
  std::function<void(PathHold&)> inTurn;
  bool finished = false;
};

PathPlace::PathPlace(const std::string& path, PathDispatch dispatch, WriterOwner owner)
    : state_(std::make_shared<State>()), path_(path) {
  whenPathFree(
      path,
      [state = state_](PathHold hold) {
        std::unique_lock lock(state->mutex);
        if (!state->finished) {
          state->hold.emplace(std::move(hold));
          return;
        }
        std::function<void(PathHold&)> inTurn = std::move(state->inTurn);
        lock.unlock();
        if (inTurn) inTurn(hold);
      },
      std::move(dispatch), owner);
}

PathPlace::~PathPlace() {
  if (state_) finish(nullptr);
}

PathPlace& PathPlace::operator=(PathPlace&& other) noexcept {
  if (this != &other) {
    if (state_) finish(nullptr);
    state_ = std::move(other.state_);
    path_ = std::move(other.path_);
  }
  return *this;
}

void PathPlace::finish(std::function<void(PathHold&)> inTurn) {
  const std::shared_ptr<State> state = std::move(state_);
  if (!state) return;
  std::unique_lock lock(state->mutex);
  state->finished = true;
  if (!state->hold) {
    state->inTurn = std::move(inTurn);
    return;
  }
  PathHold hold = std::move(*state->hold);
  state->hold.reset();
  lock.unlock();
  if (inTurn) inTurn(hold);
}

void dropWritersOf(WriterOwner owner) {
  std::vector<WaitingWriter> dropped;
  {
    PathQueues& queues = pathQueues();
    std::unique_lock lock(queues.mutex);
    queues.dispatched.wait(lock, [&] { return !queues.dispatching.contains(owner); });
    for (auto& [key, writers] : queues.held) {
      for (auto writer = writers.begin(); writer != writers.end();) {
        if (writer->owner != owner) {
          ++writer;
          continue;
        }
        dropped.push_back(std::move(*writer));
        writer = writers.erase(writer);
      }
    }
  }
  // Dropped outside the lock: what a writer's work holds may let a path go as it goes.
}

std::size_t writersWaitingFor(const std::string& path) {
  const std::string key = canonicalPath(path);
  PathQueues& queues = pathQueues();
  std::lock_guard lock(queues.mutex);
  const auto entry = queues.held.find(key);
  return entry == queues.held.end() ? 0 : entry->second.size();
}

}  // namespace webshell::platform
