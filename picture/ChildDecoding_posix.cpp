// The decoding child on POSIX: /proc/self/exe spawned with a socket as its
// standard input and output. The child limits its own address space and,
// for each picture, its processor time; one killed by SIGXCPU (or SIGKILL
// past the hard limit) took too long. It ends with its parent, however the
// parent ends: a parent-death signal, which comes when the thread that
// started the child ends, so children are started by one thread that lives
// as long as the process.
#include <fcntl.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "picture/ChildProcess.h"
#include "picture/PictureError.h"

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define SSAVER_CHILD_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SSAVER_CHILD_UNDER_ASAN 1
#endif
#endif

namespace ssaver::picture_detail {
namespace {

bool ReceiveAll(int fd, void* data, std::size_t size) noexcept {
  auto* bytes = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t got = ::recv(fd, bytes, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool SendAll(int fd, const void* data, std::size_t size) noexcept {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    // No SIGPIPE when the other side has ended: that is seen as a failure.
    const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Processor seconds this process has used so far, rounded up.
rlim_t UsedSeconds() noexcept {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1;
}

// The socket that is the child's standard input and output.
class TParentChannel final : public TChildChannel {
 public:
  bool Send(const void* data, std::size_t size) noexcept override { return SendAll(0, data, size); }
  bool Receive(void* data, std::size_t size) noexcept override { return ReceiveAll(0, data, size); }
  void AllowPictureTime() noexcept override {
    rlimit time{};
    ::getrlimit(RLIMIT_CPU, &time);
    time.rlim_cur = UsedSeconds() + kChildSeconds;
    if (time.rlim_max != RLIM_INFINITY && time.rlim_cur > time.rlim_max) {
      time.rlim_cur = time.rlim_max;
    }
    ::setrlimit(RLIMIT_CPU, &time);
  }
};

// The variable that tells the child its parent's process id, so that it can
// see whether the parent ended before it asked to end with it.
constexpr const char* kParentVariable = "SSAVER_PICTURE_DECODING_PARENT";

// The thread that starts every child: it lives until the process ends, so a
// child's parent-death signal comes with the process's end, not with the end
// of the thread that happened to need a child first.
class TStarterThread {
 public:
  // Runs start on the starter thread; its result.
  static int Run(std::function<int()> start) {
    static TStarterThread* starter = new TStarterThread;  // never destroyed
    std::packaged_task<int()> task(std::move(start));
    std::future<int> result = task.get_future();
    {
      const std::lock_guard<std::mutex> lock(starter->mutex_);
      starter->tasks_.push_back(std::move(task));
    }
    starter->wake_.notify_one();
    return result.get();
  }

 private:
  TStarterThread() {
    std::thread([this] { Serve(); }).detach();
  }

  [[noreturn]] void Serve() {
    for (;;) {
      std::packaged_task<int()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<int()>> tasks_;
};

// Adds OPTION to the list variable NAME ("a:b") in environment.
void AddToList(std::vector<std::string>& environment, const std::string& name,
               const std::string& option) {
  const std::string prefix = name + "=";
  for (std::string& entry : environment) {
    if (entry.rfind(prefix, 0) == 0) {
      entry += (entry.size() > prefix.size() ? ":" : "") + option;
      return;
    }
  }
  environment.push_back(prefix + option);
}

// The child's environment: the parent's, with glibc's allocator asked for
// transparent huge pages (a picture's planes are large blocks mapped afresh
// for each, and faulting them in 4 KiB pages cost a third of its time), and
// under AddressSanitizer no allocation the address-space limit would refuse.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  AddToList(environment, "GLIBC_TUNABLES", "glibc.malloc.hugetlb=1");
  const std::string parent = std::string(kParentVariable) + "=";
  std::erase_if(environment, [&](const std::string& entry) { return entry.rfind(parent, 0) == 0; });
  environment.push_back(parent + std::to_string(::getpid()));
#ifdef SSAVER_CHILD_UNDER_ASAN
  AddToList(environment, "ASAN_OPTIONS", "max_allocation_size_mb=2048:allocator_may_return_null=1");
#endif
  return environment;
}

class TPosixChild final : public TChildProcess {
 public:
  TPosixChild() {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
      throw CannotStartDecoder(std::strerror(errno));
    }
    socket_ = sockets[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], 0);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], 1);
    // The library's own chatter about a broken file is no report of ours.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> environment = ChildEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", argument = kChildArgument;
    char* argv[] = {self.data(), argument.data(), nullptr};
    int error = 0;
    try {
      error = TStarterThread::Run(
          [&] { return ::posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, envp.data()); });
    } catch (const std::system_error& e) {
      error = e.code().value() != 0 ? e.code().value() : EAGAIN;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    if (error != 0) {
      pid_ = -1;
      Wait(false);
      throw CannotStartDecoder(std::strerror(error));
    }
  }

  ~TPosixChild() override { Wait(true); }

  bool Send(const void* data, std::size_t size) noexcept override {
    return SendAll(socket_, data, size);
  }
  bool Receive(void* data, std::size_t size) noexcept override {
    return ReceiveAll(socket_, data, size);
  }

  TChildEnd Reap() noexcept override {
    const std::optional<int> status = Wait(false);
    if (status && WIFSIGNALED(*status) &&
        (WTERMSIG(*status) == SIGXCPU || WTERMSIG(*status) == SIGKILL)) {
      return TChildEnd::OutOfTime;
    }
    return TChildEnd::Crashed;
  }

 private:
  // Closes our end and waits for the child (killed first when asked); its
  // wait status, or nothing when there was no child to wait for.
  std::optional<int> Wait(bool kill) noexcept {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    if (pid_ <= 0) return std::nullopt;
    if (kill) ::kill(pid_, SIGKILL);
    int status = 0;
    pid_t ended = -1;
    while ((ended = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (ended <= 0) return std::nullopt;
    return status;
  }

  int socket_ = -1;
  pid_t pid_ = -1;
};

}  // namespace

std::unique_ptr<TChildProcess> StartChildProcess() {
  return std::make_unique<TPosixChild>();
}

std::unique_ptr<TChildChannel> OpenParentChannel() {
#ifdef __linux__
  // Killed when the parent ends; a parent that ended before this call has
  // left the child to another process already.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const char* parent = std::getenv(kParentVariable);
  if (parent == nullptr || std::to_string(::getppid()) != parent) std::_Exit(0);
#endif
#ifndef SSAVER_CHILD_UNDER_ASAN
  const rlimit memory{kChildMemory, kChildMemory};
  ::setrlimit(RLIMIT_AS, &memory);
#endif
  return std::make_unique<TParentChannel>();
}

}  // namespace ssaver::picture_detail
