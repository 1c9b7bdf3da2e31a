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

// Whether a descriptor of `table` other than the folder's own is open on `facts`' file and holds a
// lock on it.
bool table_locks(const String& table, const struct stat& facts) {
  DIR* const folder = opendir((table + "fd").c_str());
  if (!folder) return false;
  bool locked = false;
  while (const dirent* entry = readdir(folder)) {
    const int number = number_of(entry->d_name);
    struct stat open {};
    if (number >= 0 && fstatat(dirfd(folder), entry->d_name, &open, 0) == 0 &&
        same_file(open, facts) && lists_lock(table, number)) {
      locked = true;
      break;
    }
  }
  closedir(folder);
  return locked;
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

bool locked_by_this_process(int file) {
  struct stat facts {};
  if (fstat(file, &facts) != 0) return false;
  const OpenFolder threads(String(kThreadsTable) + "fd");
  if (!threads.is_open()) return table_locks(kProcesssTable, facts);
  return table_locks(kThreadsTable, facts) ||
         (!shared_with_first_thread(KCMP_FILES).value_or(false) &&
          table_locks(kProcesssTable, facts));
}

}  // namespace eqpx
