// A fixed set of worker threads that run queued tasks. Destroying the pool runs every task still
// queued and then joins the workers.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavex::vel::xqpx::detail {

class ThreadPool {
 public:
  // A task receives the number of the worker that runs it.
  using Task = std::function<void(int worker)>;

  explicit ThreadPool(int workers);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  ~ThreadPool();

  void push(Task task);
  int size() const { return static_cast<int>(m_workers.size()); }

 private:
  void work(int worker);

  std::mutex m_mutex;
  std::condition_variable m_queued;
  std::deque<Task> m_tasks;
  bool m_stopping = false;
  std::vector<std::thread> m_workers;
};

}  // namespace tavex::vel::xqpx::detail
