#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "picture/ChildDecoding.h"
#include "picture/PictureError.h"

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define SSAVER_CHILD_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SSAVER_CHILD_UNDER_ASAN 1
#endif
#endif

namespace ssaver {
namespace {

constexpr const char* kChildArgument = "--ssaver-picture-decoding-child";
// Room for the largest picture allowed (2^27 pixels: the library's planes,
// its conversion and our copy), not for the machine.
constexpr rlim_t kChildAddressSpace = rlim_t{4} << 30;
constexpr rlim_t kChildSeconds = 120;  // per picture
// After a picture's facts, the parent asks for its pixels or for the next picture.
constexpr std::uint8_t kDecode = 'D';
constexpr std::uint8_t kSkip = 'S';
// The child's answers: on with the data, or a refusal after which it serves
// the next picture or ends.
constexpr std::uint8_t kGranted = 1;
constexpr std::uint8_t kRefused = 0;
constexpr std::uint8_t kRefusedAndEnding = 2;

bool childDecoding = false;  // set in main, before any thread

// Whole messages over the socket between the two; false at its end.
bool ReceiveAll(int fd, void* data, std::size_t size) {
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

bool SendAll(int fd, const void* data, std::size_t size) {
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

template <typename T>
bool SendValue(int fd, T value) {
  return SendAll(fd, &value, sizeof value);
}

bool SendText(int fd, const std::string& text) {
  return SendValue(fd, static_cast<std::uint32_t>(text.size())) &&
         SendAll(fd, text.data(), text.size());
}

// Processor seconds this process has used so far, rounded up.
rlim_t UsedSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1;
}

// Serves one picture: its bytes come in, its facts go out, then (when asked)
// its pixels. False when the child must end: the parent has gone, or it
// broke off the exchange.
bool ServeOne(int fd) {
  std::uint64_t size = 0;
  if (!ReceiveAll(fd, &size, sizeof size) ||
      size > static_cast<std::uint64_t>(kMaxPictureFileSize)) {
    return false;
  }
  std::vector<std::uint8_t> data(size);
  if (!ReceiveAll(fd, data.data(), data.size())) return false;
  // Each picture gets the whole allowance of processor time.
  rlimit time{};
  ::getrlimit(RLIMIT_CPU, &time);
  time.rlim_cur = UsedSeconds() + kChildSeconds;
  if (time.rlim_max != RLIM_INFINITY && time.rlim_cur > time.rlim_max)
    time.rlim_cur = time.rlim_max;
  ::setrlimit(RLIMIT_CPU, &time);
  try {
    const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(data);
    const TPictureFacts& facts = decoder->Facts();
    if (!SendValue(fd, kGranted) || !SendValue(fd, facts.kind) || !SendValue(fd, facts.width) ||
        !SendValue(fd, facts.height) || !SendValue(fd, facts.orientation) ||
        !SendValue(fd, facts.fullChroma) || !SendText(fd, facts.takenAt) ||
        !SendText(fd, facts.iccProfile)) {
      return false;
    }
    std::uint8_t command = 0;
    if (!ReceiveAll(fd, &command, 1)) return false;
    if (command != kDecode) return true;
    TPixelBuffer buffer;
    const TRgbView view = decoder->Decode(0, 0, buffer);
    if (!SendValue(fd, kGranted) || !SendValue(fd, view.Width) || !SendValue(fd, view.Height)) {
      return false;
    }
    for (std::int32_t y = 0; y < view.Height; ++y) {
      if (!SendAll(fd, view.Row(y), static_cast<std::size_t>(view.Width) * 3)) return false;
    }
    return true;
  } catch (const EPicture& error) {
    return SendValue(fd, kRefused) && SendText(fd, error.Message());
  } catch (const std::bad_alloc&) {
    // Whatever the library held when memory ran out goes with the process.
    SendValue(fd, kRefusedAndEnding);
    SendText(fd, "out of memory");
    return false;
  }
}

// The child: pictures one after another on the socket that is its standard
// input, until the parent closes it. Starting a process and faulting in its
// memory for every picture cost about a fifth of the time of a photo.
[[noreturn]] void Serve() {
  constexpr int fd = 0;
#ifndef SSAVER_CHILD_UNDER_ASAN
  const rlimit memory{kChildAddressSpace, kChildAddressSpace};
  ::setrlimit(RLIMIT_AS, &memory);
#endif
  while (ServeOne(fd)) {
  }
  // No exit handlers: the child's state is thrown away whole.
  ::_exit(0);
}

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
// transparent huge pages (every picture's planes are fresh memory in a fresh
// process, and faulting them in 4 KiB pages cost a third of its time), and
// under AddressSanitizer no allocation the limit above would refuse.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  AddToList(environment, "GLIBC_TUNABLES", "glibc.malloc.hugetlb=1");
#ifdef SSAVER_CHILD_UNDER_ASAN
  AddToList(environment, "ASAN_OPTIONS", "max_allocation_size_mb=2048:allocator_may_return_null=1");
#endif
  return environment;
}

// One decoding child and the socket to it.
class TChildProcess {
 public:
  TChildProcess() {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
      throw EPicture(std::string("cannot start the decoder: ") + std::strerror(errno));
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
    const int error = ::posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    if (error != 0) {
      pid_ = -1;
      Reap(false);
      throw EPicture(std::string("cannot start the decoder: ") + std::strerror(error));
    }
  }

  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Closing the socket ends a waiting child; one in the middle of a picture
  // is killed.
  ~TChildProcess() { Reap(true); }

