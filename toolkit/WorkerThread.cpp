/*
 * Hands jobs to one thread under a mutex, with busy_ as the turn: Start sets it, Run clears it
 * when the job has ended, and both sides sleep on the same condition variable until it changes.
 */
#include "toolkit/WorkerThread.h"

#include <utility>

namespace ssaver {

TWorkerThread::~TWorkerThread() {
  if (!thread_.joinable()) return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitIdle(lock);
    // Set under the lock, so Run cannot miss it between its test and its sleep.
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TWorkerThread::WaitIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !busy_; });
}

void TWorkerThread::Start(std::function<void()> job) {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitIdle(lock);
    job_ = std::move(job);
    failure_ = nullptr;
    busy_ = true;
  }
  pending_ = true;
  changed_.notify_all();
}

void TWorkerThread::Wait() {
  if (!pending_) return;
  // Cleared before the rethrow, so a second Wait returns at once.
  pending_ = false;
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitIdle(lock);
    failure = std::exchange(failure_, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

void TWorkerThread::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    if (!busy_) return;  // stopping, nothing left to do
    std::function<void()> job = std::move(job_);
    lock.unlock();
    std::exception_ptr failure;
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    job = nullptr;  // what it holds goes before the UI thread takes over
    lock.lock();
    // Stored before busy_ is cleared, under the same lock, so a waiter that sees the job ended
    // also sees its failure.
    failure_ = failure;
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace ssaver
