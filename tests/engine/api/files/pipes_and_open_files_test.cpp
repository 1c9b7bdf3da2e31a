// Writes to what a name of the kernel's stands for (/dev/stdout, /dev/fd/N, /proc/self/fd/N) and
// to pipes whose reader is slow to come or to read, through the signals that come meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "tests/engine/api/api_test_support.h"
#include "tests/support/refused_call.h"

namespace eqpx {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// Larger than a pipe's buffer, so that the writer waits for its reader part way.
Image picture() { return random_image({400, 400, 8, 1, 300, 300}, 5); }

ino_t inode_of(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 ? facts.st_ino : 0;
}

std::string read_to_end(int file) {
  std::string bytes;
  char block[4096];
  for (ssize_t count; (count = read(file, block, sizeof block)) != 0;) {
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) break;
    bytes.append(block, count);
  }
  return bytes;
}

class OpenFiles : public ApiTest {
 protected:
  std::string encoded(const Image& image) const {
    const std::string path = path_of("encoded");
    EXPECT_EQ(EQPX_WriteImageToFile(path.c_str(), EQPX_FILE_PNG, 90, nullptr, image.record()), 0);
    const std::string bytes = read_file(path);
    fs::remove(path);
    return bytes;
  }

  std::set<std::string> names_in_folder() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_of(""))) {
      names.insert(entry.path().filename());
    }
    return names;
  }
};

struct ChildResult {
  std::string carried;  // What the pipe took.
  int status = -1;      // The call's result, or -100 where the child did not end by itself.
  int reason = 0;
};

// Runs `call` in a child process whose standard output is `output`, and `meanwhile` here, once the
// child has started; answers the call's result and errno after it.
template <typename Call>
ChildResult call_in_child(int output, Call call, const std::function<void()>& meanwhile) {
  int told[2];
  EXPECT_EQ(pipe(told), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(told[0]);
    if (dup2(output, STDOUT_FILENO) < 0) _exit(2);
    if (output != STDOUT_FILENO) close(output);
    const int result[2] = {call(), errno};
    if (::write(told[1], result, sizeof result) != sizeof result) _exit(2);
    _exit(0);
  }
  close(told[1]);
  meanwhile();
  ChildResult outcome;
  int result[2] = {-100, 0};
  if (read(told[0], result, sizeof result) != sizeof result) result[0] = -100;
  outcome.status = result[0];
  outcome.reason = result[1];
  close(told[0]);
  int wait_status = 0;
  EXPECT_EQ(waitpid(child, &wait_status, 0), child);
  return outcome;
}

// What standard output is: a pipe as a shell gives one, or a socket as a service manager does,
// which may not block.
enum class Output { kPipe, kSocket, kSocketThatDoesNotBlock };

// Runs `write` in a child process whose standard output is `output`, and answers what reached its
// other end, the call's result and errno after it. A socket that does not block is read only
// after a while, so that the writer finds it full.
template <typename Write>
ChildResult run_with_output_to(Output output, Write write) {
  int ends[2];
  if (output == Output::kPipe) {
    EXPECT_EQ(pipe(ends), 0);
  } else {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    if (output == Output::kSocketThatDoesNotBlock) {
      EXPECT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    }
  }
  std::string carried;
  ChildResult outcome = call_in_child(ends[1], write, [&] {
    close(ends[1]);
    if (output == Output::kSocketThatDoesNotBlock) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    carried = read_to_end(ends[0]);
  });
  close(ends[0]);
  outcome.carried = std::move(carried);
  return outcome;
}

// A socket cannot be opened again through the kernel's link to it, as a pipe can: it is written
// through the descriptor itself, which stays open for the host.
TEST_F(OpenFiles, WhatStandardOutputIsTakesThePictureWholeUnderEachOfItsNames) {
  // Larger than a socket's buffer, too.
  const Image image = random_image({900, 900, 8, 1, 300, 300}, 5);
  const std::string expected = encoded(image);
  const struct {
    const char* what;
    Output output;
  } outputs[] = {
      {"a pipe", Output::kPipe},
      {"a socket", Output::kSocket},
      {"a socket that does not block", Output::kSocketThatDoesNotBlock},
  };
  for (const auto& [what, output] : outputs) {
    for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
      SCOPED_TRACE(testing::Message() << what << " named " << name);
      const ChildResult written = run_with_output_to(output, [&] {
        const int flags = fcntl(STDOUT_FILENO, F_GETFL);
        const int status = EQPX_WriteImageToFile(name, EQPX_FILE_PNG, 90, nullptr, image.record());
        // Still open, and as the host had it.
        return status == 0 && fcntl(STDOUT_FILENO, F_GETFL) != flags ? -100 : status;
      });
      EXPECT_EQ(written.status, 0) << std::strerror(written.reason);
      EXPECT_TRUE(written.carried == expected) << written.carried.size() << " bytes";

      // An append refuses it by its name as by its path, and sends nothing.
      const ChildResult appended = run_with_output_to(output, [&] {
        return EQPX_AppendImageToFile(name, EQPX_FILE_TIFF, 90, nullptr, image.record());
      });
      EXPECT_EQ(appended.status, -11);
      EXPECT_EQ(appended.reason, EINVAL) << std::strerror(appended.reason);
      EXPECT_EQ(appended.carried.size(), 0u);
    }
  }
}

