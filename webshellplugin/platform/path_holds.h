// The one rule for writers that meet on a path: they are served one at a time, in the order they
// ask, and each holds the path from its turn until it has been answered. A writer asks as its
// action arrives, on the action's thread, so that the order is the order the page sent.
//
// A writer asks for the path with its work. When no writer holds the path the work runs at once,
// on the asking thread; otherwise it waits as queued work, never as a sleeping thread, and is
// handed to the writer's dispatch when the path comes free. A path is known by one spelling
// (`canonicalPath`), so that "a//b", "a/./b" and "a/../a/b" are one path, and a link is known by
// its target. Writers into different paths never wait for one another.
//
// The writer after a hold is never run inside the release of the hold: it is always handed to its
// dispatch, and a hold let go while its thread is serving a path already (a dispatched block
// dropped unrun, say) leaves its path to the loop that serves there, so that the stack does not
// grow with a queue however long. The writers that an owner (a set of services) queued go unrun
// when it drops them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "webshellplugin/platform/files.h"
#include "webshellplugin/platform/queues.h"

namespace webshell::platform {

// The spelling by which a path is known to the writers: its folder resolved with links
// followed, "." and ".." and doubled separators taken, and its last part resolved when it is a
// link. A path that cannot be resolved so is known by its lexical normal form.
std::string canonicalPath(const std::string& path);

// Whether both paths are one place: one spelling, or one existing file however reached.
bool samePlace(const std::string& path, const std::string& other);

// A writer's hold on a path. When the hold goes the next writer queued for the path is
// dispatched.
class PathHold {
 public:
  PathHold() = default;
  ~PathHold();
  PathHold(PathHold&& other) noexcept = default;
  PathHold& operator=(PathHold&& other) noexcept;

  bool held() const { return static_cast<bool>(key_); }
  // The path as its writer spelled it.
  const std::string& path() const { return path_; }
  // Lets the path go.
  void release();

 private:
  friend void whenPathFree(const std::string&, std::function<void(PathHold)>,
                           std::function<void(Block)>, const void*);
  friend class PathPlace;
  PathHold(std::shared_ptr<const std::string> key, std::string path);
  // Hands the path to the writer that waits first for it, or lets it go when none waits.
  static void serveNext(std::shared_ptr<const std::string> key);

  std::shared_ptr<const std::string> key_;
  std::string path_;
};

using PathWork = std::function<void(PathHold)>;
// Queues a block to run on another thread: how a waiting writer is run once its path is free.
using PathDispatch = std::function<void(Block)>;

// Who queued a writer, so that the writers of one owner can be dropped together; nullptr for none.
using WriterOwner = const void*;

// Runs `work` with the path's hold at once when no writer holds it, else queues it behind the
// writers that asked before; it is then handed to `dispatch` when its turn comes. Should the
// dispatched block be dropped unrun, or `dispatch` throw, the hold goes with it and the next
// writer is served.
void whenPathFree(const std::string& path, PathWork work, PathDispatch dispatch,
                  WriterOwner owner = nullptr);

// Drops, unrun, every writer that `owner` has waiting, wherever it waits; once it returns, none
// of its writers is being handed to a dispatch, and none of those dropped ever will be. The holds
// already taken stay with their writers, whose paths then go on to other owners' writers, or come
// free.
void dropWritersOf(WriterOwner owner);

// A writer's place in a path's queue, taken on the action's thread as its action arrives, for a
// writer that does its work at once elsewhere (at a private name) and needs the path only to put
// that work in place. What the writer asks to be done in its turn (`finish`) runs once both the
// turn has come and it has asked, and the path then goes on to the next writer. A place is one
// writer of the path's queue, ordered by the queue alone: a place whose turn comes before its
// writer has finished holds the path until it does. One that goes unfinished leaves the queue, or
// lets the path go, with nothing done.
class PathPlace {
 public:
  PathPlace() = default;
  PathPlace(const std::string& path, PathDispatch dispatch, WriterOwner owner = nullptr);
  // Leaves the queue with nothing done, unless `finish` was called.
  ~PathPlace();
  PathPlace(PathPlace&& other) noexcept
      : key_(std::move(other.key_)), path_(std::move(other.path_)), number_(other.number_) {}
  PathPlace& operator=(PathPlace&& other) noexcept;

  bool taken() const { return static_cast<bool>(key_); }
  // The path as its writer spelled it.
  const std::string& path() const { return path_; }
  // Whether the place's turn has come: it then holds the path until `finish`.
  bool turnHasCome() const;
  // What to do in the turn: run at once, on this thread, when the turn has come, else in the
  // block dispatched as it comes. It goes unrun when the owner's writers are dropped first. The
  // place is used up.
  void finish(std::function<void(PathHold&)> inTurn);

 private:
  // The path as the queue knows it, until the place is used up, and the place's number in it.
  std::shared_ptr<const std::string> key_;
  std::string path_;
  std::uint64_t number_ = 0;
};

// How many writers wait behind the one that holds the path.
std::size_t writersWaitingFor(const std::string& path);

}  // namespace webshell::platform
