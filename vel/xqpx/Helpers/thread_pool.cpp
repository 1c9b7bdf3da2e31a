/*
 * Tasks start in the order they were pushed, because workers take them from the front of one
 * shared deque. The mutex guards the deque and the stopping flag, and is not held while a task
 * runs, so tasks may push further tasks.
 */
#include "vel/xqpx/Helpers/thread_pool.h"

namespace tavex::vel::xqpx::detail {

ThreadPool::ThreadPool(int workers) {
  m_workers.reserve(workers);
  for (int worker = 0; worker < workers; ++worker)
    m_workers.emplace_back([this, worker] { work(worker); });
}

ThreadPool::~ThreadPool() {
  {
    // The flag changes under the mutex, so a worker between testing its condition and falling
    // asleep cannot miss the wake-up.
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_queued.notify_all();
  for (std::thread& worker : m_workers) worker.join();
}

void ThreadPool::push(Task task) {
  {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
  }
  m_queued.notify_one();
}

void ThreadPool::work(int worker) {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(m_mutex);
      m_queued.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
      // Stopping waits until the queue is empty.
      if (m_tasks.empty()) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    task(worker);
  }
}

}  // namespace tavex::vel::xqpx::detail
