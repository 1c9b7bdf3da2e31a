#include "engine/api/files/descriptor_tables.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/kcmp.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/core/text.h"

namespace eqpx {
namespace {

// The calling thread's table, and the first thread's, which is the same one unless the thread
// unshared its own.
constexpr const char* kThreadsTable = "/proc/thread-self/";
constexpr const char* kProcesssTable = "/proc/self/";

// A link that names a descriptor of this process which the calling thread cannot write through
// is refused so, where opening its file anew could lose the host's bytes.
constexpr int kUntoldDescriptor = ENOTSUP;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The number that `text` spells in decimal digits; -1 if it spells none.
int number_of(std::string_view text) {
  if (text.empty() || text.size() > 9 ||
      !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  int number = -1;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

// A folder held open for as long as the object lives.
class OpenFolder {
 public:
  explicit OpenFolder(const String& path)
      : file_(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~OpenFolder() {
    if (file_ >= 0) ::close(file_);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  bool is_open() const { return file_ >= 0; }

 private:
  int file_ = -1;
};

pid_t this_thread() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Asks the kernel whether the first thread's resource `type` (its table, or its descriptor
// `number`) is the calling thread's own; none where it does not tell.
std::optional<bool> shared_with_first_thread(int type, int number = 0) {
  if (this_thread() == getpid()) return true;
  const long order = syscall(SYS_kcmp, getpid(), this_thread(), type, number, number);
  if (order < 0) return std::nullopt;
  return order == 0;
}

// The number of the descriptor that a link of a table names; -1 for a name that is no number.
int number_in_link(const String& path) {
  const size_t slash = path.rfind('/');
  return number_of(std::string_view(path).substr(slash == String::npos ? 0 : slash + 1));
}

// Up to and including the last slash.
String folder_of(const String& path) {
  const size_t slash = path.rfind('/');
  return slash == String::npos ? String() : path.substr(0, slash + 1);
}

// A folder of descriptors as the kernel resolves it, on whichever mount of the process file system
// it is: "<mount>/<process>/fd", the table of the process's first thread, or
// "<mount>/<process>/task/<thread>/fd", a thread's. The numbers are those of the mount's PID
// namespace.
struct TableFolder {
  String mount;  // Its root, with a slash at the end.
  String table;  // "<mount>/<process>/" or "<mount>/<process>/task/<thread>/", beside "fdinfo".
  int process = -1;
  int thread = -1;  // The first thread's, the process's own number, for the process's folder.
};

std::optional<TableFolder> table_folder(const String& folder) {
  struct statfs system {};
  std::array<char, PATH_MAX> real{};
  const char* const name = folder.empty() ? "." : folder.c_str();
  if (statfs(name, &system) != 0 || system.f_type != PROC_SUPER_MAGIC ||
      !realpath(name, real.data())) {
    return std::nullopt;
  }
  std::string_view rest = real.data();
  const auto take_last = [&rest] {
    const size_t slash = rest.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash);
    return last;
  };
  if (take_last() != "fd") return std::nullopt;
  TableFolder found;
  found.table = String(rest) + "/";
  found.thread = number_of(take_last());
  if (rest.ends_with("/task")) {
    rest.remove_suffix(std::string_view("/task").size());
    found.process = number_of(take_last());
  } else {
    found.process = found.thread;
  }
  if (found.process < 0 || found.thread < 0) return std::nullopt;
  found.mount = String(rest) + "/";
  return found;
}

// Whether `folder` shows the calling thread's own table, whatever mount of the process file system
// it is on, and whatever numbers that mount gives the process and the thread: a descriptor made
// for the purpose, the read end of a new pipe, shows there under its number while it is open, and
// no longer once it is closed (as it would in a process forked meanwhile, which holds a copy).
// Asks no kcmp, which the filters of container runtimes refuse.
bool shows_own_table(const String& folder) {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) return false;
  const String shown = format_text("%s%d", folder.c_str(), ends[0]);
  struct stat made {};
  struct stat there {};
  const bool open_there =
      fstat(ends[0], &made) == 0 && stat(shown.c_str(), &there) == 0 && same_file(made, there);
  ::close(ends[0]);
  ::close(ends[1]);
  return open_there && (stat(shown.c_str(), &there) != 0 || !same_file(made, there));
}

// What the mount's link `name` ("self", "thread-self") reads, the numbers of this process and the
// calling thread in the mount's PID namespace; none where it reads nothing.
std::optional<String> mount_link(const TableFolder& table, const char* name) {
  std::array<char, 64> text{};
  const ssize_t length = readlink((table.mount + name).c_str(), text.data(), text.size() - 1);
  if (length <= 0) return std::nullopt;
  return String(text.data(), length);
}

// Whether the folder's process is this one, as its mount numbers it; none where the mount cannot
// tell (no process file system's root). A mount of a PID namespace that does not hold this process
// has a "self" that leads nowhere.
std::optional<bool> of_this_process(const TableFolder& table) {
  const std::optional<String> self = mount_link(table, "self");
  if (self) return number_of(*self) == table.process;
  struct stat link {};
  const bool nowhere =
      errno == ENOENT && lstat((table.mount + "self").c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  return nowhere ? std::optional<bool>(false) : std::nullopt;
}

// The folder's thread, of this process, under the number that this process gives it; -1 where the
// mount numbers otherwise and the thread is not the first.
pid_t thread_numbered_here(const TableFolder& table) {
  if (table.thread == table.process) return getpid();
  const bool numbered_alike =
      mount_link(table, "thread-self") == format_text("%d/task/%d", getpid(), this_thread());
  return numbered_alike ? table.thread : -1;
}

// Asks the kernel whether descriptor `number` of `thread`, another of this process, is the calling
// thread's open file of that number (as a table unshared from the thread's holds it); none where it
// does not tell, as under a filter that refuses kcmp.
std::optional<bool> same_open_file(pid_t thread, int number) {
  if (thread == this_thread()) return true;
  const long order = syscall(SYS_kcmp, thread, this_thread(), KCMP_FILE, number, number);
  if (order < 0) return std::nullopt;
  return order == 0;
}

enum class Whose { kOurs, kAnothers, kUntold };

// Whose descriptor `number` of the folder is: the calling thread's own table is ours, and so is a
// descriptor of another thread's table that the kernel tells is our open file of that number;
// another process's is another's; a descriptor of another table of this process that the kernel
// does not tell for ours, and one of a folder whose process cannot be told, are untold.
Whose owner_of(const TableFolder& table, const String& folder, int number) {
  if (shows_own_table(folder)) return Whose::kOurs;
  const std::optional<bool> this_process = of_this_process(table);
  if (!this_process) return Whose::kUntold;
  if (!*this_process) return Whose::kAnothers;
  const pid_t thread = thread_numbered_here(table);
  return thread > 0 && same_open_file(thread, number).value_or(false) ? Whose::kOurs
                                                                      : Whose::kUntold;
}

struct DescriptorState {
  long long offset = 0;
  int flags = 0;
};

// As the kernel lists it beside the table: "<table>/fdinfo/N".
std::optional<DescriptorState> state_of(const String& table, int number) {
  std::FILE* const info =
      std::fopen(format_text("%sfdinfo/%d", table.c_str(), number).c_str(), "re");
  if (!info) return std::nullopt;
  std::optional<long long> offset;
  std::optional<int> flags;
  std::array<char, 256> line{};
  while (std::fgets(line.data(), line.size(), info)) {
    const std::string_view text = line.data();
    if (text.starts_with("pos:")) offset = std::strtoll(line.data() + 4, nullptr, 10);
    if (text.starts_with("flags:"))
      flags = static_cast<int>(std::strtol(line.data() + 6, nullptr, 8));
  }
  std::fclose(info);
  if (!offset || !flags) return std::nullopt;
  return DescriptorState{*offset, *flags};
}

// A descriptor that may be this process's but cannot be written through is opened anew only where
// that comes to what a write through it would: what is no regular file, or an empty file that the
// host opened as "> file" opens it, whose offset has not moved. Elsewhere a write through it would
// keep what the file held before its offset or past the new bytes, which a file opened anew and
// cut loses.
DescriptorLink untold(const String& path, const TableFolder& table, int number) {
  struct stat reached {};
  if (stat(path.c_str(), &reached) != 0 || !S_ISREG(reached.st_mode)) return {};
  const std::optional<DescriptorState> state = state_of(table.table, number);
  const bool replaced = state && state->offset == 0 && (state->flags & O_ACCMODE) == O_WRONLY &&
                        (state->flags & O_APPEND) == 0 && reached.st_size == 0;
  return replaced ? DescriptorLink{} : DescriptorLink{-1, kUntoldDescriptor};
}

// Whether our descriptor `number` is open on the file that `path` reaches.
bool reaches_own(const String& path, int number) {
  struct stat reached {};
  struct stat held {};
  return stat(path.c_str(), &reached) == 0 && fstat(number, &held) == 0 && same_file(reached, held);
}

// Whether the kernel lists a lock of a process (fcntl) or of an open file description beside
// descriptor `number` of `table`: one that the table's owner holds, or that the description holds.
bool lists_lock(const String& table, int number) {
  std::FILE* const info =
      std::fopen(format_text("%sfdinfo/%d", table.c_str(), number).c_str(), "re");
  if (!info) return false;
  bool listed = false;
  std::array<char, 256> line{};
  while (!listed && std::fgets(line.data(), line.size(), info)) {
    const std::string_view text = line.data();
    listed = text.starts_with("lock:") && (text.find(" POSIX ") != std::string_view::npos ||
                                           text.find(" OFDLCK ") != std::string_view::npos);
  }
  std::fclose(info);
  return listed;
}

// What a look may spend, in the cost of one call on a descriptor (fstat, fcntl): a few hundred
// descriptors, about half a millisecond, each time the wait wakes to look.
constexpr int kLookBudget = 1024;
constexpr int kCallCost = 1;
// Reaching a descriptor of another table by its name in the kernel's folder.
constexpr int kNameLookupCost = 6;
// Reading a descriptor's list of locks.
constexpr int kListingCost = 20;

// How many numbers the table that `table` names holds room for, as its "status" tells; 0 where it
// does not. No open descriptor has a number past them.
int numbers_of_table(const String& table) {
  std::FILE* const status = std::fopen((table + "status").c_str(), "re");
  if (!status) return 0;
  int numbers = 0;
  std::array<char, 256> line{};
  while (std::fgets(line.data(), line.size(), status)) {
    const std::string_view text = line.data();
    if (!text.starts_with("FDSize:")) continue;
    numbers = std::max(0, std::atoi(line.data() + 7));
    break;
  }
  std::fclose(status);
  return numbers;
}

struct flock write_lock_on_whole_file() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return lock;
}

bool same_lock(const struct flock& a, const struct flock& b) {
  return a.l_type == b.l_type && a.l_start == b.l_start && a.l_len == b.l_len && a.l_pid == b.l_pid;
}

}  // namespace

bool is_descriptor_folder(const String& folder) { return table_folder(folder).has_value(); }

// Ours only where our descriptor of the link's number is also the file that the link reaches, so
// that the descriptor of another table under the same number is never taken for ours.
DescriptorLink descriptor_link(const String& path) {
  const int number = number_in_link(path);
  const String folder = folder_of(path);
  const std::optional<TableFolder> table = number < 0 ? std::nullopt : table_folder(folder);
  if (!table) return {};
  const Whose whose = owner_of(*table, folder, number);
  if (whose == Whose::kAnothers) return {};
  if (whose == Whose::kOurs && reaches_own(path, number)) return {number, 0};
  return untold(path, *table, number);
}

OwnLockSearch::OwnLockSearch(int waiting) : waiting_(waiting) {
  struct stat facts {};
  if (fstat(waiting, &facts) == 0) {
    device_ = facts.st_dev;
    inode_ = facts.st_ino;
  }
  const OpenFolder threads(String(kThreadsTable) + "fd");
  own_.folder = threads.is_open() ? kThreadsTable : kProcesssTable;
  own_.end = numbers_of_table(own_.folder);
  if (!threads.is_open() || shared_with_first_thread(KCMP_FILES).value_or(false)) return;
  first_threads_folder_ =
      ::open((String(kProcesssTable) + "fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  first_threads_.folder = kProcesssTable;
  first_threads_.end = first_threads_folder_ >= 0 ? numbers_of_table(kProcesssTable) : 0;
}

OwnLockSearch::~OwnLockSearch() {
  if (first_threads_folder_ >= 0) ::close(first_threads_folder_);
}

// Goes on from where the last look stopped until the budget is spent or it has been round the
// table once, taking the table's size anew at each round.
template <typename Check>
bool OwnLockSearch::walk(Walk& table, int budget, const Check& check) {
  for (int walked = 0; walked < table.end && budget > 0; ++walked) {
    if (table.next >= table.end) {
      table.next = 0;
      table.end = numbers_of_table(table.folder);
    }
    if (check(table.next++, budget)) return true;
  }
  return false;
}

// Another descriptor of ours on the file sees the same lock in the way as the waiting one, unless
// its open file description holds that lock, or the lock changed meanwhile: only then is the
// kernel's list of its locks read.
bool OwnLockSearch::holds_its_own(int number, const struct flock& in_the_way, int& budget) const {
  budget -= kCallCost;
  // Asked with AT_EMPTY_PATH rather than by fstat, which the thread sanitizer takes for a use of
  // the descriptor: it is the host's, which another thread may be opening or closing.
  struct stat facts {};
  if (number == waiting_ || number == copy_ || fstatat(number, "", &facts, AT_EMPTY_PATH) != 0 ||
      facts.st_dev != device_ || facts.st_ino != inode_) {
    return false;
  }
  budget -= kCallCost;
  struct flock seen = write_lock_on_whole_file();
  if (fcntl(number, F_OFD_GETLK, &seen) == 0 && same_lock(seen, in_the_way)) return false;
  budget -= kListingCost;
  return lists_lock(own_.folder, number);
}

bool OwnLockSearch::holds_the_first_threads(int number, int& budget) const {
  budget -= kNameLookupCost;
  struct stat facts {};
  if (fstatat(first_threads_folder_, format_text("%d", number).c_str(), &facts, 0) != 0 ||
      facts.st_dev != device_ || facts.st_ino != inode_) {
    return false;
  }
  budget -= kListingCost;
  return lists_lock(first_threads_.folder, number);
}

// The lock in the way, as the kernel tells the waiting descriptor of it, is a process's lock of
// ours where it names this process; a lock of an open file description names no process.
bool OwnLockSearch::look() {
  struct flock in_the_way = write_lock_on_whole_file();
  if (fcntl(waiting_, F_OFD_GETLK, &in_the_way) != 0 || in_the_way.l_type == F_UNLCK) {
    return false;
  }
  if (in_the_way.l_pid == getpid()) return true;
  const int budget = std::exchange(first_look_, false) ? INT_MAX : kLookBudget;
  return walk(own_, budget,
              [&](int number, int& left) { return holds_its_own(number, in_the_way, left); }) ||
         (first_threads_folder_ >= 0 && walk(first_threads_, budget, [&](int number, int& left) {
            return holds_the_first_threads(number, left);
          }));
}

}  // namespace eqpx
