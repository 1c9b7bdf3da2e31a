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

// A folder held open while it is compared, so that the kernel keeps the one inode for it.
class OpenFolder {
 public:
  explicit OpenFolder(const String& path)
      : file_(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (file_ >= 0 && fstat(file_, &facts_) != 0) {
      ::close(file_);
      file_ = -1;
    }
  }
  ~OpenFolder() {
    if (file_ >= 0) ::close(file_);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  bool is_open() const { return file_ >= 0; }
  bool is(const OpenFolder& other) const {
    return is_open() && other.is_open() && same_file(facts_, other.facts_);
  }

 private:
  int file_ = -1;
  struct stat facts_ {};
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

enum class Whose { kOurs, kAnothers, kUntold };

// Whose table `folder` is, as the kernel resolves it: the calling thread's folder of its own
// table, or the first thread's where the calling thread shares it, is ours; one that is neither,
// where both could be opened, is another's.
Whose owner_of_table(const String& folder, int number) {
  const OpenFolder table(folder);
  const OpenFolder threads(String(kThreadsTable) + "fd");
  const OpenFolder processs(String(kProcesssTable) + "fd");
  if (table.is(threads)) return Whose::kOurs;
  if (table.is(processs)) {
    // Also where the calling thread's table is its own but holds the first thread's open file
    // description at the number: writing through ours is writing through theirs.
    for (const int type : {KCMP_FILES, KCMP_FILE}) {
      if (shared_with_first_thread(type, number).value_or(false)) return Whose::kOurs;
    }
    return Whose::kUntold;
  }
  return table.is_open() && threads.is_open() && processs.is_open() ? Whose::kAnothers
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

// A link whose owner cannot be told is opened anew only where that loses nothing of the host's:
// what is no regular file, or a file opened as "> file" opens it, whose offset has not moved.
DescriptorLink untold(const String& path, int number) {
  struct stat reached {};
  if (stat(path.c_str(), &reached) != 0 || !S_ISREG(reached.st_mode)) return {};
  // Where the folder leads, "<table>/fd", since a name such as /dev/fd has no fdinfo beside it.
  std::array<char, PATH_MAX> folder{};
  if (!realpath(folder_of(path).c_str(), folder.data())) return {-1, kUntoldDescriptor};
  const std::string_view resolved = folder.data();
  const String table(resolved.substr(0, resolved.size() - std::string_view("fd").size()));
  const std::optional<DescriptorState> state = state_of(table, number);
  const bool replaced = state && state->offset == 0 && (state->flags & O_ACCMODE) == O_WRONLY &&
                        (state->flags & O_APPEND) == 0;
  return replaced ? DescriptorLink{} : DescriptorLink{-1, kUntoldDescriptor};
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

bool is_descriptor_folder(const String& folder) {
  struct statfs system {};
  std::array<char, PATH_MAX> real{};
  const char* const name = folder.empty() ? "." : folder.c_str();
  if (statfs(name, &system) != 0 || system.f_type != PROC_SUPER_MAGIC ||
      !realpath(name, real.data())) {
    return false;
  }
  std::string_view rest = real.data();
  const auto take_last = [&rest] {
    const size_t slash = rest.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash);
    return last;
  };
  if (take_last() != "fd") return false;
  const bool numbered = number_of(take_last()) >= 0;
  if (numbered && rest.ends_with("/task")) {
    rest.remove_suffix(std::string_view("/task").size());
    return number_of(take_last()) >= 0;
  }
  return numbered;
}

// Ours only where our descriptor of the link's number is also the file that the link reaches, so
// that the descriptor of another table under the same number is never taken for ours.
DescriptorLink descriptor_link(const String& path) {
  const int number = number_in_link(path);
  if (number < 0 || !is_descriptor_folder(folder_of(path))) return {};
  const Whose whose = owner_of_table(folder_of(path), number);
  if (whose == Whose::kAnothers) return {};
  struct stat reached {};
  struct stat held {};
  const bool reaches_ours =
      stat(path.c_str(), &reached) == 0 && fstat(number, &held) == 0 && same_file(reached, held);
  if (whose == Whose::kOurs && reaches_ours) return {number, 0};
  return untold(path, number);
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