  int Socket() const noexcept { return socket_; }

  // Closes our end and waits for the child (killed first when asked); its
  // wait status, or nothing when there was no child to wait for.
  std::optional<int> Reap(bool kill) noexcept {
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

 private:
  int socket_ = -1;
  pid_t pid_ = -1;
};

// Children waiting for their next picture, shared by the threads that decode.
class TChildPool {
 public:
  std::unique_ptr<TChildProcess> Take() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!idle_.empty()) {
        std::unique_ptr<TChildProcess> child = std::move(idle_.back());
        idle_.pop_back();
        return child;
      }
    }
    return std::make_unique<TChildProcess>();
  }

  void Give(std::unique_ptr<TChildProcess> child) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (idle_.size() < kMaxIdle) idle_.push_back(std::move(child));
  }

 private:
  // As many as threads decode at once on a large machine; more are ended.
  static constexpr std::size_t kMaxIdle = 16;
  std::mutex mutex_;
  std::vector<std::unique_ptr<TChildProcess>> idle_;
};

TChildPool& Pool() {
  static TChildPool pool;
  return pool;
}

class TChildDecoder final : public TPictureDecoder {
 public:
  TChildDecoder(std::span<const std::uint8_t> data, TPictureKind kind) : kind_(kind) {
    child_ = Pool().Take();
    const std::uint64_t size = data.size();
    const auto sendPicture = [&] {
      return SendValue(child_->Socket(), size) &&
             SendAll(child_->Socket(), data.data(), data.size());
    };
    // A waiting child that has gone meanwhile is replaced, not blamed.
    if (!sendPicture()) {
      child_ = std::make_unique<TChildProcess>();
      if (!sendPicture()) ChildFailed();
    }
    ReadStatus();
    if (!Receive(facts_.kind) || !Receive(facts_.width) || !Receive(facts_.height) ||
        !Receive(facts_.orientation) || !Receive(facts_.fullChroma) ||
        !ReceiveText(facts_.takenAt) || !ReceiveText(facts_.iccProfile)) {
      ChildFailed();
    }
    CheckPictureSize(facts_.width, facts_.height);
    undecided_ = true;
  }

  // A child that has answered in full goes back to wait for another picture.
  ~TChildDecoder() override {
    if (!child_) return;
    if (undecided_ && !SendValue(child_->Socket(), kSkip)) return;
    Pool().Give(std::move(child_));
  }

  TRgbView Decode(std::int32_t, std::int32_t, TPixelBuffer& buffer) override {
    if (!child_ || !undecided_) throw EPicture("the picture was decoded already");
    undecided_ = false;
    if (!SendValue(child_->Socket(), kDecode)) ChildFailed();
    ReadStatus();
    std::int32_t width = 0, height = 0;
    if (!Receive(width) || !Receive(height)) ChildFailed();
    if (width != facts_.width || height != facts_.height) {
      child_.reset();  // its pixels are not read
      throw EPicture("the picture decodes to another size than it declares");
    }
    const TRgbView view = buffer.Reserve(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
      if (!ReceiveAll(child_->Socket(), view.Row(y), static_cast<std::size_t>(width) * 3)) {
        ChildFailed();
      }
    }
    return view;
  }

 private:
  template <typename T>
  bool Receive(T& value) {
    return ReceiveAll(child_->Socket(), &value, sizeof value);
  }

  bool ReceiveText(std::string& text) {
    std::uint32_t size = 0;
    if (!Receive(size) || size > (1u << 26)) return false;
    text.resize(size);
    return ReceiveAll(child_->Socket(), text.data(), size);
  }

  // The child's answer: on with its data, or its refusal raised here (the
  // child then waits for the next picture, or ends when it ran out of memory).
  void ReadStatus() {
    std::uint8_t status = 0;
    if (!Receive(status)) ChildFailed();
    if (status == kGranted) return;
    std::string reason;
    if (!ReceiveText(reason)) ChildFailed();
    if (status == kRefused) {
      Pool().Give(std::move(child_));
    } else {
      child_->Reap(false);
      child_.reset();
    }
    throw EPicture(reason);
  }

  // The child ended without an answer: how it ended is the reason.
  [[noreturn]] void ChildFailed() {
    const std::optional<int> status = child_->Reap(false);
    child_.reset();
    const std::string decoder = std::string("the ") + PictureKindName(kind_) + " decoder";
    if (status && WIFSIGNALED(*status) &&
        (WTERMSIG(*status) == SIGXCPU || WTERMSIG(*status) == SIGKILL)) {
      throw EPicture(decoder + " took too long on this picture");
    }
    throw EPicture(decoder + " crashed on this picture");
  }

  TPictureKind kind_;
  std::unique_ptr<TChildProcess> child_;
  bool undecided_ = false;  // facts read, pixels neither asked for nor declined
};

}  // namespace

void ServeOrEnableChildDecoding(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kChildArgument) == 0) Serve();
  childDecoding = true;
}

namespace picture_detail {

bool ChildDecodingEnabled() noexcept {
  return childDecoding;
}

std::unique_ptr<TPictureDecoder> OpenInChild(std::span<const std::uint8_t> data) {
  const std::optional<TPictureKind> kind = RecognisePicture(data);
  if (!kind) throw EPicture("not a picture of a known format");
  return std::make_unique<TChildDecoder>(data, *kind);
}

}  // namespace picture_detail
}  // namespace ssaver
