/*
 * Runs posted blocks on a fixed set of threads that take from the front of one queue. One mutex
 * guards the queue, the mode flags and the count of blocks in progress. Workers sleep on one
 * condition until there is work or a stop, while draining waits on the other. In stepped mode the
 * workers hold back and the caller runs blocks itself.
 */
#include "webshellplugin/standin/worker_threads.h"

namespace webshell::standin {

WorkerThreads::WorkerThreads(ThreadRole role, int threadCount) : role_(role) {
  for (int i = 0; i < threadCount; ++i) threads_.emplace_back([this] { run(); });
}

void WorkerThreads::post(platform::Block block) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    blocks_.push_back(std::move(block));
  }
  wake_.notify_one();
}

void WorkerThreads::run() {
  ThreadRoleScope scope(role_);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock,
               [&] { return (!stepped_ && !blocks_.empty()) || (stopping_ && blocks_.empty()); });
    if (blocks_.empty()) return;
    platform::Block block = std::move(blocks_.front());
    blocks_.pop_front();
    // Counted before unlocking, so a drain can't mistake an emptied queue for finished work while
    // this block runs.
    ++running_;
    lock.unlock();
    block();
    block = nullptr;  // Drops what the block holds before the drain may return.
    lock.lock();
    --running_;
    if (blocks_.empty() && running_ == 0) idle_.notify_all();
  }
}

void WorkerThreads::drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return (blocks_.empty() || stepped_) && running_ == 0; });
}

void WorkerThreads::stop() {
  {
    std::lock_guard lock(mutex_);
    if (threads_.empty()) return;
    stopping_ = true;
    // Workers leave only once the queue is empty, so stepped mode would keep them waiting and the
    // joins below from returning.
    stepped_ = false;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  std::deque<platform::Block> dropped;
  {
    std::lock_guard lock(mutex_);
    threads_.clear();
    dropped.swap(blocks_);
  }
  // Dropped outside the lock: what a block holds may post another as it goes.
}

void WorkerThreads::setStepped(bool stepped) {
  {
    std::lock_guard lock(mutex_);
    stepped_ = stepped;
  }
  wake_.notify_all();
}

bool WorkerThreads::step() {
  platform::Block block;
  {
    std::lock_guard lock(mutex_);
    if (blocks_.empty()) return false;
    block = std::move(blocks_.front());
    blocks_.pop_front();
  }
  // The calling thread takes on the workers' role for this block and gets its own back afterwards.
  ThreadRoleScope scope(role_);
  block();
  return true;
}

std::size_t WorkerThreads::pending() const {
  std::lock_guard lock(mutex_);
  return blocks_.size() + static_cast<std::size_t>(running_);
}

}  // namespace webshell::standin
