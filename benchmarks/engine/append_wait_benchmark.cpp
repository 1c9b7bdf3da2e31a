// How long a TIFF append waits for its file under contention from other processes, side by side
// with a plain waiter in the kernel's queue (fcntl F_OFD_SETLKW) under the same contention, and
// what an append's wait costs the processor beside many descriptors on the file. The files go in
// the folder that FILE_WRITE_FOLDER names (the working folder without it). Times are in
// milliseconds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/eqpx.h"
#include "scratch_folder.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The benchmark's files.
class Folder : public ScratchFolder {
 public:
  Folder() : ScratchFolder("appends") {}
};

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct flock on_whole_file(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

const Image& page() {
  static const Image page = test_support::random_image({200, 150, 8, 1, 300, 300});
  return page;
}

// Milliseconds from the call until the page is in the file.
double time_an_append(const std::string& path) {
  const Clock::time_point start = Clock::now();
  if (EQPX_AppendImageToFile(path.c_str(), EQPX_FILE_TIFF, 80, nullptr, page().record()) != 0) {
    std::abort();
  }
  return milliseconds_since(start);
}

// Milliseconds until a waiter in the kernel's queue holds the file, which it lets go after
// `while_held`.
template <typename WhileHeld>
double time_a_queued_waiter(const std::string& path, const WhileHeld& while_held) {
  const int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock = on_whole_file(F_WRLCK);
  const Clock::time_point start = Clock::now();
  while (fcntl(file, F_OFD_SETLKW, &lock) != 0) {
    if (errno != EINTR) std::abort();
  }
  const double waited = milliseconds_since(start);
  while_held();
  close(file);
  return waited;
}

double time_a_queued_waiter(const std::string& path) {
  return time_a_queued_waiter(path, [] {});
}

void report(benchmark::State& state, const char* kind, std::vector<double> waits) {
  std::sort(waits.begin(), waits.end());
  state.counters[std::string(kind) + "_median"] = waits[waits.size() / 2];
  state.counters[std::string(kind) + "_longest"] = waits.back();
}

// A process of its own that takes the file's lock back to back, a process's lock (F_SETLKW) as most
// programs take one, holding it `hold` each time, until it is ended.
class BackToBackHolder {
 public:
  BackToBackHolder(const std::string& path, std::chrono::milliseconds hold) : child_(fork()) {
    if (child_ != 0) return;
    const int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock = on_whole_file(F_WRLCK);
    struct flock unlock = on_whole_file(F_UNLCK);
    const timespec held = {0, static_cast<long>(hold.count()) * 1'000'000};
    for (;;) {
      if (fcntl(file, F_SETLKW, &lock) != 0 && errno != EINTR) _exit(2);
      nanosleep(&held, nullptr);
      fcntl(file, F_SETLK, &unlock);
    }
  }
  ~BackToBackHolder() {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  BackToBackHolder(const BackToBackHolder&) = delete;
  BackToBackHolder& operator=(const BackToBackHolder&) = delete;

 private:
  pid_t child_;
};

// Beside one process that takes the lock back to back with 20 ms holds: appends and plain waiters
// take turns, each after a pause of up to one hold, so that both meet the holder at every phase.
// The kernel hands a lock that is let go to no waiter in particular: the holder, which asks again
// at once, mostly takes it back before a woken waiter runs, so that both wait for seconds now and
// then on a machine with other work, and the run takes minutes.
void BM_WaitBesideABackToBackHolder(benchmark::State& state) {
  constexpr int kRounds = 10;
  constexpr auto kHold = std::chrono::milliseconds(20);
  const Folder folder;
  const std::string path = folder.file("pages.tif");
  time_an_append(path);
  std::mt19937 chance(1);
  std::uniform_int_distribution<int> pause(0, static_cast<int>(kHold.count()) * 1000);
  for (auto _ : state) {
    const BackToBackHolder holder(path, kHold);
    std::vector<double> appends;
    std::vector<double> waiters;
    for (int round = 0; round < kRounds; ++round) {
      std::this_thread::sleep_for(std::chrono::microseconds(pause(chance)));
      appends.push_back(time_an_append(path));
      std::this_thread::sleep_for(std::chrono::microseconds(pause(chance)));
      waiters.push_back(time_a_queued_waiter(path));
    }
    report(state, "append", appends);
    report(state, "queued", waiters);
  }
}
BENCHMARK(BM_WaitBesideABackToBackHolder)->Unit(benchmark::kMillisecond)->Iterations(1);

// Runs `each` `count` times in each of `processes` processes of their own at once, and answers
// what every call answered.
template <typename Each>
std::vector<double> in_processes(int processes, int count, const Each& each) {
  std::vector<pid_t> children;
  std::vector<int> results;
  for (int i = 0; i < processes; ++i) {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) std::abort();
    const pid_t child = fork();
    if (child == 0) {
      close(channel[0]);
      std::vector<double> times;
      for (int call = 0; call < count; ++call) times.push_back(each());
      const auto bytes = static_cast<ssize_t>(times.size() * sizeof(double));
      _exit(write(channel[1], times.data(), bytes) == bytes ? 0 : 2);
    }
    close(channel[1]);
    children.push_back(child);
    results.push_back(channel[0]);
  }
  std::vector<double> times;
  for (size_t i = 0; i < children.size(); ++i) {
    std::vector<double> told(count);
    const auto bytes = static_cast<ssize_t>(told.size() * sizeof(double));
    ssize_t read_so_far = 0;
    while (read_so_far < bytes) {
      const ssize_t got =
          read(results[i], reinterpret_cast<char*>(told.data()) + read_so_far, bytes - read_so_far);
      if (got <= 0) std::abort();
      read_so_far += got;
    }
    close(results[i]);
    int status = -1;
    waitpid(children[i], &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    times.insert(times.end(), told.begin(), told.end());
  }
  return times;
}

// Four processes alone on the file, 500 appends each, beside four that wait in the kernel's queue
// 500 times each: the time of each call, from its start until it let the file go. While it holds
// the file, a waiter appends the page to a second file, which grows as the appends' file did, so
// that it holds the file for as long as an append to a file of that length does.
void BM_FourAppendersAlone(benchmark::State& state) {
  constexpr int kProcesses = 4;
  constexpr int kCalls = 500;
  const Folder folder;
  const std::string path = folder.file("pages.tif");
  const std::string twin = folder.file("twin.tif");
  for (auto _ : state) {
    fs::remove(path);
    fs::remove(twin);
    time_an_append(path);
    time_an_append(twin);
    report(state, "append", in_processes(kProcesses, kCalls, [&] { return time_an_append(path); }));
    // As an append's, from the call until it let go.
    report(state, "queued", in_processes(kProcesses, kCalls, [&] {
             const Clock::time_point start = Clock::now();
             time_a_queued_waiter(path, [&] { time_an_append(twin); });
             return milliseconds_since(start);
           }));
  }
}
BENCHMARK(BM_FourAppendersAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

double processor_seconds() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return used.tv_sec + used.tv_nsec * 1e-9;
}

// `count` descriptors open on the file for reading, the process's limit raised to hold them.
std::vector<int> open_many(const std::string& path, int count) {
  rlimit limit = {static_cast<rlim_t>(count) + 256, static_cast<rlim_t>(count) + 256};
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) std::abort();
  std::vector<int> descriptors;
  for (int i = 0; i < count; ++i) descriptors.push_back(open(path.c_str(), O_RDONLY));
  return descriptors;
}

// The share of a core that an append keeps busy in a wait of 5 s for another process's lock,
// beside 10,000 descriptors open on the file, and that a plain waiter in the kernel's queue does.
void BM_WaitBesideManyDescriptors(benchmark::State& state) {
  constexpr int kDescriptors = 10'000;
  constexpr auto kWait = std::chrono::seconds(5);
  const Folder folder;
  const std::string path = folder.file("pages.tif");
  time_an_append(path);
  const std::vector<int> descriptors = open_many(path, kDescriptors);
  const auto share_of_a_core = [&](const auto& wait) {
    int held[2];
    if (pipe2(held, O_CLOEXEC) != 0) std::abort();
    const pid_t holder = fork();
    if (holder == 0) {
      const int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
      struct flock lock = on_whole_file(F_WRLCK);
      if (fcntl(file, F_OFD_SETLK, &lock) != 0 || write(held[1], "!", 1) != 1) _exit(2);
      std::this_thread::sleep_for(kWait);
      _exit(0);
    }
    char byte = 0;
    if (read(held[0], &byte, 1) != 1) std::abort();
    close(held[0]);
    close(held[1]);
    const double used = processor_seconds();
    const Clock::time_point start = Clock::now();
    wait();
    const double share = (processor_seconds() - used) / (milliseconds_since(start) / 1000);
    waitpid(holder, nullptr, 0);
    return share;
  };
  for (auto _ : state) {
    state.counters["append_core_share"] = share_of_a_core([&] { time_an_append(path); });
    state.counters["queued_core_share"] = share_of_a_core([&] { time_a_queued_waiter(path); });
  }
  for (const int file : descriptors) close(file);
}
BENCHMARK(BM_WaitBesideManyDescriptors)->Unit(benchmark::kMillisecond)->Iterations(1);

// How long after the other process lets go an append sees that a lock of this process stands in
// its way, beside 10,000 descriptors open on the file: both hold a lock to read, which the append's
// lock to write waits for, and the kernel names the other's first until it goes.
void BM_FindALockOfOursBesideManyDescriptors(benchmark::State& state) {
  constexpr int kDescriptors = 10'000;
  const Folder folder;
  const std::string path = folder.file("pages.tif");
  time_an_append(path);
  const std::vector<int> descriptors = open_many(path, kDescriptors);
  for (auto _ : state) {
    int held[2];
    int go[2];
    if (pipe2(held, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) std::abort();
    const pid_t holder = fork();
    if (holder == 0) {
      const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      struct flock lock = on_whole_file(F_RDLCK);
      char byte = 0;
      if (fcntl(file, F_OFD_SETLK, &lock) != 0 || write(held[1], "!", 1) != 1 ||
          read(go[0], &byte, 1) != 1) {
        _exit(2);
      }
      _exit(0);
    }
    char byte = 0;
    if (read(held[0], &byte, 1) != 1) std::abort();
    const int ours = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock lock = on_whole_file(F_RDLCK);
    if (fcntl(ours, F_OFD_SETLK, &lock) != 0) std::abort();
    Clock::time_point let_go;
    std::thread appending([&] {
      if (EQPX_AppendImageToFile(path.c_str(), EQPX_FILE_TIFF, 80, nullptr, page().record()) !=
              -11 ||
          errno != EDEADLK) {
        std::abort();
      }
      state.counters["found_after"] = milliseconds_since(let_go);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    let_go = Clock::now();
    if (write(go[1], "!", 1) != 1) std::abort();
    appending.join();
    waitpid(holder, nullptr, 0);
    close(ours);
    for (const int end : {held[0], held[1], go[0], go[1]}) close(end);
  }
  for (const int file : descriptors) close(file);
}
BENCHMARK(BM_FindALockOfOursBesideManyDescriptors)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace eqpx
