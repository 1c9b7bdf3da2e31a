// Whose table of open descriptors the kernel's links to open files name (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N, /proc/<pid>/fd/N, /proc/<pid>/task/<tid>/fd/N, on any mount of the process file
// system), and which locks on a file this process holds through its descriptors. Both are told by
// what the kernel resolves, never by the process numbers in the links' text: in a PID namespace
// without a /proc of its own, /proc numbers the process otherwise than getpid() does, and a second
// mount of /proc has folders of its own. The calling thread's table is this process's own, also for
// a thread that unshared its table from the others (CLONE_FILES); a write tells it without kcmp,
// which the default filters of container runtimes refuse.
#pragma once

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

// Whether this process holds a lock on the file that `file` is open on, which a wait for a lock
// of its own would never see go: a process's lock (fcntl), or a lock of an open file description
// that one of the calling thread's descriptors holds, or, where that thread has a table of its
// own, one of the first thread's. The system names no owner of the second kind to one that asks
// for the lock, but lists the locks of each descriptor. Locks on other files are none of its
// business.
bool locked_by_this_process(int file);

}  // namespace eqpx
