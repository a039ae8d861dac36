// TSharedPool: objects that are dear to make (working memory, decoding
// children), kept when their user is done for whichever thread asks next.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace ssaver {

template <typename T>
class TSharedPool {
 public:
  explicit TSharedPool(std::size_t maxIdle) : maxIdle_(maxIdle) {}

  // A kept object, or null when none is idle.
  std::unique_ptr<T> Take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (idle_.empty()) return nullptr;
    std::unique_ptr<T> object = std::move(idle_.back());
    idle_.pop_back();
    return object;
  }

  // Keeps object for the next Take; past maxIdle, or without the memory to
  // list it, it is destroyed instead. Safe in a destructor.
  void Give(std::unique_ptr<T> object) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (idle_.size() >= maxIdle_) return;
    try {
      idle_.push_back(std::move(object));
    } catch (...) {
      // Not kept: the next user makes a fresh one.
    }
  }

 private:
  const std::size_t maxIdle_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<T>> idle_;
};

}  // namespace ssaver
