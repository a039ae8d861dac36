// TWorkerThread: one thread that runs jobs one at a time, away from the UI
// thread. The UI thread hands it a job and later waits for it; what the job
// throws is rethrown by that wait, on the UI thread, where a handler's
// failures are reported. Everything a job touches belongs to the job until
// the wait returns. The thread starts with the first job: a process that
// shows an error box before any (the box may fork, and a thread just
// starting can hold the allocator's lock the forked child then waits for)
// has no other thread.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace ssaver {

class TWorkerThread {
 public:
  TWorkerThread() = default;
  // Waits for the job under way, if any (its failure is dropped).
  ~TWorkerThread();
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  // Starts job once the one before it has ended (its failure is dropped).
  void Start(std::function<void()> job);
  // Until the last job started has ended; rethrows what it threw. Returns at
  // once when none is pending.
  void Wait();

 private:
  void Run();
  void WaitIdle(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  bool busy_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  bool pending_ = false;  // the UI thread's own view, touched by it alone
  std::thread thread_;    // started by the first Start
};

}  // namespace ssaver
