// The lock that an append holds on its file while it adds a page, also against other processes.
#pragma once

namespace eqpx {

// Takes a write lock of `file`'s open file description on the whole file, which the closing of
// other descriptors of the file does not release, waiting for it in the kernel's queue while
// another holds a lock on the file: the append then gets the file as soon as any waiter there
// would, through any number of signals, and with no end while the other never lets it go. The
// wait sleeps on a thread of its own, which holds every signal back, while the calling thread
// wakes after pauses that double from 1 ms to 50 ms to look for this process's own locks (see
// OwnLockSearch). A lock of this process on the file, which the wait would never see go, refuses
// it with EDEADLK, whether it was taken before the call or by another thread during the wait.
// A wait given up so stays in the kernel's queue until that lock goes, and lets the file go as
// soon as it gets it. Where no thread can be started, the lock is tried again after each pause,
// and a later append may take the file first. False with errno set where the file is not locked.
bool lock_whole_file(int file);

}  // namespace eqpx
