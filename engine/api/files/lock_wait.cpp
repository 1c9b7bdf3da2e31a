#include "engine/api/files/lock_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/api/files/descriptor_tables.h"
#include "engine/core/memory.h"

namespace eqpx {
namespace {

// Between two looks for this process's locks; the pause doubles from the first to the longest, so
// that a short wait is looked at often and a long one costs little.
constexpr timespec kFirstPause = {0, 1'000'000};
constexpr long kLongestPauseNanoseconds = 50'000'000;

void lengthen(timespec& pause) {
  pause.tv_nsec = std::min(2 * pause.tv_nsec, kLongestPauseNanoseconds);
}

struct flock on_whole_file(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

bool try_lock(int file) {
  struct flock lock = on_whole_file(F_WRLCK);
  return fcntl(file, F_OFD_SETLK, &lock) == 0;
}

// What a try that another's lock stands in the way of answers.
bool in_the_way(int reason) { return reason == EAGAIN || reason == EACCES || reason == EINTR; }

// Holds back every signal on this thread while it lives, and so on each thread that it starts
// meanwhile: the host's signals go to its own threads, as they would without the wait.
class AllSignalsHeld {
 public:
  AllSignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before_);
  }
  ~AllSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  AllSignalsHeld(const AllSignalsHeld&) = delete;
  AllSignalsHeld& operator=(const AllSignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

// The wait in the kernel's queue, on a thread of its own. It asks through a descriptor of its own
// on the append's open file description, so that a wait given up can go on after the append has
// closed its descriptor, whose number the host may then reuse. Who settles the wait, the wait as
// it ends or the append as it gives up, is decided once, by the one state that both change; the
// eventfd only wakes the append.
class QueuedWait {
 public:
  // None where it cannot be started.
  static std::shared_ptr<QueuedWait> start(int file);

  QueuedWait() = default;
  ~QueuedWait();
  QueuedWait(const QueuedWait&) = delete;
  QueuedWait& operator=(const QueuedWait&) = delete;

  // Its number, while the wait goes on.
  int descriptor() const { return copy_; }
  // After the wait ended, or `pause` passed: 0 once the lock is held, the reason where the wait
  // failed, and none while it goes on.
  std::optional<int> outcome_after(const timespec& pause) const;
  // Unless the lock is held already, which it answers, the lock is let go as soon as it comes.
  bool give_up();

 private:
  // Besides an outcome (0, or the reason the wait failed), which the state takes only once the
  // copy is closed: a descriptor that outlived the append's would keep its open file description,
  // and so the lock, after the append let go.
  static constexpr int kWaiting = -1;
  static constexpr int kEnding = -2;   // the wait ended and will tell its outcome
  static constexpr int kGivenUp = -3;  // the append went; the wait lets go what it gets

  void wait();

  int copy_ = -1;   // Closed by the wait as it ends, or by `start` where no wait started.
  int ended_ = -1;  // An eventfd, readable once the wait has told its outcome.
  std::atomic<int> state_ = kWaiting;
};

std::shared_ptr<QueuedWait> QueuedWait::start(int file) {
  const auto queued = std::allocate_shared<QueuedWait>(Allocator<QueuedWait>());
  queued->copy_ = fcntl(file, F_DUPFD_CLOEXEC, 0);
  queued->ended_ = eventfd(0, EFD_CLOEXEC);
  bool started = false;
  if (queued->copy_ >= 0 && queued->ended_ >= 0) {
    const AllSignalsHeld held;
    try {
      std::thread([queued] { queued->wait(); }).detach();
      started = true;
    } catch (const std::system_error&) {
    }
  }
  if (started) return queued;
  if (queued->copy_ >= 0) ::close(queued->copy_);
  return nullptr;
}

// Leaves errno as it was, for the append to tell.
QueuedWait::~QueuedWait() {
  const int before = errno;
  if (ended_ >= 0) ::close(ended_);
  errno = before;
}

// Through any number of signals, though the thread holds them back.
void QueuedWait::wait() {
  struct flock lock = on_whole_file(F_WRLCK);
  int result = fcntl(copy_, F_OFD_SETLKW, &lock);
  while (result != 0 && errno == EINTR) result = fcntl(copy_, F_OFD_SETLKW, &lock);
  const int reason = result == 0 ? 0 : errno;
  int waiting = kWaiting;
  const bool tells = state_.compare_exchange_strong(waiting, kEnding);
  if (!tells && reason == 0) {
    struct flock unlock = on_whole_file(F_UNLCK);
    fcntl(copy_, F_OFD_SETLK, &unlock);
  }
  ::close(copy_);
  if (!tells) return;
  state_.store(reason);
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t told = ::write(ended_, &one, sizeof one);
}

std::optional<int> QueuedWait::outcome_after(const timespec& pause) const {
  pollfd ended = {ended_, POLLIN, 0};
  ppoll(&ended, 1, &pause, nullptr);
  const int state = state_.load();
  return state >= 0 ? std::optional(state) : std::nullopt;
}

bool QueuedWait::give_up() {
  int waiting = kWaiting;
  if (state_.compare_exchange_strong(waiting, kGivenUp)) return false;
  // The wait has ended and is closing its copy: its outcome comes within a call or two.
  pollfd ended = {ended_, POLLIN, 0};
  while (state_.load() < 0) poll(&ended, 1, -1);
  return state_.load() == 0;
}

bool refuse(int reason) {
  errno = reason;
  return false;
}

}  // namespace

bool lock_whole_file(int file) {
  if (try_lock(file)) return true;
  if (!in_the_way(errno)) return false;
  OwnLockSearch ours(file);
  if (ours.look()) return refuse(EDEADLK);
  const std::shared_ptr<QueuedWait> queued = QueuedWait::start(file);
  if (queued) ours.skip(queued->descriptor());
  for (timespec pause = kFirstPause;; lengthen(pause)) {
    if (queued) {
      if (const std::optional<int> outcome = queued->outcome_after(pause)) {
        return *outcome == 0 || refuse(*outcome);
      }
    } else {
      nanosleep(&pause, nullptr);  // A signal cuts it short, and the next try comes sooner.
      if (try_lock(file)) return true;
      if (!in_the_way(errno)) return false;
    }
    if (!ours.look()) continue;
    // The lock may have come to the wait meanwhile, in which case it is the append's.
    return (queued && queued->give_up()) || refuse(EDEADLK);
  }
}

}  // namespace eqpx
