#include "webshellplugin/platform/path_holds.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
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
  // A place's number, and whether its writer has said what to do in its turn; 0 for a writer
  // that asked with its work.
  std::uint64_t place = 0;
  bool finished = true;
};

// A path is held while its key is listed; its queue holds the writers that wait for it. An
// owner is listed while a writer of its own is being handed to its dispatch.
struct PathQueues {
  std::mutex mutex;
  std::condition_variable dispatched;
  std::map<std::string, std::deque<WaitingWriter>, std::less<>> held;
  // The places whose turn has come before their writers finished: each holds its path.
  std::map<std::string, WaitingWriter, std::less<>> unfinished;
  std::uint64_t nextPlace = 1;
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
  if (!next.finished) {
    // The place holds the path until its writer finishes.
    queues.unfinished.insert_or_assign(key, std::move(next));
    return std::nullopt;
  }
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

PathPlace::PathPlace(const std::string& path, PathDispatch dispatch, WriterOwner owner)
    : key_(std::make_shared<const std::string>(canonicalPath(path))), path_(path) {
  PathQueues& queues = pathQueues();
  std::lock_guard lock(queues.mutex);
  number_ = queues.nextPlace++;
  WaitingWriter writer{path, {}, std::move(dispatch), owner, number_, false};
  const auto [entry, free] = queues.held.try_emplace(*key_);
  if (free) {
    queues.unfinished.insert_or_assign(*key_, std::move(writer));
  } else {
    entry->second.push_back(std::move(writer));
  }
}

PathPlace::~PathPlace() {
  if (key_) finish(nullptr);
}

PathPlace& PathPlace::operator=(PathPlace&& other) noexcept {
  if (this != &other) {
    if (key_) finish(nullptr);
    key_ = std::move(other.key_);
    path_ = std::move(other.path_);
    number_ = other.number_;
  }
  return *this;
}

bool PathPlace::turnHasCome() const {
  if (!key_) return false;
  PathQueues& queues = pathQueues();
  std::lock_guard lock(queues.mutex);
  const auto holder = queues.unfinished.find(*key_);
  return holder != queues.unfinished.end() && holder->second.place == number_;
}

// In the queue's one order: a place whose turn has come is served here and now; one that still
// waits is given its work, to be dispatched as its turn comes, or passes when there is none; one
// that its owner dropped is gone.
void PathPlace::finish(std::function<void(PathHold&)> inTurn) {
  const std::shared_ptr<const std::string> key = std::move(key_);
  if (!key) return;
  {
    PathQueues& queues = pathQueues();
    std::lock_guard lock(queues.mutex);
    const auto holder = queues.unfinished.find(*key);
    if (holder == queues.unfinished.end() || holder->second.place != number_) {
      const auto entry = queues.held.find(*key);
      if (entry == queues.held.end()) return;
      const auto waiting = std::ranges::find(entry->second, number_, &WaitingWriter::place);
      if (waiting == entry->second.end()) return;
      if (!inTurn) {
        entry->second.erase(waiting);
        return;
      }
      waiting->work = [inTurn = std::move(inTurn)](PathHold hold) { inTurn(hold); };
      waiting->finished = true;
      return;
    }
    queues.unfinished.erase(holder);
  }
  PathHold hold(key, path_);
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