// `bytes` written at `offset`, or at the end for a descriptor that appends, as write() puts them.
void written_at(std::string& file, size_t& offset, bool appends, const std::string& bytes) {
  if (appends) offset = file.size();
  file.replace(offset, std::min(bytes.size(), file.size() - offset), bytes);
  offset += bytes.size();
}

// With standard output a file, as "host > log" or "host >> log" leaves it, the picture goes where
// the host's own writes go: at the descriptor's offset, or at the end where it appends. What the
// file held stays, nothing past the picture is cut, and what the host writes afterwards follows
// the picture, into the same file under the same name.
TEST_F(OpenFiles, AFileThatStandardOutputIsTakesThePictureAtItsOffsetUnderItsName) {
  const Image image = picture();
  const std::string expected = encoded(image);
  const std::string log = path_of("log");
  const struct {
    const char* what;
    int flags;
    std::string old;
    off_t moved_to;  // Where the host puts its offset before the picture; -1 to leave it.
  } opens[] = {
      {"made anew", O_WRONLY | O_CREAT | O_TRUNC, "", -1},
      {"appended to, its offset moved back", O_WRONLY | O_APPEND, "old lines\n", 0},
      {"read and written, in mid-file", O_RDWR, std::string(expected.size() + 900, 'o'), 10},
  };
  for (const auto& [what, flags, old, moved_to] : opens) {
    for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
      SCOPED_TRACE(testing::Message() << what << ", named " << name);
      std::string file = old;
      size_t offset = 0;
      const bool appends = (flags & O_APPEND) != 0;
      written_at(file, offset, appends, "before\n");
      if (moved_to >= 0) offset = moved_to;
      written_at(file, offset, appends, expected);
      const off_t after_picture = off_t(offset);
      written_at(file, offset, appends, "after\n");

      write_file("log", old);
      const ino_t inode = inode_of(log);
      const int output = open(log.c_str(), flags | O_CLOEXEC, 0600);
      ASSERT_GE(output, 0);
      const ChildResult written = call_in_child(
          output,
          [&] {
            if (::write(STDOUT_FILENO, "before\n", 7) != 7) return -100;
            if (moved_to >= 0 && lseek(STDOUT_FILENO, moved_to, SEEK_SET) != moved_to) return -100;
            const int status =
                EQPX_WriteImageToFile(name, EQPX_FILE_PNG, 90, nullptr, image.record());
            const int reason = errno;
            // Where the host's next write would go without O_APPEND: past the picture.
            if (status == 0 && lseek(STDOUT_FILENO, 0, SEEK_CUR) != after_picture) return -101;
            if (::write(STDOUT_FILENO, "after\n", 6) != 6) return -100;
            errno = reason;
            return status;
          },
          [] {});
      close(output);
      EXPECT_EQ(written.status, 0) << std::strerror(written.reason);
      const std::string bytes = read_file(log);
      EXPECT_TRUE(bytes == file) << bytes.size() << " bytes, not " << file.size();
      EXPECT_EQ(inode_of(log), inode);
      EXPECT_EQ(names_in_folder(), std::set<std::string>{"log"});
    }
  }
}

