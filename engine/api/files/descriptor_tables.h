// Whose table of open descriptors the kernel's links to open files name (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N, /proc/<pid>/fd/N, /proc/<pid>/task/<tid>/fd/N, on any mount of the process file
// system), and which locks on a file this process holds through its descriptors. Both are told by
// what the kernel resolves, never by the process numbers in the links' text: in a PID namespace
// without a /proc of its own, /proc numbers the process otherwise than getpid() does, and a second
// mount of /proc has folders of its own. The calling thread's table is this process's own, also for
// a thread that unshared its table from the others (CLONE_FILES); a write tells it without kcmp,
// which the default filters of container runtimes refuse.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include "engine/core/memory.h"

namespace eqpx {

// Whether `folder` is one of the kernel's folders of a process's or a thread's descriptors
// ("<pid>/fd", "<pid>/task/<tid>/fd" on the process file system), under any name that leads
// there.
bool is_descriptor_folder(const String& folder);

// What a write does with `path`, one of the kernel's links into a table of descriptors.
struct DescriptorLink {
  // The calling thread's own descriptor that the link names, written through; -1 for any other.
  int held = -1;
  // Non-zero (an errno value) where the write is refused: the link may name a descriptor of this
  // process that the calling thread cannot write through, and opening the file anew could lose
  // what a write through that descriptor would keep.
  int refusal = 0;
};

// A link into the calling thread's own table (whichever thread's folder of whichever mount names
// it), or one to a descriptor of another thread's table that the kernel tells is the calling
// thread's open file of that number, is written through the calling thread's descriptor, where
// that is open on the file that the link reaches. With neither field set, the link names another
// process's descriptor and is opened anew, as the system opens it. One of another table of this
// process that the kernel does not tell so (kcmp refused, or another open file), or one whose
// owner cannot be told, is opened so only where nothing of the file can be lost by that: what is
// no regular file, and an empty file whose descriptor stands at offset 0, opened only for writing
// and not to append, as "> file" opens it.
DescriptorLink descriptor_link(const String& path);

// Looks for a lock that this process holds on the file that an append waits to lock, which a wait
// in the kernel's queue would never see go: a process's lock (fcntl), or a lock of an open file
// description that one of the calling thread's descriptors holds, or, where that thread has a
// table of its own, one of the first thread's. The system names no owner of the second kind to one
// that asks for the lock, but lists the locks of each descriptor. Locks on other files, and those
// of the waiting descriptors' own open file description, are none of its business.
//
// The first look goes through every descriptor; each later one through the next few hundred,
// from where the last stopped, so that a wait's looks cost about the same whatever the number of
// descriptors, and a lock of ours taken during the wait is found within a few of them. A
// descriptor of the calling thread's on the file is read in the kernel's list only where the lock
// that stands in the wait's way is no other's to it: the lock is then its own, or went meanwhile.
class OwnLockSearch {
 public:
  // `waiting` asks for a write lock on the whole of its file.
  explicit OwnLockSearch(int waiting);
  ~OwnLockSearch();
  OwnLockSearch(const OwnLockSearch&) = delete;
  OwnLockSearch& operator=(const OwnLockSearch&) = delete;

  // A further descriptor of the waiting open file description, whose locks are not looked at.
  void skip(int descriptor) { copy_ = descriptor; }

  // Whether this process holds a lock that stands in the waiting descriptor's way.
  bool look();

 private:
  // One table of descriptors, walked by number from where the last look stopped.
  struct Walk {
    String folder;  // The kernel's folder of the table, such as "/proc/thread-self/".
    int next = 0;
    int end = 0;  // Where the table's numbers end, as the kernel last told.
  };
  bool holds_its_own(int number, const struct flock& in_the_way, int& budget) const;
  bool holds_the_first_threads(int number, int& budget) const;
  template <typename Check>
  bool walk(Walk& table, int budget, const Check& check);

  int waiting_;
  int copy_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool first_look_ = true;
  Walk own_;
  // Walked only where the calling thread has a table of its own; -1 otherwise.
  int first_threads_folder_ = -1;
  Walk first_threads_;
};

}  // namespace eqpx
