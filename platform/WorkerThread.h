// TWorkerThread: one thread that runs jobs one after another, in the order
// they were handed over, away from the thread that hands them over. Start
// never waits: it queues the job and returns the future of what the job
// returns or throws, which the caller can ask without waiting whether it is
// ready. Everything a job touches belongs to the job until its future is
// ready. The thread starts with the first job: a process that shows an
// error box before any (the box may fork, and a thread just starting can
// hold the allocator's lock the forked child then waits for) has no other
// thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace ssaver {

class TWorkerThread {
 public:
  TWorkerThread() = default;
  // Runs the jobs still queued, then ends the thread: whoever owns what they
  // use stops them first if they may take long.
  ~TWorkerThread();
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  // Queues job; its result (or what it throws) comes through the future.
  template <class Job>
  auto Start(Job job) -> std::future<std::invoke_result_t<Job&>> {
    using Result = std::invoke_result_t<Job&>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
    std::future<Result> result = task->get_future();
    Post([task] { (*task)(); });
    return result;
  }

 private:
  void Post(std::function<void()> job);
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // started by the first Start
};

// Whether a future's result is there, without waiting for it.
template <class Result>
bool IsReady(const std::future<Result>& future) {
  return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace ssaver