// The kernel's link to a deleted file reads "<its old name> (deleted)": the write reaches the open
// file, at its offset, and makes no file of that name.
TEST_F(OpenFiles, ALinkToADeletedFileThatIsOpenReachesThatFile) {
  const Image image = picture();
  const std::string expected = encoded(image);
  for (const char* folder : {"/proc/self/fd/", "/dev/fd/"}) {
    SCOPED_TRACE(folder);
    std::string old(300'000, 'o');
    const std::string path = write_file("deleted", old);
    const int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(file, 0);
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(lseek(file, 1000, SEEK_SET), 1000);
    const std::string name = folder + std::to_string(file);
    EXPECT_EQ(EQPX_WriteImageToFile(name.c_str(), EQPX_FILE_PNG, 90, nullptr, image.record()), 0)
        << std::strerror(errno);
    size_t offset = 1000;
    written_at(old, offset, false, expected);
    EXPECT_EQ(lseek(file, 0, SEEK_CUR), off_t(offset));
    struct stat facts {};
    ASSERT_EQ(fstat(file, &facts), 0);
    std::string bytes(facts.st_size, '\0');
    EXPECT_EQ(pread(file, bytes.data(), bytes.size(), 0), facts.st_size);
    EXPECT_TRUE(bytes == old) << bytes.size() << " bytes";
    EXPECT_TRUE(names_in_folder().empty());
    close(file);
  }
}

// /proc/<pid>/fd/N of another process stands for that process's descriptor N, which is opened
// anew through the link, as the system opens it: a pipe takes the picture, a file is written whole
// in place under its name, and a socket, which cannot be opened so, is refused. This process's own
// descriptor N, open on something else of the same kind, is never written.
TEST_F(OpenFiles, AnotherProcesssDescriptorIsNeverTakenForOursOfTheSameNumber) {
  // Small, so that a pipe takes it whole without a reader, and a write into the wrong one shows
  // rather than waits.
  const Image image = random_image({37, 26, 8, 1, 300, 300});
  const std::string expected = encoded(image);
  enum class Kind { kPipe, kFile, kSocket };
  for (const Kind kind : {Kind::kPipe, Kind::kFile, Kind::kSocket}) {
    SCOPED_TRACE(kind == Kind::kPipe ? "pipes" : kind == Kind::kFile ? "files" : "sockets");
    // Each pair: where what was written is read, and the descriptor written to.
    int theirs[2] = {-1, -1};
    int ours[2] = {-1, -1};
    for (int* ends : {theirs, ours}) {
      const char* const name = ends == theirs ? "theirs" : "ours";
      if (kind == Kind::kPipe) {
        ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
      } else if (kind == Kind::kSocket) {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends), 0);
      } else {
        write_file(name, "a log\n");
        ends[0] = open(path_of(name).c_str(), O_RDONLY | O_CLOEXEC);
        ends[1] = open(path_of(name).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_TRUE(ends[0] >= 0 && ends[1] >= 0);
      }
    }
    // The same free number in both processes.
    const int number = fcntl(ours[1], F_DUPFD_CLOEXEC, 100);
    ASSERT_GE(number, 0);
    close(ours[1]);
    struct stat held {};
    ASSERT_EQ(fstat(theirs[1], &held), 0);
    int go[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
      char byte = 0;
      _exit(dup2(theirs[1], number) == number && read(go[0], &byte, 1) == 1 ? 0 : 2);
    }
    close(theirs[1]);
    close(go[0]);
    // Until the child holds its own at the number.
    const std::string name = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(number);
    for (int waited = 0; waited < 10'000 && inode_of(name) != held.st_ino; ++waited) usleep(1000);
    ASSERT_EQ(inode_of(name), held.st_ino);
    const ino_t inode = inode_of(path_of("theirs"));

    const int status =
        EQPX_WriteImageToFile(name.c_str(), EQPX_FILE_PNG, 90, nullptr, image.record());
    const int reason = errno;
    EXPECT_EQ(write(go[1], "!", 1), 1);
    close(go[1]);
    int wait_status = 0;
    EXPECT_EQ(waitpid(child, &wait_status, 0), child);

    if (kind == Kind::kSocket) {
      EXPECT_LT(status, 0);
      EXPECT_EQ(reason, ENXIO) << std::strerror(reason);
    } else {
      EXPECT_EQ(status, 0) << std::strerror(reason);
    }
    if (kind == Kind::kFile) {
      EXPECT_TRUE(read_file(path_of("theirs")) == expected);
      EXPECT_EQ(inode_of(path_of("theirs")), inode);
      EXPECT_EQ(read_file(path_of("ours")), "a log\n");
    } else {
      ASSERT_EQ(fcntl(theirs[0], F_SETFL, 0), 0);
      EXPECT_TRUE(read_to_end(theirs[0]) == (kind == Kind::kPipe ? expected : ""));
      char left = 0;
      EXPECT_EQ(read(ours[0], &left, 1), -1) << "the picture went into ours";
    }
    close(theirs[0]);
    close(ours[0]);
    close(number);
    fs::remove(path_of("theirs"));
    fs::remove(path_of("ours"));
  }
}

// A log of 5,000 bytes that the host holds read and written at byte 100, and what it holds once a
// picture that fits before its end went where the host's descriptor stands.
constexpr size_t kLogSize = 5000;
constexpr off_t kLogOffset = 100;
std::string log_with(const std::string& picture) {
  std::string log(kLogSize, 'o');
  return log.replace(kLogOffset, picture.size(), picture);
}

// Small enough that the log holds it before its end, so that a cut shows.
Image small_picture() { return random_image({37, 26, 8, 1, 300, 300}); }

// Whether kcmp, by which the kernel tells whether two threads hold the same table or open file,
// may be called: the default filters of container runtimes refuse it.
enum class Kcmp { kAllowed, kRefused };

// Refuses kcmp to the calling thread from now on, as such a filter does; false where the kernel
// filters no calls.
bool refuse_kcmp() { return refuse_call(SYS_kcmp, EPERM) == 0; }

std::string link_text(const std::string& link) {
  std::array<char, 256> text{};
  const ssize_t length = readlink(link.c_str(), text.data(), text.size() - 1);
  return length > 0 ? std::string(text.data(), length) : "";
}

// The folders that lead to a table of descriptors, as the calling thread names them on the mount
// of the process file system at `proc`: the process's, which is the first thread's table, the
// system's /dev/fd, which leads there, the calling thread's own, and the task folders of the first
// thread and of the calling one.
enum class Folder { kProcesss, kDevFd, kThreadsOwn, kFirstTask, kOwnTask };
constexpr Folder kAllFolders[] = {Folder::kProcesss, Folder::kDevFd, Folder::kThreadsOwn,
                                  Folder::kFirstTask, Folder::kOwnTask};
constexpr const char* kFolderNames[] = {"/proc/self/fd", "/dev/fd", "/proc/thread-self/fd",
                                        "the first thread's task folder",
                                        "the thread's own task folder"};

const char* access_of(int flags) {
  return (flags & O_APPEND) != 0           ? "appended to"
         : (flags & O_ACCMODE) == O_WRONLY ? "written"
                                           : "read and written";
}

std::string folder_named(Folder folder, const std::string& proc = "/proc/") {
  const std::string own = link_text(proc + "thread-self");  // "<pid>/task/<tid>"
  switch (folder) {
    case Folder::kProcesss:
      return proc + "self/fd/";
    case Folder::kDevFd:
      return "/dev/fd/";
    case Folder::kThreadsOwn:
      return proc + "thread-self/fd/";
    case Folder::kFirstTask:
      return proc + "self/task/" + link_text(proc + "self") + "/fd/";
    case Folder::kOwnTask:
      return proc + "self/task/" + own.substr(own.rfind('/') + 1) + "/fd/";
  }
  return "";
}

// Runs `work` on a thread of its own in a mount namespace of its own, where the process file system
// is mounted a second time at `proc`; false, with nothing run, where it cannot be mounted.
bool run_with_second_proc(const std::string& proc, const std::function<void()>& work) {
  std::error_code ignored;
  fs::create_directories(proc, ignored);
  bool mounted = false;
  std::thread([&] {
    mounted = unshare(CLONE_NEWNS) == 0 &&
              mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
              mount("proc", proc.c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
    if (!mounted) return;
    work();
    umount2(proc.c_str(), MNT_DETACH);
  }).join();
  return mounted;
}

// A host that a sandbox starts in a PID namespace of its own, without a /proc of its own, is
// numbered by /proc otherwise than by getpid(): its descriptors are its own all the same, and the
// picture goes where the host's standard output stands, under each of its names.
TEST_F(OpenFiles, AHostInAPidNamespaceOfItsOwnIsWrittenThroughItsOwnDescriptor) {
  constexpr int kNoNamespace = 99;
  const std::string expected = encoded(small_picture());
  ASSERT_LT(kLogOffset + expected.size(), kLogSize);
  const std::string log = path_of("log");
  for (const char* name :
       {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "/proc/thread-self/fd/1"}) {
    SCOPED_TRACE(name);
    write_file("log", std::string(kLogSize, 'o'));
    int told[2];
    ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
      if (unshare(CLONE_NEWPID) != 0) _exit(kNoNamespace);
      // The first process of the namespace.
      const pid_t host = fork();
      if (host == 0) {
        const int output = open(log.c_str(), O_RDWR | O_CLOEXEC);
        if (output < 0 || dup2(output, STDOUT_FILENO) != STDOUT_FILENO ||
            lseek(STDOUT_FILENO, kLogOffset, SEEK_SET) != kLogOffset) {
          _exit(2);
        }
        std::array<char, 32> numbered{};
        const bool renumbered = getpid() == 1 &&
                                readlink("/proc/self", numbered.data(), numbered.size() - 1) > 0 &&
                                std::string(numbered.data()) != "1";
        const int status =
            EQPX_WriteImageToFile(name, EQPX_FILE_PNG, 90, nullptr, small_picture().record());
        const int result[4] = {status, errno, int(lseek(STDOUT_FILENO, 0, SEEK_CUR)), renumbered};
        _exit(::write(told[1], result, sizeof result) == sizeof result ? 0 : 2);
      }
      int status = -1;
      _exit(host > 0 && waitpid(host, &status, 0) == host && WIFEXITED(status) ? WEXITSTATUS(status)
                                                                               : 2);
    }
    close(told[1]);
    int result[4] = {1, 0, -1, 0};
    const ssize_t told_bytes = read(told[0], result, sizeof result);
    close(told[0]);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) {
      GTEST_SKIP() << "only the superuser may make a PID namespace here";
    }
    ASSERT_EQ(told_bytes, ssize_t(sizeof result)) << status;
    EXPECT_TRUE(result[3]) << "/proc numbered the host as getpid() does";
    EXPECT_EQ(result[0], 0) << std::strerror(result[1]);
    EXPECT_EQ(result[2], kLogOffset + off_t(expected.size()));
    EXPECT_TRUE(read_file(log) == log_with(expected)) << read_file(log).size() << " bytes";
  }
}

