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
