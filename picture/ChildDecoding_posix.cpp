#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
constexpr rlim_t kChildSeconds = 120;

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

// The child: the picture's bytes come in, its facts go out, then (when
// asked) its pixels. Everything on the socket that is its standard input.
[[noreturn]] void Serve() {
  constexpr int fd = 0;
#ifndef SSAVER_CHILD_UNDER_ASAN
  const rlimit memory{kChildAddressSpace, kChildAddressSpace};
  ::setrlimit(RLIMIT_AS, &memory);
#endif
  const rlimit time{kChildSeconds, kChildSeconds + 5};
  ::setrlimit(RLIMIT_CPU, &time);
  std::uint64_t size = 0;
  if (!ReceiveAll(fd, &size, sizeof size) ||
      size > static_cast<std::uint64_t>(kMaxPictureFileSize)) {
    ::_exit(1);
  }
  std::vector<std::uint8_t> data(size);
  if (!ReceiveAll(fd, data.data(), data.size())) ::_exit(1);
  try {
    const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(data);
    const TPictureFacts& facts = decoder->Facts();
    if (!SendValue(fd, std::uint8_t{1}) || !SendValue(fd, facts.kind) ||
        !SendValue(fd, facts.width) || !SendValue(fd, facts.height) ||
        !SendValue(fd, facts.orientation) || !SendValue(fd, facts.fullChroma) ||
        !SendText(fd, facts.takenAt) || !SendText(fd, facts.iccProfile)) {
      ::_exit(1);
    }
    std::uint8_t command = 0;
    if (!ReceiveAll(fd, &command, 1)) ::_exit(0);
    TPixelBuffer buffer;
    const TRgbView view = decoder->Decode(0, 0, buffer);
    if (!SendValue(fd, std::uint8_t{1}) || !SendValue(fd, view.Width) ||
        !SendValue(fd, view.Height)) {
      ::_exit(1);
    }
    for (std::int32_t y = 0; y < view.Height; ++y) {
      if (!SendAll(fd, view.Row(y), static_cast<std::size_t>(view.Width) * 3)) ::_exit(1);
    }
  } catch (const EPicture& error) {
    SendValue(fd, std::uint8_t{0});
    SendText(fd, error.Message());
  } catch (const std::bad_alloc&) {
    SendValue(fd, std::uint8_t{0});
    SendText(fd, "out of memory");
  }
  // No exit handlers: the child's state is thrown away whole.
  ::_exit(0);
}

// The child's environment: the parent's, and under AddressSanitizer no
// allocation the limit above would refuse.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
#ifdef SSAVER_CHILD_UNDER_ASAN
  const std::string limit = "max_allocation_size_mb=2048:allocator_may_return_null=1";
  bool found = false;
  for (std::string& entry : environment) {
    if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
      entry += ":" + limit;
      found = true;
    }
  }
  if (!found) environment.push_back("ASAN_OPTIONS=" + limit);
#endif
  return environment;
}

class TChildDecoder final : public TPictureDecoder {
 public:
  TChildDecoder(std::span<const std::uint8_t> data, TPictureKind kind) : kind_(kind) {
    Start();
    const std::uint64_t size = data.size();
    if (!SendValue(socket_, size) || !SendAll(socket_, data.data(), data.size())) ChildFailed();
    ReadStatus();
    if (!Receive(facts_.kind) || !Receive(facts_.width) || !Receive(facts_.height) ||
        !Receive(facts_.orientation) || !Receive(facts_.fullChroma) ||
        !ReceiveText(facts_.takenAt) || !ReceiveText(facts_.iccProfile)) {
      ChildFailed();
    }
    CheckPictureSize(facts_.width, facts_.height);
  }

  ~TChildDecoder() override { Stop(); }

  TRgbView Decode(std::int32_t, std::int32_t, TPixelBuffer& buffer) override {
    if (!SendValue(socket_, std::uint8_t{'D'})) ChildFailed();
    ReadStatus();
    std::int32_t width = 0, height = 0;
    if (!Receive(width) || !Receive(height)) ChildFailed();
    if (width != facts_.width || height != facts_.height) {
      throw EPicture("the picture decodes to another size than it declares");
    }
    const TRgbView view = buffer.Reserve(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
      if (!ReceiveAll(socket_, view.Row(y), static_cast<std::size_t>(width) * 3)) ChildFailed();
    }
    return view;
  }

 private:
  void Start() {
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
      Stop();
      throw EPicture(std::string("cannot start the decoder: ") + std::strerror(error));
    }
  }

  void Stop() noexcept { Reap(true); }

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

  template <typename T>
  bool Receive(T& value) {
    return ReceiveAll(socket_, &value, sizeof value);
  }

  bool ReceiveText(std::string& text) {
    std::uint32_t size = 0;
    if (!Receive(size) || size > (1u << 26)) return false;
    text.resize(size);
    return ReceiveAll(socket_, text.data(), size);
  }

  // The child's answer: on with its data, or its refusal raised here.
  void ReadStatus() {
    std::uint8_t status = 0;
    if (!Receive(status)) ChildFailed();
    if (status == 1) return;
    std::string reason;
    if (!ReceiveText(reason)) ChildFailed();
    throw EPicture(reason);
  }

  // The child ended without an answer: how it ended is the reason.
  [[noreturn]] void ChildFailed() {
    const std::optional<int> status = Reap(false);
    const std::string decoder = std::string("the ") + PictureKindName(kind_) + " decoder";
    if (status && WIFSIGNALED(*status) &&
        (WTERMSIG(*status) == SIGXCPU || WTERMSIG(*status) == SIGKILL)) {
      throw EPicture(decoder + " took too long on this picture");
    }
    throw EPicture(decoder + " crashed on this picture");
  }

  TPictureKind kind_;
  int socket_ = -1;
  pid_t pid_ = -1;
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