// A thread that shares the first thread's table writes through it under every name of the
// descriptor, as the first thread does, whether or not kcmp may be called: at the offset of a log
// that is read and written, at the end of one that is appended to.
TEST_F(OpenFiles, AThreadThatSharesTheTableWritesThroughItUnderEachNameWithOrWithoutKcmp) {
  const std::string expected = encoded(small_picture());
  const std::string log = path_of("log");
  enum class Writer { kFirstThread, kAnotherThread, kAnotherThreadWithoutKcmp };
  for (const int flags : {O_RDWR, O_WRONLY | O_APPEND}) {
    for (const Writer writer :
         {Writer::kFirstThread, Writer::kAnotherThread, Writer::kAnotherThreadWithoutKcmp}) {
      for (const Folder folder : kAllFolders) {
        SCOPED_TRACE(testing::Message()
                     << access_of(flags) << ", by "
                     << (writer == Writer::kFirstThread     ? "the first thread"
                         : writer == Writer::kAnotherThread ? "another thread"
                                                            : "another thread without kcmp")
                     << ", through " << kFolderNames[int(folder)]);
        write_file("log", std::string(kLogSize, 'o'));
        const int held = open(log.c_str(), flags | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(lseek(held, kLogOffset, SEEK_SET), kLogOffset);
        int status = 1;
        int reason = 0;
        const auto write = [&] {
          const std::string name = folder_named(folder) + std::to_string(held);
          status = EQPX_WriteImageToFile(name.c_str(), EQPX_FILE_PNG, 90, nullptr,
                                         small_picture().record());
          reason = errno;
        };
        bool filtered = true;
        if (writer == Writer::kFirstThread) {
          write();
        } else {
          std::thread([&] {
            filtered = writer != Writer::kAnotherThreadWithoutKcmp || refuse_kcmp();
            if (filtered) write();
          }).join();
        }
        if (!filtered) {
          close(held);
          GTEST_SKIP() << "the kernel will not filter a thread's calls here";
        }
        EXPECT_EQ(status, 0) << std::strerror(reason);
        std::string file(kLogSize, 'o');
        size_t offset = kLogOffset;
        written_at(file, offset, (flags & O_APPEND) != 0, expected);
        EXPECT_TRUE(read_file(log) == file) << read_file(log).size() << " bytes";
        EXPECT_EQ(lseek(held, 0, SEEK_CUR), off_t(offset));
        close(held);
      }
    }
  }
}

// A thread that unshared its table of descriptors writes through its own under each of its names
// (/proc/thread-self/fd, its task folder). Names that lead into the first thread's table (/dev/fd,
// /proc/self/fd, the first thread's task folder) name the first thread's descriptor, which the
// thread writes through only where the kernel tells (kcmp) that the thread holds the same open file
// at that number, as an unshared copy of the first thread's table holds it: the same file opened
// anew is not. Any other such file is refused where opening it anew would lose what a write through
// that descriptor would keep, before its offset or past the picture, and opened anew where the
// host opened it empty, only for writing, and wrote nothing yet.
TEST_F(OpenFiles, AThreadWithATableOfItsOwnWritesThroughItsOwnDescriptors) {
  const std::string expected = encoded(small_picture());
  const std::string log = path_of("log");
  const std::string first = path_of("first");
  // What the thread holds at the number: a log of its own, its copy of the first thread's
  // descriptor, or the first thread's file opened anew.
  enum class Held { kItsLog, kTheFirstThreadsCopy, kTheFirstFileAnew };
  enum class Outcome { kThroughItsOwn, kRefused, kOpenedAnew };
  const struct {
    Folder folder;
    Held held;
    Kcmp kcmp;
    int first_flags;  // Of the first thread's descriptor of `first`,
    off_t first_offset;
    size_t first_size;  // over a file of this many bytes.
    Outcome outcome;
  } cases[] = {
      {Folder::kThreadsOwn, Held::kItsLog, Kcmp::kAllowed, O_RDWR, kLogOffset, kLogSize,
       Outcome::kThroughItsOwn},
      {Folder::kThreadsOwn, Held::kItsLog, Kcmp::kRefused, O_RDWR, kLogOffset, kLogSize,
       Outcome::kThroughItsOwn},
      {Folder::kOwnTask, Held::kItsLog, Kcmp::kRefused, O_RDWR, kLogOffset, kLogSize,
       Outcome::kThroughItsOwn},
      {Folder::kDevFd, Held::kItsLog, Kcmp::kAllowed, O_RDWR, kLogOffset, kLogSize,
       Outcome::kRefused},
      {Folder::kProcesss, Held::kItsLog, Kcmp::kAllowed, O_RDWR, kLogOffset, kLogSize,
       Outcome::kRefused},
      {Folder::kProcesss, Held::kItsLog, Kcmp::kAllowed, O_WRONLY | O_APPEND, 0, kLogSize,
       Outcome::kRefused},
      // Written through, the descriptor would keep what stands past the picture.
      {Folder::kProcesss, Held::kItsLog, Kcmp::kAllowed, O_WRONLY, 0, kLogSize, Outcome::kRefused},
      {Folder::kFirstTask, Held::kItsLog, Kcmp::kRefused, O_WRONLY, 0, 20'000, Outcome::kRefused},
      {Folder::kProcesss, Held::kItsLog, Kcmp::kAllowed, O_WRONLY, 0, 0, Outcome::kOpenedAnew},
      {Folder::kDevFd, Held::kItsLog, Kcmp::kRefused, O_WRONLY, 0, 0, Outcome::kOpenedAnew},
      // Written through, the picture would go past the offset; or the host reads what it wrote.
      {Folder::kProcesss, Held::kItsLog, Kcmp::kAllowed, O_WRONLY, kLogOffset, 0,
       Outcome::kRefused},
      {Folder::kProcesss, Held::kItsLog, Kcmp::kRefused, O_RDWR, 0, 0, Outcome::kRefused},
      {Folder::kProcesss, Held::kTheFirstThreadsCopy, Kcmp::kAllowed, O_RDWR, kLogOffset, kLogSize,
       Outcome::kThroughItsOwn},
      {Folder::kFirstTask, Held::kTheFirstThreadsCopy, Kcmp::kAllowed, O_WRONLY | O_APPEND, 0,
       kLogSize, Outcome::kThroughItsOwn},
      {Folder::kProcesss, Held::kTheFirstThreadsCopy, Kcmp::kRefused, O_RDWR, kLogOffset, kLogSize,
       Outcome::kRefused},
      {Folder::kProcesss, Held::kTheFirstFileAnew, Kcmp::kAllowed, O_RDWR, kLogOffset, kLogSize,
       Outcome::kRefused},
      {Folder::kDevFd, Held::kTheFirstFileAnew, Kcmp::kRefused, O_RDWR, kLogOffset, kLogSize,
       Outcome::kRefused},
  };
  for (const auto& [folder, held, kcmp, first_flags, first_offset, first_size, outcome] : cases) {
    SCOPED_TRACE(testing::Message()
                 << "through " << kFolderNames[int(folder)] << ", holding "
                 << (held == Held::kItsLog                ? "its log"
                     : held == Held::kTheFirstThreadsCopy ? "a copy of the first thread's"
                                                          : "the first thread's file anew")
                 << ", kcmp " << (kcmp == Kcmp::kAllowed ? "allowed" : "refused")
                 << ", the first thread's " << access_of(first_flags) << " at " << first_offset
                 << " over " << first_size << " bytes");
    write_file("log", std::string(kLogSize, 'o'));
    write_file("first", std::string(first_size, 'o'));
    const int opened = open(first.c_str(), first_flags | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    ASSERT_EQ(lseek(opened, first_offset, SEEK_SET), first_offset);
    // The same number in both tables.
    const int number = fcntl(opened, F_DUPFD_CLOEXEC, 100);
    close(opened);
    ASSERT_GE(number, 0);
    bool filtered = true;
    int status = 1;
    int reason = 0;
    off_t offset = -1;
    std::thread([&] {
      filtered = kcmp == Kcmp::kAllowed || refuse_kcmp();
      if (!filtered) return;
      if (unshare(CLONE_FILES) != 0) {
        ADD_FAILURE() << "no table of its own: " << std::strerror(errno);
        return;
      }
      if (held != Held::kTheFirstThreadsCopy) {
        const int own =
            open(held == Held::kItsLog ? log.c_str() : first.c_str(), O_RDWR | O_CLOEXEC);
        if (own < 0 || dup2(own, number) != number || lseek(number, kLogOffset, SEEK_SET) < 0) {
          ADD_FAILURE() << "no descriptor of its own: " << std::strerror(errno);
          return;
        }
        close(own);
      }
      const std::string name = folder_named(folder) + std::to_string(number);
      status =
          EQPX_WriteImageToFile(name.c_str(), EQPX_FILE_PNG, 90, nullptr, small_picture().record());
      reason = errno;
      offset = lseek(number, 0, SEEK_CUR);
    }).join();
    if (!filtered) {
      close(number);
      GTEST_SKIP() << "the kernel will not filter a thread's calls here";
    }
    if (outcome == Outcome::kRefused) {
      EXPECT_LT(status, 0);
      EXPECT_EQ(reason, ENOTSUP) << std::strerror(reason);
    } else {
      EXPECT_EQ(status, 0) << std::strerror(reason);
    }
    // What each file and descriptor holds afterwards.
    std::string log_bytes(kLogSize, 'o');
    std::string first_bytes(first_size, 'o');
    const bool copy = held == Held::kTheFirstThreadsCopy;
    std::string& held_bytes = held == Held::kItsLog ? log_bytes : first_bytes;
    size_t held_offset = copy ? first_offset : kLogOffset;
    if (outcome == Outcome::kThroughItsOwn) {
      written_at(held_bytes, held_offset, copy && (first_flags & O_APPEND) != 0, expected);
    }
    if (outcome == Outcome::kOpenedAnew) first_bytes = expected;
    EXPECT_EQ(offset, off_t(held_offset));
    EXPECT_TRUE(read_file(log) == log_bytes) << read_file(log).size() << " bytes";
    EXPECT_TRUE(read_file(first) == first_bytes) << read_file(first).size() << " bytes";
    EXPECT_EQ(lseek(number, 0, SEEK_CUR), copy ? off_t(held_offset) : first_offset);
    close(number);
  }
}

// Through a second mount of the process file system, as a private mount namespace may hold one,
// the host's descriptors are told as its own all the same, under every name that leads to them: a
// thread that shares the first thread's table writes through it, with or without kcmp, and one
// that unshared it writes through the first thread's descriptor where the kernel tells that it
// holds the same open file; where it cannot be told, nothing is written.
TEST_F(OpenFiles, ASecondMountOfTheProcessFileSystemLeadsToTheSameDescriptors) {
  const std::string expected = encoded(small_picture());
  const std::string log = path_of("log");
  const std::string proc = path_of("proc") + "/";
  enum class Writer { kSharingTheTable, kWithACopyOfTheTable };
  const struct {
    Writer writer;
    Kcmp kcmp;
    Folder folder;
    bool written;
  } cases[] = {
      {Writer::kSharingTheTable, Kcmp::kAllowed, Folder::kProcesss, true},
      {Writer::kSharingTheTable, Kcmp::kRefused, Folder::kProcesss, true},
      {Writer::kSharingTheTable, Kcmp::kRefused, Folder::kThreadsOwn, true},
      {Writer::kSharingTheTable, Kcmp::kRefused, Folder::kFirstTask, true},
      {Writer::kSharingTheTable, Kcmp::kRefused, Folder::kOwnTask, true},
      {Writer::kWithACopyOfTheTable, Kcmp::kAllowed, Folder::kProcesss, true},
      {Writer::kWithACopyOfTheTable, Kcmp::kAllowed, Folder::kFirstTask, true},
      {Writer::kWithACopyOfTheTable, Kcmp::kRefused, Folder::kOwnTask, true},
      {Writer::kWithACopyOfTheTable, Kcmp::kRefused, Folder::kProcesss, false},
  };
  for (const auto& [writer, kcmp, folder, written] : cases) {
    SCOPED_TRACE(testing::Message()
                 << (writer == Writer::kSharingTheTable ? "sharing" : "copying") << " the table, "
                 << (kcmp == Kcmp::kAllowed ? "kcmp allowed" : "kcmp refused") << ", through "
                 << kFolderNames[int(folder)]);
    write_file("log", std::string(kLogSize, 'o'));
    const int held = open(log.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(lseek(held, kLogOffset, SEEK_SET), kLogOffset);
    bool filtered = true;
    int status = 1;
    int reason = 0;
    const bool mounted = run_with_second_proc(proc, [&] {
      filtered = kcmp == Kcmp::kAllowed || refuse_kcmp();
      if (!filtered) return;
      if (writer == Writer::kWithACopyOfTheTable && unshare(CLONE_FILES) != 0) {
        ADD_FAILURE() << "no table of its own: " << std::strerror(errno);
        return;
      }
      const std::string name = folder_named(folder, proc) + std::to_string(held);
      status =
          EQPX_WriteImageToFile(name.c_str(), EQPX_FILE_PNG, 90, nullptr, small_picture().record());
      reason = errno;
    });
    if (!mounted || !filtered) {
      close(held);
      GTEST_SKIP() << (mounted ? "the kernel will not filter a thread's calls here"
                               : "only the superuser may mount the process file system here");
    }
    if (written) {
      EXPECT_EQ(status, 0) << std::strerror(reason);
    } else {
      EXPECT_LT(status, 0);
      EXPECT_EQ(reason, ENOTSUP) << std::strerror(reason);
    }
    const std::string old(kLogSize, 'o');
    EXPECT_TRUE(read_file(log) == (written ? log_with(expected) : old))
        << read_file(log).size() << " bytes";
    EXPECT_EQ(lseek(held, 0, SEEK_CUR), kLogOffset + (written ? off_t(expected.size()) : 0));
    close(held);
  }
}

// A descriptor of the host's that is open only for writing has its old bytes read back through
// the calling thread's own name for it, so that a write that stops can put them back. Where /proc
// shows no such name (another file system covers it) and the descriptor is reached through a
// second mount, nothing is written in place.
TEST_F(OpenFiles, AWriteOnlyDescriptorWhoseBytesCannotBeReadBackIsNotWrittenInPlace) {
  const std::string log = write_file("log", std::string(kLogSize, 'o'));
  const std::string proc = path_of("proc") + "/";
  const int held = open(log.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(lseek(held, kLogOffset, SEEK_SET), kLogOffset);
  bool covered = false;
  int status = 1;
  int reason = 0;
  const bool mounted = run_with_second_proc(proc, [&] {
    covered = mount("tmpfs", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
    if (!covered) return;
    const std::string name = proc + "thread-self/fd/" + std::to_string(held);
    status =
        EQPX_WriteImageToFile(name.c_str(), EQPX_FILE_PNG, 90, nullptr, small_picture().record());
    reason = errno;
    umount2("/proc", MNT_DETACH);
  });
  if (!mounted || !covered) {
    close(held);
    GTEST_SKIP() << "only the superuser may mount the process file system here";
  }
  EXPECT_EQ(status, -11);
  EXPECT_EQ(reason, ENOTSUP) << std::strerror(reason);
  EXPECT_TRUE(read_file(log) == std::string(kLogSize, 'o')) << read_file(log).size() << " bytes";
  EXPECT_EQ(lseek(held, 0, SEEK_CUR), kLogOffset);
  close(held);
}

// A child that holds the host's own log at the number where the host holds it is another process
// all the same, also through a second mount of the process file system: its descriptor is opened
// anew through the link, as the system opens it, and the log written whole from its start; the
// host's descriptor is not written through.
TEST_F(OpenFiles, AnotherProcesssDescriptorOfTheHostsOwnFileIsOpenedAnew) {
  const std::string expected = encoded(small_picture());
  const std::string log = path_of("log");
  const std::string second_proc = path_of("proc") + "/";
  for (const bool second_mount : {false, true}) {
    SCOPED_TRACE(second_mount ? "a second mount" : "/proc");
    write_file("log", std::string(kLogSize, 'o'));
    const int opened = open(log.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    ASSERT_EQ(lseek(opened, kLogOffset, SEEK_SET), kLogOffset);
    const int number = fcntl(opened, F_DUPFD_CLOEXEC, 100);
    close(opened);
    ASSERT_GE(number, 0);
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
      const int theirs = open(log.c_str(), O_WRONLY | O_CLOEXEC);
      char byte = 0;
      _exit(theirs >= 0 && dup2(theirs, number) == number && ::write(ready[1], "!", 1) == 1 &&
                    read(go[0], &byte, 1) == 1
                ? 0
                : 2);
    }
    close(ready[1]);
    close(go[0]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    int status = 1;
    int reason = 0;
    const auto write = [&](const std::string& proc) {
      const std::string name = proc + std::to_string(child) + "/fd/" + std::to_string(number);
      status =
          EQPX_WriteImageToFile(name.c_str(), EQPX_FILE_PNG, 90, nullptr, small_picture().record());
      reason = errno;
    };
    const bool mounted =
        !second_mount || run_with_second_proc(second_proc, [&] { write(second_proc); });
    if (!second_mount) write("/proc/");
    EXPECT_EQ(::write(go[1], "!", 1), 1);
    close(go[1]);
    int wait_status = 0;
    EXPECT_EQ(waitpid(child, &wait_status, 0), child);
    if (!mounted) {
      close(number);
      GTEST_SKIP() << "only the superuser may mount the process file system here";
    }
    EXPECT_EQ(status, 0) << std::strerror(reason);
    EXPECT_TRUE(read_file(log) == expected) << read_file(log).size() << " bytes";
    EXPECT_EQ(lseek(number, 0, SEEK_CUR), kLogOffset);
    close(number);
  }
}

// A signal that interrupts the writer while it waits for a FIFO's reader, in the open or with the
// pipe full, is waited through however often it comes: the reader comes, and reads, only after
// more interruptions in a row than a regular file's call is made again for.
TEST_F(OpenFiles, APipeIsWaitedForThroughAnyNumberOfSignals) {
  constexpr int kInterruptionsBeforeEachStep = 40;
  constexpr long kTimerNanoseconds = 1'000'000;
  constexpr size_t kReadAtOnce = 32 << 10;
  static std::atomic<int> signals{0};
  struct sigaction counting {};
  counting.sa_handler = [](int) { signals.fetch_add(1, std::memory_order_relaxed); };
  sigemptyset(&counting.sa_mask);
  counting.sa_flags = 0;  // Without SA_RESTART: each signal interrupts the call that waits.
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGUSR1, &counting, &before), 0);

  const Image image = picture();
  const std::string expected = encoded(image);
  ASSERT_GT(expected.size(), 4 * kReadAtOnce);
  const std::string fifo = path_of("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  std::atomic<bool> written = false;
  int status = 1;
  int reason = 0;
  std::thread writer([&] {
    // A timer that signals this thread alone.
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGUSR1;
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    timer_t timer{};
    const itimerspec every{{0, kTimerNanoseconds}, {0, kTimerNanoseconds}};
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) == 0) {
      EXPECT_EQ(timer_settime(timer, 0, &every, nullptr), 0);
      status = EQPX_WriteImageToFile(fifo.c_str(), EQPX_FILE_PNG, 90, nullptr, image.record());
      reason = errno;
      timer_delete(timer);
    } else {
      ADD_FAILURE() << "no timer: " << std::strerror(errno);
    }
    written = true;
  });
  // Until the writer has been interrupted so often since `from`, or has given up.
  const auto await_interruptions = [&](int from) {
    while (!written && signals.load() - from < kInterruptionsBeforeEachStep) {
      std::this_thread::yield();
    }
  };

  await_interruptions(signals.load());
  // Not waiting for a writer, which may be between two tries of its open.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
  std::string carried;
  std::string block(kReadAtOnce, '\0');
  for (bool full = true;;) {
    if (full) await_interruptions(signals.load());
    const ssize_t count = read(reader, block.data(), block.size());
    // Until the writer is done: it may not have the pipe open yet.
    if (count == 0 && written) break;
    full = count > 0;
    if (count > 0) carried.append(block.data(), count);
    if (count <= 0) std::this_thread::yield();
  }
  close(reader);
  writer.join();
  sigaction(SIGUSR1, &before, nullptr);

  EXPECT_EQ(status, 0) << std::strerror(reason);
  EXPECT_TRUE(carried == expected) << carried.size() << " of " << expected.size() << " bytes";
}

}  // namespace
}  // namespace eqpx
